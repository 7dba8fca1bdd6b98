#pragma once

// What the main component needs of the data model, the link and the patch fetch job, as
// interfaces: the connection reports it listens to, the model services it calls, and the
// job that reads all patches after connecting.

#include "link/DataListener.h"
#include "model/PresetRequestJob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class UpdateUIListener;

/** Connection reports from the data model (the four the main component implements). The
    ones that follow a record from the unit arrive on the MIDI input thread under the
    message-manager lock; deviceDisconnected arrives on the message thread. */
class ShellModelListener
{
public:
    virtual ~ShellModelListener() = default;
    virtual void deviceConnected (int /*state*/, bool /*updatePending*/) {}
    virtual void deviceDisconnected() {}
    virtual void systemSettingsReceived() {}
    virtual void factoryResetProgress (int /*value*/) {}
};

/** The data model as the main component uses it. */
class ShellModel
{
public:
    virtual ~ShellModel() = default;

    /** The start-up continuation's model steps: the catalogue (loaded once), the patch model
        and the module descriptions. False when the catalogue could not be read: the reason
        has been shown and the start must stop. */
    virtual bool createDataModel() = 0;
    virtual void addUpdateUIListener (ShellModelListener* listener) = 0;
    virtual void removeUpdateUIListener (ShellModelListener* listener) = 0;
    /** Registers with the device manager once; its first use starts the connection timer. */
    virtual void attachToDeviceManager() = 0;
    /** The model's DataListener (requestStatus, jumpToUpdateMode, requestGlobalSettings). */
    virtual DataListener* getDataListener() = 0;

    virtual void setBusy (bool busy) = 0;
    virtual bool isBusy() const = 0;
    virtual void clearCurrentPatchEdited() = 0;

    /** Registers the receiver of the unit's firmware-update replies (firmwareMessage). */
    virtual void addFirmwareListener (UpdateUIListener* /*listener*/) {}
    virtual void removeFirmwareListener (UpdateUIListener* /*listener*/) {}

    virtual void setPendingFirmwareFile (const juce::String& path, bool pending) = 0;
    virtual juce::String getPendingFirmwarePath() const = 0;
    /** The unit's firmware version word ((a << 16) | (b << 8) | c). */
    virtual int getFirmwareVersion() const = 0;

    /** A new patch fetch job reporting to the owner; null when the model has none. */
    virtual std::unique_ptr<PresetRequestJob> createPresetRequest (juce::Component& owner) = 0;
};
