/*
 * Implements the application object and its main window. initialise quits with return value 1 when
 * there is no display or no resource folder, and otherwise makes the window, which adopts or makes
 * a MainComponent, fixes the aspect ratio and size range, and centres itself at a size multiplied
 * by the UI scale. Through onLayout the content keeps the title bar height in step with the scale.
 * On shutdown the device link closes at once and the window is deleted 50 ms later from the timer;
 * suspending only closes the link.
 */
#include "app/TavikApplication.h"

#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"

#include <cstdio>

TavikApplication::MainWindow::MainWindow (const juce::String& title, std::unique_ptr<MainComponent> content)
    : DocumentWindow (title,
                      juce::Desktop::getInstance().getDefaultLookAndFeel()
                          .findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::minimiseButton | DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (false);

    // The size limits hold from the first sizing on, whatever scale the settings hold.
    constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    // Equals 1200 / 670, the unscaled size asked for below; both size limits, 960×536 and
    // 2400×1340, keep the same ratio.
    constrainer->setFixedAspectRatio (1.791044776119403);
    constrainer->setSizeLimits (960, 536, 2400, 1340);
    // Amounts larger than any screen make the constrainer keep the whole window on screen.
    constrainer->setMinimumOnscreenAmounts (0xffffff, 0xffffff, 0xffffff, 0xffffff);
    setConstrainer (constrainer.get());

    // setContentOwned passes ownership to the window; mainComponent stays a non-owning pointer for
    // getMainComponent and the destructor.
    mainComponent = content != nullptr ? content.release() : new MainComponent();
    setContentOwned (mainComponent, true);
    setTitleBarTextCentred (true);
    setTitleBarHeight (30);

    const double s = ConstVar::getInstance()->getUiScale();
    // Example: at scale 1.5 this asks for 1800×1005, which setBoundsConstrained then fits to the
    // ratio and size limits.
    juce::Rectangle<int> area ((int) (1200.0 * s), (int) (670.0 * s));
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area.setCentre (display->userArea.getCentre());
    setBoundsConstrained (area);
    setVisible (true);

    setResizable (true, true);
    setBackgroundColour (juce::Colour (0xff242424));

    mainComponent->onLayout = [this]
    {
        const float t = 30.0f * ConstVar::getInstance()->getUiScale();
        const float h = (float) getTitleBarHeight();
        // The 2-pixel tolerance ignores small rounding differences: scale 1.05 gives 31.5 against
        // a 30-pixel bar and leaves it alone; resized then lays the content out under the new bar.
        if (t - h > 2.0f || t - h < -2.0f)
        {
            setTitleBarHeight ((int) t);
            resized();
            repaint (getTitleBarArea());
        }
    };
}

TavikApplication::MainWindow::~MainWindow()
{
    // Cleared before the content is deleted so a layout pass during teardown cannot call back into
    // this window.
    if (mainComponent != nullptr)
        mainComponent->onLayout = nullptr;
    clearContentComponent();
    // The window only points at the constrainer, so it is detached before being freed.
    setConstrainer (nullptr);
    constrainer = nullptr;
}

void TavikApplication::MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

TavikApplication::~TavikApplication()
{
    delete mainWindow;
    mainWindow = nullptr;
}

const juce::String TavikApplication::getApplicationName()    { return kProductName; }
const juce::String TavikApplication::getApplicationVersion() { return kAppVersion; }
bool TavikApplication::moreThanOneInstanceAllowed()          { return false; }

juce::String TavikApplication::makeWindowTitle()
{
    return kProductName + " V" + kAppVersion;
}

void TavikApplication::initialise (const juce::String&)
{
    // Without a display there is no screen to put the window on.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::fprintf (stderr, "%s: no display found; the editor needs a graphical session (DISPLAY).\n",
                      kProductName.toRawUTF8());
        setApplicationReturnValue (1);
        quit();
        return;
    }
    if (reportMissingResourceFolder())
    {
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // The new window is made before any earlier one is deleted.
    auto* previous = mainWindow;
    mainWindow = new MainWindow (makeWindowTitle());
    delete previous;
}

bool TavikApplication::reportMissingResourceFolder()
{
    const juce::File folder (getResourcePath());
    if (folder.isDirectory())
        return false;
    // Not translated: the language files are in that folder.
    showAlertOneButton ("Resource folder missing",
                        "The editor's resource folder was not found:\n" + folder.getFullPathName()
                            + "\n\nPlease install the editor again. The program will close.",
                        "OK");
    return true;
}

void TavikApplication::shutdown()
{
    closeDeviceLink();
    // The window outlives the closed link by 50 ms and is deleted in timerCallback.
    startTimer (50);
}

void TavikApplication::systemRequestedQuit()
{
    quit();
}

void TavikApplication::suspended()
{
    closeDeviceLink();
}

void TavikApplication::timerCallback()
{
    stopTimer();
    // The member is cleared before the delete, so getMainWindow and the destructor never see the
    // freed window; the destructor's delete then gets null.
    auto* window = mainWindow;
    mainWindow = nullptr;
    delete window;
}
