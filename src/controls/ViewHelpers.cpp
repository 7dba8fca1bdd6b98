#include "controls/ViewHelpers.h"

#include "model/ConstVar.h"
#include "platform/Platform.h"

namespace
{
AlertResponder& alertResponder()
{
    static AlertResponder responder;
    return responder;
}
} // namespace

juce::String getResourcePath()
{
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

int runAlert (const AlertRequest& request)
{
    if (auto& responder = alertResponder())
        return responder (request);

    std::unique_ptr<juce::ToggleButton> toggle;   // outlives the window that shows it
    juce::AlertWindow window (request.title, request.message,
                              request.withIcon ? juce::MessageBoxIconType::WarningIcon
                                               : juce::MessageBoxIconType::NoIcon);
    // Buttons return 1 + their index: the window answers 0 when it is closed or dismissed.
    for (int i = 0; i < request.buttons.size(); ++i)
        window.addButton (request.buttons[i], i + 1);
    window.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff202123));
    if (request.toggleText.isNotEmpty() && request.toggleState != nullptr)
    {
        const auto s = ConstVar::getInstance()->getUiScale();
        toggle = std::make_unique<juce::ToggleButton> (request.toggleText);
        toggle->setToggleState (*request.toggleState, juce::dontSendNotification);
        toggle->setSize ((int) (200 * s), (int) (20 * s));
        window.addCustomComponent (toggle.get());
    }
    const int result = window.runModalLoop();
    if (toggle != nullptr)
        *request.toggleState = toggle->getToggleState();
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

