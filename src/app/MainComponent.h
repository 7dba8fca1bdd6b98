#pragma once

#include "app/CheckUpdate.h"
#include "app/ConnectionViews.h"
#include "app/DefaultLookAndFeel.h"
#include "app/DemoVersionTip.h"
#include "app/FirmwareUpdate.h"
#include "app/GetPresetsThread.h"
#include "model/MainCommand.h"
#include "model/ProgressThread.h"
#include "app/ShellModel.h"
#include "controls/ParentComponet.h"
#include "controls/VolumnLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Closes the link to the unit: output port, input port, then the close request to the
    connection state machine. */
void closeDeviceLink();

/** The main window's content and the editor's top-level controller: runs the update check,
    then brings up the data model and the link, follows the unit through its connection, and
    owns the connection screens, the tips overlay and the patch fetch window. */
class MainComponent : public ParentComponet,
                      public ShellModelListener,
                      public juce::MultiTimer
{
public:
    /** With no model given, the model on PresetManager is used. */
    explicit MainComponent (std::unique_ptr<ShellModel> model = {});
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;

    /** The start-up continuation after the update check has reported. */
    void checkFinished();
    /** Sizes the visible screen and then calls onLayout. */
    void layoutChildren();
    void resetPresetRequest();
    void deletePresetRequest();

    void handleConnectedCommand (int commandId);
    void handleUpdateModeCommand (int commandId);
    /** The firmware prompt when the global settings arrive; true when it took over. */
    bool checkFirmwareUpdate();
    /** The firmware file choice of the update software; the chosen file starts the update. */
    void chooseFirmwareFile();

    // ShellModelListener
    void deviceConnected (int state, bool updatePending) override;
    void deviceDisconnected() override;
    void systemSettingsReceived() override;
    void factoryResetProgress (int value) override;

    void timerCallback (int timerId) override;

    /** Set by the main window; called at the end of every layout pass. */
    std::function<void()> onLayout;

    /** Opens a download page in the default web browser; false when it could not. */
    std::function<bool (const juce::String&)> openWebPage;

    /** Makes the main view when all patches have been read the first time; empty until the
        main view is built in, and the connected screen then stays up. */
    std::function<std::unique_ptr<juce::Component>()> createMainView;

    // Read access for the window and for tests.
    ShellModel& getModel() { return *model; }
    CheckUpdate& getUpdateCheck() { return updateCheck; }
    DefaultLookAndFeel& getLookAndFeel() { return *lookAndFeel; }
    DisconnectedView& getDisconnectedView() { return *disconnectedView; }
    ConnectedView& getConnectedView() { return *connectedView; }
    DemoVersionTip& getTipsOverlay() { return *tipsOverlay; }
    juce::Component* getMainView() { return mainView.get(); }
    GetPresetsThread* getFetchWindow() { return fetchWindow; }
    FirmwareUpdate* getFirmwareUpdate() { return firmwareUpdate.get(); }
    ProgressThread* getFirmwareWindow() { return firmwareWindow; }
    bool isFirmwareIdle() const { return firmwareIdle; }
    PresetRequestJob* getPresetRequest() { return requestPreset.get(); }
    int getDeviceSoftwareState() const { return deviceSoftwareState; }
    bool isCheckFinished() const { return checkHasFinished; }
    bool isAlertOpen() const { return alertOpen; }

    static constexpr int timeoutTimerId = 4;

private:
    void tellDataListeners (const std::function<void (DataListener&)>& call);
    void showConnectedScreen();
    void showTipsAfterFetch();
    void updateButtonPressed();
    juce::Rectangle<int> mainViewArea() const;
    void placeTipsOverlay();
    void showUpdateScreen();
    /** The folder or file the firmware chooser starts at: "FirmwareDir" when it still names
        something, else the documents folder. */
    juce::File firmwareStartingPoint() const;
    void storeFirmwarePath (const juce::File& file);
    void openFirmwareWindow();
    void closeFirmwareWindowCancelled();
    void clearPendingFirmware();

    std::unique_ptr<ShellModel> model;

    bool rereadAfterReset = false;
    TooltipWindowLookAndFeel tooltipLookAndFeel;
    std::unique_ptr<DefaultLookAndFeel> lookAndFeel;
    std::unique_ptr<juce::Component> mainView;
    std::unique_ptr<DisconnectedView> disconnectedView;
    // The windows delete themselves when they end: held weakly, so a late command sees null.
    juce::WeakReference<GetPresetsThread> fetchWindow;
    std::unique_ptr<PresetRequestJob> requestPreset;
    bool firmwareIdle = true;
    std::unique_ptr<FirmwareUpdate> firmwareUpdate;
    juce::WeakReference<ProgressThread> firmwareWindow;
    bool helloHandled = false;
    int deviceSoftwareState = DEVICE_STATE_NONE;
    int timeoutTicks = 0;
    std::unique_ptr<ConnectedView> connectedView;
    std::unique_ptr<DemoVersionTip> tipsOverlay;
    CheckUpdate updateCheck;
    juce::TooltipWindow tooltipWindow;
    bool alertOpen = false;
    bool checkHasFinished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
