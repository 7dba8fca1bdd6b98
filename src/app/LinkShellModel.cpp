/*
 * Passes the link's records to the shell and the shell's requests to the link. Records from the
 * received-message parser become calls on every registered ShellModelListener. Requests go to the
 * send handler singleton. Device open and close events reset a per-connection greeting flag, so
 * deviceConnected fires once per opened device and deviceDisconnected fires on each close.
 * createDataModel subscribes to the parser and attachToDeviceManager subscribes to opens and
 * closes. The receiving and attached flags make both subscriptions happen once and tell the
 * destructor which listeners to remove.
 */
#include "app/LinkShellModel.h"

#include "link/ReceivedMsgHandle.h"
#include "link/SendMsgHander.h"
#include "model/DataManager.h"
#include "model/DescriptionModel.h"
#include "model/Records.h"

LinkShellModel::LinkShellModel() = default;

LinkShellModel::~LinkShellModel()
{
    // The without-creating accessors mean destruction never builds a singleton just to remove a
    // listener. Only subscriptions this object made are undone.
    if (receiving)
        if (auto* parser = ReceivedMsgHandle::getInstanceWithoutCreating())
            parser->removeListener (this);
    if (attached)
        if (auto* manager = ZRMIDIDeviceManager::getInstanceWithoutCreating())
            manager->removeListener (this);
}

void LinkShellModel::createDataModel()
{
    // Each singleton is touched so it exists before the parser subscription below. The returned
    // pointers are not kept.
    DataManager::getInstance();
    DescriptionModel::getInstance();
    SendMsgHander::getInstance();
    if (! receiving)
    {
        ReceivedMsgHandle::getInstance()->addListener (this);
        receiving = true;
    }
}

void LinkShellModel::addUpdateUIListener (ShellModelListener* listener)
{
    // Null listeners are ignored and duplicates are added once, so each listener is called at most
    // once per event.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void LinkShellModel::removeUpdateUIListener (ShellModelListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void LinkShellModel::attachToDeviceManager()
{
    if (attached)
        return;
    attached = true;
    ZRMIDIDeviceManager::getInstance()->addListener (this);
}

void LinkShellModel::setPendingFirmwareFile (const juce::String& path, bool pending)
{
    pendingPath = path;
    pendingFlag = pending;
}

template <typename Fn>
void LinkShellModel::tellListeners (Fn&& fn)
{
    // Iterating from the end means a listener that removes itself during its callback does not
    // make the loop skip another entry. Null slots are passed over.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners[i])
            fn (*l);
}

void LinkShellModel::helloReceived (int state)
{
    // exchange returns the old value, so only the first greeting after an open reaches the
    // listeners. Later greetings are dropped until deviceOpened or deviceClosed clears the flag.
    if (helloReported.exchange (true))
        return;
    const bool pending = pendingFlag;
    tellListeners ([&] (ShellModelListener& l) { l.deviceConnected (state, pending); });
}

void LinkShellModel::setSystemSettings (const SystemSettingsRecord* record, int flag)
{
    // A null record or any flag other than 0 leaves the stored firmware version unchanged and
    // notifies nobody.
    if (record == nullptr || flag != 0)
        return;
    firmwareVersion = (int) record->firmwareVersion;
    tellListeners ([] (ShellModelListener& l) { l.systemSettingsReceived(); });
}

void LinkShellModel::factoryResetProgress (const FactoryResetRecord* record, int flag)
{
    if (record == nullptr || flag != 0)
        return;
    const int value = record->progress;
    tellListeners ([value] (ShellModelListener& l) { l.factoryResetProgress (value); });
}

void LinkShellModel::requestStatus()
{
    SendMsgHander::getInstance()->requestStatus();
}

void LinkShellModel::jumpToUpdateMode()
{
    // The jump request is sent while the device is still open, and only then is the device closed.
    SendMsgHander::getInstance()->softwareJump();
    SendMsgHander::getInstance()->closeDevice();
}

void LinkShellModel::requestGlobalSettings()
{
    SendMsgHander::getInstance()->requestGlobalData();
    SendMsgHander::getInstance()->requestTempo();
}

void LinkShellModel::deviceOpened()
{
    // A fresh open re-arms the greeting check, so the next helloReceived is reported.
    helloReported = false;
}

void LinkShellModel::deviceClosed()
{
    helloReported = false;
    tellListeners ([] (ShellModelListener& l) { l.deviceDisconnected(); });
}
