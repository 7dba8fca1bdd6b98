// The editor's entry point.
#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/ResLoader.h"
#include "model/ConstVar.h"

namespace
{
class BackgroundComponent : public juce::Component
{
public:
    BackgroundComponent() { setSize (1200, 640); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff202123));
        const auto image = ResLoader::getInstance()->getImage ("bg.png");
        if (image.isValid())
            g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
};

class MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& title)
        : DocumentWindow (title, juce::Colour (0xff202123), DocumentWindow::closeButton | DocumentWindow::minimiseButton)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (30);
        setContentOwned (new BackgroundComponent(), true);
        setResizable (true, false);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};
} // namespace

class TavikApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return kProductName; }
    const juce::String getApplicationVersion() override { return kAppVersion; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override
    {
        mainWindow = std::make_unique<MainWindow> (kProductName + " V" + kAppVersion);
    }

    void shutdown() override { mainWindow = nullptr; }

private:
    std::unique_ptr<MainWindow> mainWindow;
};

START_JUCE_APPLICATION (TavikApplication)
