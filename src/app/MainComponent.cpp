/*
 * Hosts the editor's top-level content and switches between a disconnected view, a connected view
 * with an update button, and a main patch view built after the first patch read. Reports from the
 * shell model (connection, settings, factory-reset progress) arrive as listener calls and are
 * turned into posted command messages. All later view changes therefore happen in
 * handleCommandMessage on the message thread. Commands shared by both modes are handled there. The
 * rest go to the normal-software or the firmware-update handler, chosen by the state saved from
 * the unit's greeting. The data model and device link start only once the update check finishes.
 * fetchWindow and firmwareWindow are the two progress windows whose lifetimes these commands
 * manage.
 */
#include "app/MainComponent.h"

#include "app/FirmwareFiles.h"
#include "app/PresetShellModel.h"
#include "controls/FileChoice.h"
#include "controls/ViewHelpers.h"
#include "link/MIDIManager.h"
#include "model/ConstVar.h"
#include "model/VersionText.h"
#include "model/VersionsManager.h"
#include "platform/WebBrowser.h"
#include "views/settings/UpdateFirmwareContent.h"

#include <cstdio>

// Closes the output before the input on the state machine's port pair, then reports the close to
// the machine with EV_CLOSE. Used both on disconnect and after a read timeout.
void closeDeviceLink()
{
    auto& fsm = MIDIManager::getInstance()->getFsm();
    fsm.getPortPair().closeOutput();
    fsm.getPortPair().closeInput();
    fsm.fireEvent (EV_CLOSE, &fsm, nullptr);
}

// A null shellModel falls back to a PresetShellModel, so model is never null in the rest of this
// class.
MainComponent::MainComponent (std::unique_ptr<ShellModel> shellModel)
    : model (shellModel != nullptr ? std::move (shellModel) : std::make_unique<PresetShellModel>()),
      tooltipWindow (this, 500)
{
    openWebPage = platform::openWebAddress;
    UpdateFirmwareContent::setFirmwareFileCheck ([] (const juce::File& file) { return isFirmwareFileCompatible (file); });
    lookAndFeel = std::make_unique<DefaultLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    // Components already on the desktop were built with the previous default look-and-feel. Each
    // is told to refresh so the new default reaches them.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* c = juce::Desktop::getInstance().getComponent (i))
            c->sendLookAndFeelChange();

    auto& look = *lookAndFeel;
    look.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x64ffffff));
    look.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xffebbc19));
    look.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xff16161d));
    look.setColour (juce::AlertWindow::textColourId, juce::Colour (0xfff2f2f2));
    look.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff202123));
    look.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff2f2f2));
    look.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    look.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2c2e31));
    look.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff306de6));

    // The base size of 1200 by 640 is multiplied by the UI scale. At scale 1.5 the window becomes
    // 1800 by 960.
    const double s = ConstVar::getInstance()->getUiScale();
    setSize ((int) (1200.0 * s), (int) (640.0 * s));

    // The overlay is created unparented here. showTipsAfterFetch or CMD_SHOW_TIPS adds it later.
    tipsOverlay = std::make_unique<DemoVersionTip>();

    connectedView = std::make_unique<ConnectedView>();
    addAndMakeVisible (*connectedView);
    // The connected view is added hidden and sized to the whole component. It is shown only after
    // the unit greets.
    connectedView->setVisible (false);
    connectedView->setBounds (0, 0, getWidth(), getHeight());

    disconnectedView = std::make_unique<DisconnectedView>();
    addAndMakeVisible (*disconnectedView);

    // The report reaches the message thread only after this constructor, so installing the
    // callback after starting the thread loses nothing.
    updateCheck.startCheck();
    updateCheck.onFinished = [this] (int) { checkFinished(); };
    connectedView->onUpdate = [this] { updateButtonPressed(); };

    tooltipWindow.setLookAndFeel (&tooltipLookAndFeel);
}

MainComponent::~MainComponent()
{
    // The timer stops first, so no timeout can be posted during teardown. The firmware listener is
    // removed before its target is destroyed, and views go before the UI listener is unregistered.
    stopTimer (timeoutTimerId);
    if (fetchWindow != nullptr)
    {
        // Both progress windows are made with new and deleted by hand here. Clearing the pointer
        // keeps later checks from seeing a deleted window.
        delete fetchWindow;
        fetchWindow = nullptr;
    }
    requestPreset = nullptr;
    if (firmwareWindow != nullptr)
    {
        delete firmwareWindow;
        firmwareWindow = nullptr;
    }
    if (firmwareUpdate != nullptr)
    {
        model->removeFirmwareListener (firmwareUpdate.get());
        firmwareUpdate = nullptr;
    }

    mainView = nullptr;
    connectedView = nullptr;
    disconnectedView = nullptr;
    tipsOverlay = nullptr;

    model->removeUpdateUIListener (this);

    tooltipWindow.setLookAndFeel (nullptr);
    // The callback is cleared before the check's thread is stopped, so a late report cannot call
    // back into this component.
    updateCheck.onFinished = nullptr;
    updateCheck.getThread().stop();
    // The global default is reset only if it is still this component's look-and-feel, which is
    // destroyed with it.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void MainComponent::paint (juce::Graphics&)
{
    // Layout runs from paint rather than resized, so children follow the width on each repaint.
    layoutChildren();
}

void MainComponent::resized() {}

juce::Rectangle<int> MainComponent::mainViewArea() const
{
    if (mainView != nullptr)
        return { 0, 0, mainView->getWidth(), mainView->getHeight() };
    const double w = getWidth();
    // Height follows width times 670/1200 minus 30. A width of 1200 gives 640, and a width of 1800
    // gives 975. The cast through float truncates the fraction.
    return { 0, 0, getWidth(), (int) (float) (w * 670.0 / 1200.0 - 30.0) };
}

void MainComponent::placeTipsOverlay()
{
    tipsOverlay->setBounds (mainViewArea());
}

void MainComponent::layoutChildren()
{
    const int w = getWidth();
    const float h = (float) ((double) w * 670.0 / 1200.0 - 30.0);

    if (mainView != nullptr && mainView->isVisible())
    {
        // Only a difference of a whole pixel or more resizes the main view and moves the overlay,
        // so repeated paints at an unchanged width do no relayout.
        if (std::abs ((float) mainView->getHeight() - h) >= 1.0f)
        {
            mainView->setBounds (0, 0, w, (int) h);
            placeTipsOverlay();
        }
    }
    else if (disconnectedView->isVisible())
    {
        // The pre-connection views keep their position and take the computed height, not the
        // component's full height.
        disconnectedView->setBounds (disconnectedView->getX(), disconnectedView->getY(), w, (int) h);
    }
    else if (connectedView->isVisible())
    {
        connectedView->setBounds (connectedView->getX(), connectedView->getY(), w, (int) h);
    }

    if (onLayout)
        onLayout();
}

void MainComponent::checkFinished()
{
    // Runs once. A second report from the update check would otherwise start the model and
    // listeners twice.
    if (checkHasFinished)
        return;
    checkHasFinished = true;
    std::printf ("checkFinished---------------------\n");

    if (! model->createDataModel())
    {
        // Without its catalogue the editor cannot run: the link is never started.
        if (juce::JUCEApplicationBase::getInstance() != nullptr)
        {
            juce::JUCEApplicationBase::getInstance()->setApplicationReturnValue (1);
            juce::JUCEApplicationBase::quit();
        }
        return;
    }
    // The UI and firmware listeners are registered before attaching to the device manager, so the
    // first open or greeting already finds them.
    model->addUpdateUIListener (this);
    firmwareUpdate = std::make_unique<FirmwareUpdate> (this, model->getDataListener());
    model->addFirmwareListener (firmwareUpdate.get());
    model->attachToDeviceManager();
    if (auto* listener = model->getDataListener())
        addDataListener (listener);
}

void MainComponent::resetPresetRequest()
{
    // The fetch job is built once and then only rewound. A model without a fetch job returns null,
    // and the counters are left untouched.
    if (requestPreset == nullptr)
        requestPreset = model->createPresetRequest (*this);
    if (requestPreset != nullptr)
    {
        requestPreset->currentStep = 0;
        requestPreset->retryCount = 0;
        requestPreset->fraction = 0.0;
    }
}

void MainComponent::deletePresetRequest()
{
    requestPreset = nullptr;
}

void MainComponent::tellDataListeners (const std::function<void (DataListener&)>& call)
{
    callDataListeners ([&] (DataListener& l) { call (l); });
}

// Reports from the model ------------------------------------------------------------------

void MainComponent::deviceConnected (int state, bool updatePending)
{
    // Only the first greeting per connection is handled. deviceDisconnected and a failed firmware
    // transfer clear helloHandled.
    std::printf ("deviceConnected:%d\n", state);
    if (helloHandled)
        return;
    helloHandled = true;
    deviceSoftwareState = state;

    // For normal software, the connected view is shown and a one-second timer starts. If system
    // settings do not arrive, the fourth tick, about four seconds later, posts a timeout.
    if (state == DEVICE_STATE_NORMAL_SOFTWARE)
    {
        timeoutTicks = 0;
        postCommandMessage (CMD_SHOW_CONNECTED_VIEW);
        startTimer (timeoutTimerId, 1000);
    }
    else if (state == DEVICE_STATE_UPDATE_SOFTWARE)
    {
        // For update software, the unit is asked for status, and the screen depends on the user's
        // earlier choice. With no pending update the prompt is shown. A pending update without a
        // stored path asks for a file, and one with a path resumes with that file.
        tellDataListeners ([] (DataListener& l) { l.requestStatus(); });
        if (! updatePending)
            postCommandMessage (CMD_SHOW_UPDATE_PROMPT);
        else if (model->getPendingFirmwarePath().isEmpty())
            postCommandMessage (CMD_CHOOSE_FIRMWARE_FILE);
        else
            postCommandMessage (CMD_RESUME_FIRMWARE_UPDATE);
    }
}

void MainComponent::deviceDisconnected()
{
    // The views switch at once. Window cleanup and modal cancelling are left to the posted
    // CMD_DEVICE_DISCONNECTED, and the link is closed last.
    if (firmwareUpdate != nullptr)
        firmwareUpdate->reset();
    firmwareIdle = true;
    helloHandled = false;
    deviceSoftwareState = DEVICE_STATE_NONE;
    model->attachToDeviceManager();
    connectedView->setVisible (false);
    disconnectedView->setBounds (0, 0, getWidth(), getHeight());
    disconnectedView->setVisible (true);
    postCommandMessage (CMD_DEVICE_DISCONNECTED);
    closeDeviceLink();
}

void MainComponent::systemSettingsReceived()
{
    // Settings arrived, so the connection timeout is no longer needed.
    stopTimer (timeoutTimerId);
    postCommandMessage (CMD_SYSTEM_SETTINGS_RECEIVED);
}

void MainComponent::factoryResetProgress (int value)
{
    // Only the endpoints 0 and 100 are acted on. Intermediate percentages change nothing here.
    if (value == 0)
        postCommandMessage (CMD_FACTORY_RESET_STARTED);
    else if (value == 100)
        postCommandMessage (CMD_FACTORY_RESET_DONE);
}

void MainComponent::timerCallback (int)
{
    // timeoutTicks is reset in deviceConnected. Ticks 1 to 3 pass silently, and tick 4 stops the
    // timer and posts CMD_TRANSFER_TIMEOUT.
    if (++timeoutTicks > 3)
    {
        stopTimer (timeoutTimerId);
        postCommandMessage (CMD_TRANSFER_TIMEOUT);
    }
}

// Commands ---------------------------------------------------------------------------------

void MainComponent::handleCommandMessage (int commandId)
{
    switch (commandId)
    {
        case CMD_DEVICE_DISCONNECTED:
            if (firmwareUpdate != nullptr)
                firmwareUpdate->reset();
            firmwareWindow = nullptr;   // closed as cancelled with every modal component below
            if (mainView != nullptr)
            {
                mainView->closeChildWindows();
                mainView->setVisible (false);
            }
            if (tipsOverlay->isVisible())
                tipsOverlay->setVisible (false);
            // The patch-read window has no cancel button: end it here, whatever opened it.
            if (fetchWindow != nullptr)
                delete fetchWindow.get();
            // The pointer is cleared on both paths, so later commands see no window.
            fetchWindow = nullptr;
            deletePresetRequest();
            model->setBusy (false);
            // Ends any modal box still open from the lost connection, so nothing waits on a unit
            // that is gone.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            break;

        case CMD_UI_SCALE_CHANGED:
        {
            const double s = ConstVar::getInstance()->getUiScale();
            // Uses the same 670-based height rule as layoutChildren. At scale 1 that gives 1200 by
            // 640.
            setBounds (getX(), getY(), (int) (1200.0 * s), (int) (670.0 * s - 30.0));
            layoutChildren();
            placeTipsOverlay();
            break;
        }

        case CMD_SHOW_TIPS:
            if (mainView != nullptr)
            {
                mainView->addAndMakeVisible (*tipsOverlay);
                placeTipsOverlay();
                tipsOverlay->setVisible (true);
            }
            break;

        case CMD_SHOW_UPDATE_PROMPT:
        {
            const double s = ConstVar::getInstance()->getUiScale();
            setBounds (getX(), getY(), (int) (1200.0 * s), (int) (670.0 * s - 30.0));
            // Open modal boxes are cancelled before the prompt screen shows. The model stays busy
            // until the update ends or is cancelled.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            if (mainView != nullptr)
                mainView->setVisible (false);
            connectedView->setBounds (connectedView->getX(), connectedView->getY(), getWidth(), getHeight());
            connectedView->setVisible (true);
            disconnectedView->setVisible (false);
            connectedView->updateButton.setVisible (true);
            model->setBusy (true);
            break;
        }

        case CMD_CHOOSE_FIRMWARE_FILE:
            chooseFirmwareFile();
            model->setBusy (true);
            break;

        case CMD_RESUME_FIRMWARE_UPDATE:
            showUpdateScreen();
            // An earlier firmware window is replaced by a new one. The pending file is loaded only
            // when no transfer is running (firmwareIdle), so an active transfer is not restarted.
            if (firmwareWindow != nullptr)
            {
                delete firmwareWindow;
                firmwareWindow = nullptr;
            }
            openFirmwareWindow();
            if (firmwareIdle && firmwareUpdate != nullptr)
            {
                firmwareUpdate->reset();
                firmwareUpdate->loadFirmwareFile (model->getPendingFirmwarePath());
            }
            firmwareIdle = false;
            model->setBusy (true);
            break;

        case CMD_FACTORY_RESET_STARTED:
            if (mainView != nullptr)
                mainView->closeChildWindows();
            // Edits and the fetch job are reset, and a progress window opens before further reset
            // progress arrives. CMD_FACTORY_RESET_DONE closes it.
            model->clearCurrentPatchEdited();
            resetPresetRequest();
            if (fetchWindow != nullptr)
                delete fetchWindow;
            model->setBusy (true);
            fetchWindow = new GetPresetsThread (this, juce::translate ("Factory Reseting"), {});
            fetchWindow->launchThread();
            break;

        case CMD_FACTORY_RESET_DONE:
            // Marks the next system settings as following a reset. CMD_SYSTEM_SETTINGS_RECEIVED
            // then rereads patches without offering a firmware update.
            rereadAfterReset = true;
            if (fetchWindow != nullptr)
            {
                // The posted command runs after this window is deleted. In normal-software mode it
                // builds or refreshes the main view.
                postCommandMessage (CMD_PROGRESS_FINISHED);
                delete fetchWindow;
                fetchWindow = nullptr;
            }
            model->setBusy (false);
            tellDataListeners ([] (DataListener& l) { l.requestGlobalSettings(); });
            break;

        default:
            // After a disconnect the state is DEVICE_STATE_NONE, which falls to the update
            // handler. That handler ignores everything while firmwareIdle is set.
            if (deviceSoftwareState == DEVICE_STATE_NORMAL_SOFTWARE)
                handleConnectedCommand (commandId);
            else
                handleUpdateModeCommand (commandId);
            break;
    }
}

void MainComponent::showConnectedScreen()
{
    connectedView->updateButton.setVisible (false);
    connectedView->setBounds (connectedView->getX(), connectedView->getY(), getWidth(), getHeight());
    connectedView->setVisible (true);
    disconnectedView->setVisible (false);
}

void MainComponent::showTipsAfterFetch()
{
    // Shown once per app version. The stored value under the licence key is compared with
    // kAppVersion and then overwritten, so later runs of this version skip the overlay.
    auto settings = openSettingsFile();
    auto* file = settings->getUserSettings();
    const auto licence = file->getValue (kKeyLicense);
    if (licence == kAppVersion)
        return;

    file->setValue (kKeyLicense, kAppVersion);
    file->saveIfNeeded();
    placeTipsOverlay();
    // With no stored value, or no main view, the overlay covers this whole component. Otherwise it
    // is placed inside the main view.
    if (licence.isEmpty() || mainView == nullptr)
        addAndMakeVisible (*tipsOverlay);
    else
        mainView->addAndMakeVisible (*tipsOverlay);
    tipsOverlay->setVisible (true);
    tipsOverlay->toFront (false);
}

void MainComponent::handleConnectedCommand (int commandId)
{
    switch (commandId)
    {
        case CMD_PRESET_REQUEST_PROGRESS:
            // Copies the job's counters into the window's atomics, which GetPresetsThread reads
            // from its own thread.
            if (fetchWindow != nullptr && requestPreset != nullptr)
            {
                fetchWindow->received = requestPreset->currentStep;
                fetchWindow->fraction = (float) requestPreset->fraction;
            }
            model->setBusy (true);
            break;

        case CMD_SHOW_CONNECTED_VIEW:
            showConnectedScreen();
            tellDataListeners ([] (DataListener& l) { l.requestGlobalSettings(); });
            break;

        case CMD_PROGRESS_FINISHED:
            // Each post of this command in this file deletes the window right after posting, so
            // only the pointer is cleared here.
            fetchWindow = nullptr;
            if (mainView == nullptr)
            {
                // The main view is built on the first completed read. Later reads only ask the
                // unit for status.
                mainView = std::make_unique<MainView>();
                addAndMakeVisible (*mainView);
            }
            else
            {
                tellDataListeners ([] (DataListener& l) { l.requestStatus(); });
            }
            deletePresetRequest();
            model->setBusy (false);
            showTipsAfterFetch();
            if (mainView != nullptr)
            {
                connectedView->setVisible (false);
                disconnectedView->setVisible (false);
                mainView->setVisible (true);
                mainView->refreshPresetView();
            }
            layoutChildren();
            // Moves the parent window to a fixed screen spot once the main view is shown.
            if (auto* window = getParentComponent())
                window->setTopLeftPosition (40, 30);
            placeTipsOverlay();
            break;

        case CMD_PROGRESS_CANCELLED:
            if (fetchWindow != nullptr)
            {
                delete fetchWindow;
                fetchWindow = nullptr;
            }
            deletePresetRequest();
            model->setBusy (false);
            break;

        case CMD_TRANSFER_FINISHED:
            if (fetchWindow != nullptr)
            {
                postCommandMessage (CMD_PROGRESS_FINISHED);
                delete fetchWindow;
                fetchWindow = nullptr;
            }
            model->setBusy (false);
            deletePresetRequest();
            tellDataListeners ([] (DataListener& l) { l.requestStatus(); });
            if (mainView != nullptr)
                mainView->refreshPresetView();
            break;

        case CMD_TRANSFER_FAILED:
            if (fetchWindow != nullptr)
            {
                postCommandMessage (CMD_PROGRESS_CANCELLED);
                delete fetchWindow;
                fetchWindow = nullptr;
            }
            deletePresetRequest();
            showAlertOneButton (juce::translate ("Request error!"), {}, juce::translate ("OK"));
            model->setBusy (false);
            break;

        case CMD_TRANSFER_TIMEOUT:
            if (fetchWindow != nullptr)
            {
                postCommandMessage (CMD_PROGRESS_CANCELLED);
                delete fetchWindow;
                fetchWindow = nullptr;
            }
            deletePresetRequest();
            // alertOpen is set for the alert's duration, so a timeout arriving while it is open
            // shows no second alert.
            if (! alertOpen)
            {
                alertOpen = true;
                showAlertOneButton (juce::translate ("Request timeout!"), {}, juce::translate ("OK"));
                alertOpen = false;
            }
            closeDeviceLink();
            model->setBusy (false);
            break;

        case CMD_SYSTEM_SETTINGS_RECEIVED:
        {
            // After a factory reset, the firmware offer and the state check are skipped and the
            // read starts at once.
            if (rereadAfterReset)
            {
                rereadAfterReset = false;
            }
            else
            {
                // True means the user accepted an update and the unit was told to jump to update
                // mode, so no patch read starts.
                if (checkFirmwareUpdate())
                    break;
                // The unit may have gone while a box of the prompt was open: nothing to read.
                if (deviceSoftwareState != DEVICE_STATE_NORMAL_SOFTWARE)
                    break;
                if (fetchWindow != nullptr)
                {
                    delete fetchWindow;
                    fetchWindow = nullptr;
                }
            }
            // Any earlier window is replaced. The job is rewound so step, retries and fraction
            // start at 0 before it starts.
            if (fetchWindow != nullptr)
                delete fetchWindow;
            fetchWindow = new GetPresetsThread (this, juce::translate ("Updating..."), {});
            fetchWindow->launchThread();
            resetPresetRequest();
            if (requestPreset != nullptr)
                requestPreset->start();
            else
                postCommandMessage (CMD_TRANSFER_FINISHED);   // no fetch job built in: nothing to read
            break;
        }

        default:
            break;
    }
}

void MainComponent::handleUpdateModeCommand (int commandId)
{
    // While no firmware transfer runs, every update-mode command is ignored, including late
    // progress reports.
    if (firmwareIdle)
        return;

    switch (commandId)
    {
        case FirmwareUpdate::CMD_FIRMWARE_UPDATE_STARTED:
            if (firmwareWindow != nullptr)
                firmwareWindow->fraction = 0.0f;
            model->setBusy (true);
            break;

        case FirmwareUpdate::CMD_FIRMWARE_UPDATE_PROGRESS:
            if (firmwareWindow != nullptr && firmwareUpdate != nullptr)
            {
                // The sent and total packet counts and the progress fraction are copied from the
                // transfer into the window.
                firmwareWindow->done = firmwareUpdate->getSentPackets();
                firmwareWindow->total = firmwareUpdate->getTotalPackets();
                firmwareWindow->fraction = (float) firmwareUpdate->getProgress();
            }
            break;

        case FirmwareUpdate::CMD_FIRMWARE_FILE_INCOMPATIBLE:
            closeFirmwareWindowCancelled();
            clearPendingFirmware();
            showAlertOneButton (juce::translate ("The firmware file is not compatible with your device."), {},
                                juce::translate ("OK"));
            if (deviceSoftwareState == DEVICE_STATE_UPDATE_SOFTWARE)
                connectedView->updateButton.setVisible (true);
            model->setBusy (false);
            break;

        case CMD_PROGRESS_FINISHED:
            clearPendingFirmware();
            firmwareWindow = nullptr;
            if (firmwareUpdate != nullptr)
                firmwareUpdate->reset();
            // Setting firmwareIdle makes later update commands no-ops until a new transfer begins.
            firmwareIdle = true;
            model->setBusy (false);
            break;

        case CMD_PROGRESS_CANCELLED:
            firmwareIdle = true;
            if (firmwareUpdate != nullptr)
                firmwareUpdate->reset();
            clearPendingFirmware();
            connectedView->updateButton.setVisible (true);
            firmwareWindow = nullptr;
            model->setBusy (false);
            break;

        case FirmwareUpdate::CMD_TRANSFER_FINISHED:
            closeFirmwareWindowCancelled();
            clearPendingFirmware();
            // The unit restarts into its normal software: treat it as a fresh connection.
            deviceDisconnected();
            model->setBusy (false);
            break;

        case FirmwareUpdate::CMD_TRANSFER_FAILED:
            // The exchange is over: no late reply may send more of the firmware.
            if (firmwareUpdate != nullptr)
                firmwareUpdate->reset();
            // Clearing helloHandled lets the unit's next greeting, still in update software, be
            // handled again. The state is forced so the update button keeps working.
            helloHandled = false;
            clearPendingFirmware();
            deviceSoftwareState = DEVICE_STATE_UPDATE_SOFTWARE;
            // Modal boxes are cancelled before the firmware window is closed as cancelled.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            closeFirmwareWindowCancelled();
            connectedView->updateButton.setVisible (true);
            model->setBusy (false);
            break;

        case FirmwareUpdate::CMD_TRANSFER_TIMEOUT:
            closeFirmwareWindowCancelled();
            clearPendingFirmware();
            if (deviceSoftwareState == DEVICE_STATE_UPDATE_SOFTWARE)
                connectedView->updateButton.setVisible (true);
            model->setBusy (false);
            if (! alertOpen)
            {
                alertOpen = true;
                showAlertOneButton (juce::translate ("Update timeout!"), {}, juce::translate ("OK"));
                alertOpen = false;
            }
            break;

        default:
            break;
    }
}

void MainComponent::showUpdateScreen()
{
    if (mainView != nullptr)
        mainView->setVisible (false);
    connectedView->setBounds (connectedView->getX(), connectedView->getY(), getWidth(), getHeight());
    connectedView->setVisible (true);
    disconnectedView->setVisible (false);
    connectedView->updateButton.setVisible (false);
}

juce::File MainComponent::firmwareStartingPoint() const
{
    auto settings = openSettingsFile();
    const auto stored = settings->getUserSettings()->getValue (kKeyFirmwareDir);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // Falls back to the documents folder when nothing is stored, the stored text is not an
    // absolute path, or that location no longer exists.
    if (stored.isEmpty() || ! juce::File::isAbsolutePath (stored) || ! juce::File (stored).exists())
        return documents;
    return juce::File (stored);
}

void MainComponent::storeFirmwarePath (const juce::File& file)
{
    auto settings = openSettingsFile();
    settings->getUserSettings()->setValue (kKeyFirmwareDir, file.getFullPathName());
    settings->saveIfNeeded();
}

void MainComponent::openFirmwareWindow()
{
    // Progress for this window is written by CMD_FIRMWARE_UPDATE_PROGRESS.
    firmwareWindow = new ProgressThread (this, "Updating...", false);
    firmwareWindow->launchThread();
}

void MainComponent::closeFirmwareWindowCancelled()
{
    if (firmwareWindow != nullptr)
    {
        // The pointer is cleared before threadComplete(true), so anything that runs during that
        // call sees no window and cannot close it twice.
        auto* window = firmwareWindow.get();
        firmwareWindow = nullptr;
        window->threadComplete (true);
    }
    firmwareIdle = true;
}

void MainComponent::clearPendingFirmware()
{
    model->setPendingFirmwareFile ({}, false);
}

void MainComponent::chooseFirmwareFile()
{
    showUpdateScreen();

    const auto chosen = runFileChooser ({ {}, firmwareStartingPoint(), "*.bin", this });
    // A default File means the chooser was dismissed. The update button returns so the user can
    // try again.
    if (chosen == juce::File())
    {
        connectedView->updateButton.setVisible (true);
        return;
    }
    if (! chosen.existsAsFile())
    {
        connectedView->updateButton.setVisible (true);
        showAlertOneButton (juce::translate ("Update error!"), {}, juce::translate ("OK"));
        return;
    }

    storeFirmwarePath (chosen);
    openFirmwareWindow();
    if (firmwareUpdate != nullptr)
    {
        firmwareUpdate->reset();
        firmwareUpdate->loadFirmwareFile (chosen.getFullPathName());
    }
    firmwareIdle = false;
}

bool MainComponent::checkFirmwareUpdate()
{
    auto* latest = VersionsManager::getInstance()->getLatestFirmware();
    if (latest == nullptr)
        return false;
    const juce::String version = latest->version;
    // No offer is made when the unit's version, as an integer, is at least versionToInt of the
    // latest version.
    if (model->getFirmwareVersion() >= versionToInt (version))
        return false;

    AlertRequest download;
    download.title = juce::translate ("Korvalin II firmware has new version, would you want to download the latest Version(")
                     + version + juce::translate (") detected. Download now?");
    download.buttons = { juce::translate ("Cancel"), juce::translate ("Download") };
    download.withIcon = false;
    // Result 1 is the second button, Download. Anything else returns false, and the caller goes on
    // to read patches.
    if (runAlert (download) != 1)
        return false;

    // The page opens only if the address passes the platform check and an opener is set.
    if (platform::isSafeWebAddress (latest->sitePage) && openWebPage)
        openWebPage (latest->sitePage);

    AlertRequest updateNow;
    updateNow.title = juce::translate ("Update Now");
    updateNow.message = juce::translate ("Click the 'Update Now' button below and select the firmware file you need to update in the pop-up window.\nYou can start the update; click Cancel to enter the software homepage.");
    updateNow.buttons = { juce::translate ("Cancel"), juce::translate ("Update Now") };
    if (runAlert (updateNow) != 1)
        return false;

    const auto chosen = runFileChooser ({ {}, firmwareStartingPoint(), "*.bin", this });
    if (chosen == juce::File())
        return false;
    if (! chosen.existsAsFile())
    {
        connectedView->updateButton.setVisible (true);
        showAlertOneButton (juce::translate ("Wrong file path"), {}, juce::translate ("OK"));
        return false;
    }
    storeFirmwarePath (chosen);

    // A file for another unit is refused before the unit leaves its normal software.
    if (! isFirmwareFileCompatible (chosen))
    {
        showAlertOneButton (juce::translate ("The firmware file is not compatible with your device."), {},
                            juce::translate ("OK"));
        return false;
    }

    // Both confirmations must be accepted. The first Cancel returns false and the update is
    // dropped.
    for (const char* question : { "Update Firmware will delete user preset, are you contine?",
                                  "It will delete user preset, are you contine?" })
    {
        AlertRequest confirm;
        confirm.title = juce::translate (question);
        confirm.message = juce::translate ("Are you sure to continue?");
        confirm.buttons = { juce::translate ("Cancel"), juce::translate ("Continue") };
        if (runAlert (confirm) != 1)
            return false;
    }

    // The path is stored as pending before the jump. When the unit greets again in update
    // software, deviceConnected sees the pending flag and resumes with this file.
    model->setPendingFirmwareFile (chosen.getFullPathName(), true);
    // The jump is sent only while the unit runs its normal software.
    if (deviceSoftwareState == DEVICE_STATE_NORMAL_SOFTWARE)
        tellDataListeners ([] (DataListener& l) { l.jumpToUpdateMode(); });
    return true;
}

void MainComponent::updateButtonPressed()
{
    connectedView->updateButton.setVisible (false);
    // The button hides at once. In update software a file is requested; in normal software the
    // connected view returns and settings are reread; with no unit an error is shown.
    if (deviceSoftwareState == DEVICE_STATE_UPDATE_SOFTWARE)
        postCommandMessage (CMD_CHOOSE_FIRMWARE_FILE);
    else if (deviceSoftwareState == DEVICE_STATE_NORMAL_SOFTWARE)
        postCommandMessage (CMD_SHOW_CONNECTED_VIEW);
    else
        showAlertOneButton (juce::translate ("Connect error!"), {}, juce::translate ("OK"));
}
