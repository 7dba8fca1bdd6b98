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
    return runAlert (request, {});
}

int runAlert (const AlertRequest& request, const std::function<void (juce::AlertWindow&)>& decorate)
{
    if (auto& responder = alertResponder())
        return responder (request);

    juce::AlertWindow window (request.title, request.message,
                              request.withIcon ? juce::MessageBoxIconType::WarningIcon
                                               : juce::MessageBoxIconType::NoIcon);
    // Buttons return 1 + their index: the window answers 0 when it is closed or dismissed.
    for (int i = 0; i < request.buttons.size(); ++i)
        window.addButton (request.buttons[i], i + 1);
    window.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff202123));
    if (decorate)
        decorate (window);
    const int result = window.runModalLoop();
    return result == 0 ? request.dismissResult : result - 1;
}

int showAlertOneButton (const juce::String& title, const juce::String& message, const juce::String& button)
{
    return runAlert ({ title, message, { button }, true });
}
