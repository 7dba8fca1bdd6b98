/*
 * Adapts the DataManager, PresetManager and DescriptionModel singletons to the ShellModel
 * interface. The object registers itself with PresetManager as an UpdateUIListener once, on the
 * first addUpdateUIListener call, and passes each of the four connection reports on to the shell
 * listeners it holds. Read-only queries and setBusy use getInstanceWithoutCreating, so they return
 * defaults (false, an empty path, version 0) or do nothing before PresetManager exists;
 * registration and the firmware calls create it. Patch fetch jobs come from one process-wide
 * factory that can replace the default RequestPreset.
 */
#include "app/PresetShellModel.h"

#include "model/RequestPreset.h"

#include "model/DataManager.h"
#include "model/DescriptionModel.h"
#include "model/PresetManager.h"

namespace
{
// A function-local static, so every instance shares one factory, made on first use rather than at
// static initialisation.
PresetShellModel::PresetRequestFactory& requestFactory()
{
    static PresetShellModel::PresetRequestFactory factory;
    return factory;
}
} // namespace

PresetShellModel::PresetShellModel() = default;

PresetShellModel::~PresetShellModel()
{
    // Unregisters only if addUpdateUIListener registered, and uses the lookup that does not
    // create, so destruction never brings PresetManager into being.
    if (registered)
        if (auto* manager = PresetManager::getInstanceWithoutCreating())
            manager->removeUpdateUIListener (this);
}

bool PresetShellModel::createDataModel()
{
    // Loads "algorithm.xml" when it is made; nothing runs without it.
    if (DataManager::getInstance()->reportLoadFailure())
        return false;
    // Called only to make the singletons, after the catalogue has loaded; the returned pointers
    // are not needed.
    PresetManager::getInstance();
    DescriptionModel::getInstance();
    return true;
}

void PresetShellModel::addUpdateUIListener (ShellModelListener* listener)
{
    // A null listener is ignored but still triggers the one-time registration below; a listener
    // already held is not added twice.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
    // Keeps PresetManager holding this object once however many shell listeners come; removing
    // listeners never clears it.
    if (! registered)
    {
        PresetManager::getInstance()->addUpdateUIListener (this);
        registered = true;
    }
}

void PresetShellModel::removeUpdateUIListener (ShellModelListener* listener)
{
    // Leaves the registration with PresetManager in place, so reports still arrive and go to
    // whatever listeners remain.
    listeners.removeFirstMatchingValue (listener);
}

void PresetShellModel::attachToDeviceManager()
{
    PresetManager::getInstance()->attachToDeviceManager();
}

DataListener* PresetShellModel::getDataListener()
{
    return PresetManager::getInstance();
}

void PresetShellModel::setBusy (bool busy)
{
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->busy = busy ? 1 : 0;
}

bool PresetShellModel::isBusy() const
{
    auto* manager = PresetManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->busy != 0;
}

void PresetShellModel::clearCurrentPatchEdited()
{
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->setEditBufferModified (0);
}

void PresetShellModel::addFirmwareListener (UpdateUIListener* listener)
{
    PresetManager::getInstance()->addUpdateUIListener (listener);
}

void PresetShellModel::removeFirmwareListener (UpdateUIListener* listener)
{
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (listener);
}

void PresetShellModel::setPendingFirmwareFile (const juce::String& path, bool pending)
{
    // PresetManager takes the pending flag as an int, 1 or 0.
    PresetManager::getInstance()->setPendingFirmwareFile (path, pending ? 1 : 0);
}

juce::String PresetShellModel::getPendingFirmwarePath() const
{
    auto* manager = PresetManager::getInstanceWithoutCreating();
    return manager != nullptr ? manager->pendingFirmwareFile : juce::String();
}

int PresetShellModel::getFirmwareVersion() const
{
    auto* manager = PresetManager::getInstanceWithoutCreating();
    return manager != nullptr ? (int) manager->firmwareVersion : 0;
}

std::unique_ptr<PresetRequestJob> PresetShellModel::createPresetRequest (juce::Component& owner)
{
    auto& factory = requestFactory();
    // An empty factory, the default, falls back to a RequestPreset reporting to owner and owned by
    // the caller.
    if (factory)
        return factory (owner);
    return std::make_unique<RequestPreset> (&owner);
}

void PresetShellModel::setPresetRequestFactory (PresetRequestFactory factory)
{
    requestFactory() = std::move (factory);
}

template <typename Fn>
void PresetShellModel::tellListeners (Fn&& fn)
{
    // Walks backwards so a listener that removes itself during its callback does not make the loop
    // skip one; the null check covers an index past a shrunk array, where juce::Array gives null.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners[i])
            fn (*l);
}

void PresetShellModel::deviceConnected (int state, bool updatePending)
{
    tellListeners ([&] (ShellModelListener& l) { l.deviceConnected (state, updatePending); });
}

void PresetShellModel::deviceDisconnected()
{
    tellListeners ([] (ShellModelListener& l) { l.deviceDisconnected(); });
}

void PresetShellModel::systemSettingsReceived()
{
    tellListeners ([] (ShellModelListener& l) { l.systemSettingsReceived(); });
}

void PresetShellModel::factoryResetProgress (int value)
{
    tellListeners ([value] (ShellModelListener& l) { l.factoryResetProgress (value); });
}
