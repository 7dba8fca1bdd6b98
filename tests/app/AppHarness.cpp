/*
 * Starts the whole editor against a virtual unit. It resets the editor's singletons and writes
 * language, licence, window scale and a local update-server address into the user settings. It
 * then plugs in the unit's records and answers every alert with a set reply while logging it. The
 * rig model can replace the preset fetch with a timer-driven scripted job that posts progress
 * commands. Helpers pump the message loop until a condition holds, take screenshots and read
 * stored settings again.
 */
#include "app/AppHarness.h"

#include "model/VersionsManager.h"
#include "link/CPackTrans.h"
#include "link/MIDIManager.h"
#include "link/ReceivedMsgHandle.h"
#include "link/SendMsgHander.h"
#include "link/ZRMIDIDeviceManager.h"
#include "model/PresetManager.h"
#include "model/ConstVar.h"
#include "virtual_unit/UnitRecordsPlug.h"

namespace app_test
{
ScriptedFetchJob::ScriptedFetchJob (juce::Component& o, int s, int ms)
    : owner (&o), steps (s), stepMs (ms)
{
}

void ScriptedFetchJob::start()
{
    startTimer (stepMs);
}

void ScriptedFetchJob::timerCallback()
{
    auto* target = owner.getComponent();
    // A stalled job, or one whose owner is gone, keeps its timer but posts nothing.
    if (target == nullptr || stalled)
        return;
    ++currentStep;
    // fraction grows by 1/steps on each tick; for example, 4 steps give 0.25, 0.5, 0.75 and 1.
    fraction = (double) currentStep / steps;
    // Command 243 is posted on every step, and 259 once after the last step, when the timer stops.
    target->postCommandMessage (243);
    if (currentStep >= steps)
    {
        stopTimer();
        target->postCommandMessage (259);
    }
}

std::unique_ptr<PresetRequestJob> RigModel::createPresetRequest (juce::Component& owner)
{
    calls.add ("fetch");
    // Every call is logged first, even when no job is made. noFetchJob, realFetch and the scripted
    // job are then tried in that order.
    if (noFetchJob)
        return nullptr;
    if (realFetch)
        return PresetShellModel::createPresetRequest (owner);
    auto job = std::make_unique<ScriptedFetchJob> (owner, fetchSteps, fetchStepMs);
    if (stallFetch)
        job->stall();
    // lastJob does not own the job; the unique_ptr that is returned owns it.
    lastJob = job.get();
    return job;
}

void resetEditorSingletons()
{
    // Both construction and destruction run this, so each rig gets fresh singletons.
    PresetManager::deleteInstance();
    ZRMIDIDeviceManager::deleteInstance();
    SendMsgHander::deleteInstance();
    ReceivedMsgHandle::deleteInstance();
    CPackTrans::deleteInstance();
    MIDIManager::deleteInstance();
    VersionsManager::deleteInstance();
}

AppRig::AppRig (RigOptions options)
{
    resetEditorSingletons();
    {
        auto settings = openSettingsFile();
        auto* file = settings->getUserSettings();
        file->setValue (kKeyLanguage, options.language);
        if (options.licence.isNotEmpty())
            file->setValue (kKeyLicense, options.licence);
        file->setValue (kKeyWindowSize, options.scale);
        testing_support::LoopbackHttpServer::Reply reply;
        reply.body = options.updateAnswer.toStdString();
        server = std::make_unique<testing_support::LoopbackHttpServer> (reply, 60000);
        file->setValue (kKeyUpdateService, server->address());
        file->saveIfNeeded();
    }

    // The firmware number goes into the first four bytes low byte first; for example, 0x01020304
    // gives 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        records.systemSettings[(size_t) i] = (uint8_t) (options.unitFirmware >> (8 * i));
    virtual_unit::plugRecords (unit, records);
    ports.install();
    if (! options.unitPlugged)
        ports.unplug();

    setAlertResponder ([this] (const AlertRequest& request)
    {
        alerts.push_back (request);
        // For each alert, this records whether the check had finished at that moment; it is false
        // while no window exists yet.
        checkFinishedAtAlert.push_back (window != nullptr && window->getMainComponent().isCheckFinished());
        return alertAnswer;
    });

    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto content = std::make_unique<MainComponent> (std::make_unique<RigModel>());
    rigModel = dynamic_cast<RigModel*> (&content->getModel());
    // Web pages are logged instead of being opened, and the hook returns true.
    content->getUpdateCheck().openWebPage = [this] (const juce::String& page) { openedPages.add (page); return true; };
    window = std::make_unique<TavikApplication::MainWindow> (TavikApplication::makeWindowTitle(), std::move (content));
    msToWindow = juce::Time::getMillisecondCounterHiRes() - start;
    // The constructor waits up to 5 s for the disconnected screen and then 50 ms more;
    // msToDisconnectedScreen includes both waits.
    testing_support::runUntil ([this] { return window->isShowing() && disconnectedShown(); }, 5000);
    testing_support::runFor (50);
    msToDisconnectedScreen = juce::Time::getMillisecondCounterHiRes() - start;
}

AppRig::~AppRig()
{
    // Modal windows are cancelled and given 150 ms of message loop before the main window is
    // deleted.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    testing_support::runFor (150);   // let closing progress windows finish
    window = nullptr;
    // The link is closed and the unit's ports taken away before the link's objects go, so
    // that no delivery from the unit's thread reaches a deleted one.
    if (auto* devices = ZRMIDIDeviceManager::getInstanceWithoutCreating())
        devices->closeDevice();
    ports.uninstall();
    resetEditorSingletons();
    setAlertResponder ({});
    server = nullptr;
}

bool AppRig::waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (condition())
            return true;
        if (auto* manager = MIDIManager::getInstanceWithoutCreating())
            if (manager->isTimerRunning() && manager->getFsm().getState() == FSM_CLOSED)
                manager->timerCallback();
        testing_support::runFor (10);
    }
    // One last check after the deadline means a condition that became true during the final pump
    // still counts.
    return condition();
}

juce::File AppRig::screenshot (const juce::String& name)
{
    testing_support::runFor (50);
    return testing_support::renderToPng (*window, name);
}

juce::StringArray AppRig::alertTitles() const
{
    juce::StringArray titles;
    for (auto& a : alerts)
        titles.add (a.title);
    return titles;
}

juce::String AppRig::readSetting (const juce::String& key) const
{
    auto settings = openSettingsFile();
    // Reloading picks up values the app has saved since this file object was opened.
    settings->getUserSettings()->reload();
    return settings->getUserSettings()->getValue (key);
}
} // namespace app_test
