#pragma once

// The whole editor in a real window under the test's X display: the real MainComponent in the
// main window, the virtual unit behind the MIDI port layer, the update service a loopback
// server, and the settings, cache and log in a temporary HOME. Later end-to-end tests build
// on it.

#include "app/PresetShellModel.h"
#include "app/TavikApplication.h"
#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "harness/LoopbackHttpServer.h"
#include "virtual_unit/UnitRecords.h"
#include "virtual_unit/VirtualUnit.h"
#include "views/main/MainView.h"
#include "virtual_unit/VirtualUnitPorts.h"

#include <memory>
#include <vector>

namespace app_test
{
/** A fetch job standing in for the patch reader: one step per timer tick, each posting 243
    to its owner, then 259. */
class ScriptedFetchJob : public PresetRequestJob,
                         private juce::Timer
{
public:
    ScriptedFetchJob (juce::Component& owner, int steps, int stepMs);
    void start() override;
    /** Stops stepping, as if the unit stopped answering. */
    void stall() { stalled = true; }

private:
    void timerCallback() override;

    juce::Component::SafePointer<juce::Component> owner;
    int steps, stepMs;
    bool stalled = false;
};

/** The editor's model with a scripted fetch job and a log of the model calls. */
class RigModel : public PresetShellModel
{
public:
    std::unique_ptr<PresetRequestJob> createPresetRequest (juce::Component& owner) override;

    int fetchSteps = 5;
    int fetchStepMs = 40;
    bool stallFetch = false;
    bool noFetchJob = false;    // as the editor runs while it has no fetch job
    bool realFetch = false;     // the editor's own fetch job against the virtual unit
    juce::StringArray calls;   // "createDataModel", "attach", "fetch"
    ScriptedFetchJob* lastJob = nullptr;

    bool createDataModel() override  { calls.add ("createDataModel"); return PresetShellModel::createDataModel(); }
    void attachToDeviceManager() override { calls.add ("attach"); PresetShellModel::attachToDeviceManager(); }
};

struct RigOptions
{
    float scale = 1.0f;
    juce::String language = "en";   // stored with "License" = "1.3.1" unless licence says otherwise
    juce::String licence = "1.3.1";
    juce::String updateAnswer = R"({"code":200,"data":[]})";
    bool unitPlugged = true;
    /** The unit's firmware version word; the newest known one by default, so that no
        firmware prompt comes up. */
    int unitFirmware = 0x010301;
};

class AppRig
{
public:
    explicit AppRig (RigOptions options = {});
    ~AppRig();

    MainComponent& main() { return window->getMainComponent(); }
    TavikApplication::MainWindow& getWindow() { return *window; }
    RigModel& model() { return *rigModel; }

    /** Runs the message loop, with extra connection ticks so that the state machine's
        cool-down passes quickly, until the condition holds. */
    bool waitFor (const std::function<bool()>& condition, int timeoutMs = 15000);

    bool disconnectedShown() { return main().getDisconnectedView().isVisible() && ! main().getConnectedView().isVisible(); }
    bool connectedShown()    { return main().getConnectedView().isVisible() && ! main().getDisconnectedView().isVisible(); }
    /** The unit's screen: the connected screen, or the main view once the patches are read. */
    bool unitScreenShown()
    {
        auto* view = main().getMainView();
        return connectedShown() || (view != nullptr && view->isVisible() && ! main().getDisconnectedView().isVisible());
    }

    /** A PNG of the whole window (title bar included) under outputFolder(). */
    juce::File screenshot (const juce::String& name);

    /** The alert titles answered so far. */
    juce::StringArray alertTitles() const;

    juce::String readSetting (const juce::String& key) const;

    testing_support::ScopedTempHome home;
    std::unique_ptr<testing_support::LoopbackHttpServer> server;
    vu::VirtualUnit unit;
    virtual_unit::UnitRecords records;
    vu::VirtualUnitPorts ports { unit };
    std::vector<AlertRequest> alerts;
    /** Whether the start-up continuation had run when each box was answered. */
    std::vector<bool> checkFinishedAtAlert;
    /** The answer every box gets. */
    int alertAnswer = 0;
    /** Web pages the editor asked to open (none is opened). */
    juce::StringArray openedPages;
    double msToWindow = 0, msToDisconnectedScreen = 0;

private:
    RigModel* rigModel = nullptr;
    std::unique_ptr<TavikApplication::MainWindow> window;
};

/** Deletes every singleton the editor made, newest first. */
void resetEditorSingletons();
} // namespace app_test
