/*
 * Relays MIDIManager's connection events to the editor. The singleton registers itself as a device
 * listener on first creation. It maps the three known event codes to MIDIDeviceInterfaceListener
 * calls; other codes are only printed. closeDevice works on the port pair and the state machine
 * inside MIDIManager.
 */
#include "link/ZRMIDIDeviceManager.h"

#include "link/MIDIManager.h"
#include "model/ConstVar.h"

#include <cstdio>

ZRMIDIDeviceManager* ZRMIDIDeviceManager::instance = nullptr;

ZRMIDIDeviceManager::ZRMIDIDeviceManager() = default;

ZRMIDIDeviceManager::~ZRMIDIDeviceManager()
{
    // getInstanceWithoutCreating keeps shutdown from building a MIDIManager just to unregister
    // from it.
    if (auto* manager = MIDIManager::getInstanceWithoutCreating())
        manager->removeDeviceListener (this);
    if (instance == this)
        instance = nullptr;
}

ZRMIDIDeviceManager* ZRMIDIDeviceManager::getInstance()
{
    if (instance == nullptr)
    {
        instance = new ZRMIDIDeviceManager();
        auto* manager = MIDIManager::getInstance();
        manager->addDeviceListener (instance);
        manager->startConnectionTimer();
    }
    return instance;
}

ZRMIDIDeviceManager* ZRMIDIDeviceManager::getInstanceWithoutCreating()
{
    return instance;
}

void ZRMIDIDeviceManager::deleteInstance()
{
    // The destructor, not this method, resets instance.
    delete instance;
}

void ZRMIDIDeviceManager::connectEvent (int event)
{
    std::printf ("conectevent event :%d\n", event);
    std::fflush (stdout);

    if (event == DEVICE_OPENED)
        listeners.call ([] (MIDIDeviceInterfaceListener& l) { l.deviceOpened(); });
    else if (event == DEVICE_CLOSED)
        listeners.call ([] (MIDIDeviceInterfaceListener& l) { l.deviceClosed(); });
    else if (event == DEVICE_CLOSE_REQUESTED)
        listeners.call ([] (MIDIDeviceInterfaceListener& l) { l.deviceCloseRequested(); });
}

void ZRMIDIDeviceManager::addListener (MIDIDeviceInterfaceListener* listener)
{
    listeners.add (listener);
}

void ZRMIDIDeviceManager::removeListener (MIDIDeviceInterfaceListener* listener)
{
    listeners.remove (listener);
}

void ZRMIDIDeviceManager::setDeviceVariant (int variant)
{
    deviceVariant = variant;
    // The shared type is set to 9 whatever variant is passed.
    ConstVar::getInstance()->deviceType = 9;
}

void ZRMIDIDeviceManager::closeDevice()
{
    auto& fsm = MIDIManager::getInstance()->getFsm();
    fsm.getPortPair().closeOutput();
    fsm.getPortPair().closeInput();
    // Both ports are closed before the state machine hears the close event.
    fsm.fireEvent (EV_CLOSE, &fsm, nullptr);
}
