#pragma once

#include "app/ShellModel.h"
#include "model/UpdateUIListener.h"

/** The shell's data model on PresetManager: the catalogue, the patch manager and the module
    descriptions, with PresetManager's connection reports passed on to the shell. The patch
    fetch job plugs in through setPresetRequestFactory. */
class PresetShellModel : public ShellModel,
                         private UpdateUIListener
{
public:
    using PresetRequestFactory = std::function<std::unique_ptr<PresetRequestJob> (juce::Component& owner)>;

    PresetShellModel();
    ~PresetShellModel() override;

    bool createDataModel() override;
    void addUpdateUIListener (ShellModelListener* listener) override;
    void removeUpdateUIListener (ShellModelListener* listener) override;
    void attachToDeviceManager() override;
    DataListener* getDataListener() override;

    void setBusy (bool busy) override;
    bool isBusy() const override;
    void clearCurrentPatchEdited() override;

    void addFirmwareListener (UpdateUIListener* listener) override;
    void removeFirmwareListener (UpdateUIListener* listener) override;
    void setPendingFirmwareFile (const juce::String& path, bool pending) override;
    juce::String getPendingFirmwarePath() const override;
    int getFirmwareVersion() const override;

    std::unique_ptr<PresetRequestJob> createPresetRequest (juce::Component& owner) override;

    /** Installs the maker of patch fetch jobs (by default a RequestPreset). */
    static void setPresetRequestFactory (PresetRequestFactory factory);

private:
    void deviceConnected (int state, bool updatePending) override;
    void deviceDisconnected() override;
    void systemSettingsReceived() override;
    void factoryResetProgress (int value) override;

    template <typename Fn> void tellListeners (Fn&& fn);

    juce::Array<ShellModelListener*> listeners;
    bool registered = false;
};
