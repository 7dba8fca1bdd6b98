#pragma once

#include "app/ShellModel.h"
#include "link/ZRMIDIDeviceManager.h"

#include <atomic>

/** The shell's data model while the patch model is not built in: it takes the link's records
    directly (greeting, system settings, factory reset), reports connections once each, and
    sends the requests the shell makes. It has no patch fetch job. */
class LinkShellModel : public ShellModel,
                       private DataListener,
                       private MIDIDeviceInterfaceListener
{
public:
    LinkShellModel();
    ~LinkShellModel() override;

    void createDataModel() override;
    void addUpdateUIListener (ShellModelListener* listener) override;
    void removeUpdateUIListener (ShellModelListener* listener) override;
    void attachToDeviceManager() override;
    DataListener* getDataListener() override { return this; }

    void setBusy (bool b) override { busy = b; }
    bool isBusy() const override { return busy; }
    void clearCurrentPatchEdited() override {}

    void setPendingFirmwareFile (const juce::String& path, bool pending) override;
    juce::String getPendingFirmwarePath() const override { return pendingPath; }
    int getFirmwareVersion() const override { return firmwareVersion.load(); }

    std::unique_ptr<PresetRequestJob> createPresetRequest (juce::Component&) override { return nullptr; }

private:
    // DataListener: records from the unit, requests from the shell.
    void helloReceived (int state) override;
    void setSystemSettings (const SystemSettingsRecord* record, int flag) override;
    void factoryResetProgress (const FactoryResetRecord* record, int flag) override;
    void requestStatus() override;
    void jumpToUpdateMode() override;
    void requestGlobalSettings() override;

    // MIDIDeviceInterfaceListener
    void deviceOpened() override;
    void deviceClosed() override;

    template <typename Fn> void tellListeners (Fn&& fn);

    juce::Array<ShellModelListener*> listeners;
    bool attached = false, receiving = false;
    std::atomic<bool> busy { false }, helloReported { false };
    std::atomic<int> firmwareVersion { 0 };
    juce::String pendingPath;
    bool pendingFlag = false;
};
