#include "controls/ViewHelpers.h"

#include "model/ConstVar.h"
#include "platform/Platform.h"

#include <cmath>

namespace
{
AlertResponder& alertResponder()
{
    static AlertResponder responder;
    return responder;
}
} // namespace

namespace
{
juce::String& resourcePathOverride()
{
    static juce::String path;
    return path;
}
} // namespace

void setResourcePath (const juce::String& path)
{
    resourcePathOverride() = path;
}

juce::String getResourcePath()
{
    if (resourcePathOverride().isNotEmpty())
        return resourcePathOverride();
    // File objects collapse the ".." together with the executable's name.
    return platform::getExecutableFile().getFullPathName() + "/../Resource/Korvalin II/" + getEditionFolder();
}

juce::String getEditionFolder()
{
    // Both editions share one folder; the device type would pick between them.
    return ConstVar::getInstance()->deviceType.load() == 9 ? juce::String() : juce::String();
}

juce::Font makeScaledFont (int size)
{
    juce::Font font;
    font.setHeight ((float) (size + 3) * ConstVar::getInstance()->getUiScale());
    return font;
}

static juce::Image loadButtonImage (const juce::String& name, const char* suffix)
{
    const juce::File file (getResourcePath() + "ButtonImage/" + name + suffix);
    return juce::ImageCache::getFromFile (file);
}

juce::Image loadButtonImageNormal (const juce::String& name)
{
    return loadButtonImage (name, "_nor.png");
}

juce::Image loadButtonImageClicked (const juce::String& name)
{
    return loadButtonImage (name, "_click.png");
}

void setAlertResponder (AlertResponder responder)
{
    alertResponder() = std::move (responder);
}

namespace
{
/** Where the message box puts its toggle: x 80, y 85, 200 x 20, all but x times the scale. */
juce::Rectangle<int> alertToggleBounds (float scale)
{
    return { 80, (int) (85 * scale), (int) (200 * scale), (int) (20 * scale) };
}

/** The message box of the shared form. Its toggle takes a row of the box's height like any
    extra component, but stands at its own place and carries no caption: the window would
    print an extra component's name above it. */
class SharedAlertWindow : public juce::AlertWindow
{
public:
    using juce::AlertWindow::AlertWindow;

    void addToggle (juce::ToggleButton& button)
    {
        toggle = &button;
        button.setName ({});
        const auto place = alertToggleBounds (ConstVar::getInstance()->getUiScale());
        rowHeight = place.getHeight();
        button.setSize (place.getWidth(), rowHeight);
        addCustomComponent (&button);

        // The toggle's row grows until the buttons stand below the toggle's place.
        const int shortfall = place.getBottom() + place.getHeight() / 4 - buttonsTop();
        if (shortfall > 0)
        {
            rowHeight += (int) std::ceil ((float) shortfall / 0.95f) + 1;
            lookAndFeelChanged();
        }
        placeToggle();
    }

    /** Lays the box out again, the toggle's row at its reserved height. */
    void lookAndFeelChanged() override
    {
        if (toggle != nullptr)
            toggle->setSize (toggle->getWidth(), rowHeight);
        juce::AlertWindow::lookAndFeelChanged();
        placeToggle();
    }

private:
    int buttonsTop() const
    {
        int top = getHeight();
        for (auto* child : getChildren())
            if (dynamic_cast<juce::TextButton*> (child) != nullptr)
                top = juce::jmin (top, child->getY());
        return top;
    }

    void placeToggle()
    {
        if (toggle != nullptr)
            toggle->setBounds (alertToggleBounds (ConstVar::getInstance()->getUiScale()));
    }

    juce::ToggleButton* toggle = nullptr;
    int rowHeight = 0;
};
} // namespace

int runAlert (const AlertRequest& request)
{
    if (auto& responder = alertResponder())
        return responder (request);

    juce::ToggleButton toggle (request.toggleText);   // outlives the window that shows it
    SharedAlertWindow window (request.title, request.message,
                              request.withIcon ? juce::MessageBoxIconType::WarningIcon
                                               : juce::MessageBoxIconType::NoIcon);
    // Buttons return 1 + their index: the window answers 0 when it is closed or dismissed.
    for (int i = 0; i < request.buttons.size(); ++i)
        window.addButton (request.buttons[i], i + 1);
    window.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff202123));
    const bool withToggle = request.toggleText.isNotEmpty() && request.toggleState != nullptr;
    if (withToggle)
    {
        toggle.setToggleState (*request.toggleState, juce::dontSendNotification);
        window.addToggle (toggle);
    }
    const int result = window.runModalLoop();
    if (withToggle)
        *request.toggleState = toggle.getToggleState();
    return result == 0 ? request.dismissResult : result - 1;
}

int showAlertOneButton (const juce::String& title, const juce::String& message, const juce::String& button)
{
    return runAlert ({ title, message, { button }, true, 0, {}, nullptr });
}

int showAlertTwoButtons (const juce::String& title, const juce::String& message,
                         const juce::String& button0, const juce::String& button1)
{
    return runAlert ({ title, message, { button0, button1 }, true, 0, {}, nullptr });
}

namespace
{
struct RememberedAnswer
{
    bool dontShowAgain = false;
    int answer = 0;
};

RememberedAnswer& rememberedAnswer()
{
    static RememberedAnswer remembered;
    return remembered;
}
} // namespace

int showAlertThreeButtons (const juce::String& title, const juce::String& message,
                           const juce::String& button0, const juce::String& button1,
                           const juce::String& button2)
{
    auto& remembered = rememberedAnswer();
    if (remembered.dontShowAgain && remembered.answer != 0)
        return remembered.answer;

    bool toggle = remembered.dontShowAgain;
    const AlertRequest request { title, message, { button0, button1, button2 }, true, 0,
                                 juce::translate ("Don't show this again"), &toggle };
    const int answer = runAlert (request);

    remembered.answer = answer;
    remembered.dontShowAgain = toggle && answer != 0;
    return answer;
}

void resetAlertThreeButtonsMemory()
{
    rememberedAnswer() = {};
}

