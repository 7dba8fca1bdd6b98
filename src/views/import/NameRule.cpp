/*
 * Applies the name rule to user IR and clone names. Both paths cut at the first character outside
 * codes 32 to 127 and at 16 characters. The typing path runs on each edit, and the confirm path
 * runs once on OK and decides whether the name is accepted.
 */
#include "views/import/NameRule.h"

#include "controls/ViewHelpers.h"


namespace irname
{
juce::String cutAtIllegal (const juce::String& text, bool& illegal)
{
    illegal = false;
    int index = 0;
    // index counts characters, not bytes, so it can go straight to substring. Example: for "Bass",
    // a tab, then "Amp", the loop stops at index 4, returns "Bass" and sets illegal.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const auto c = p.getAndAdvance();
        if (c < 32 || c > 127)
        {
            illegal = true;
            return text.substring (0, index);
        }
    }
    return text;
}

void warnIllegal()
{
    showAlertOneButton (juce::translate ("Input contains illegal characters, illegal characters are automatically ignored."),
                        {}, juce::translate ("OK"));
}

void warnEmpty()
{
    showAlertOneButton (juce::translate ("Name must not be empty,Please Input Name!"), {}, juce::translate ("OK"));
}

juce::String applyWhileTyping (const juce::String& text)
{
    bool illegal = false;
    auto result = cutAtIllegal (text, illegal);
    if (illegal)
        warnIllegal();
    // The length cut comes after the illegal cut, so a 20-character text whose 18th character is
    // illegal keeps only its first 16.
    if (result.length() > maxLength)
        result = result.substring (0, maxLength);
    return result;
}

void applyWhileTyping (juce::Label& field)
{
    const auto text = field.getText();
    const auto kept = applyWhileTyping (text);
    if (kept != text)
        field.setText (kept, juce::dontSendNotification);
}

void setCloseButtonImages (juce::ImageButton& button)
{
    // The images are not used to resize the button; they are rescaled to its size with proportions
    // kept. The hover picture is read from the resource folder, and the other two come through the
    // load helpers.
    button.setImages (false, true, true,
                      loadButtonImageNormal ("close"), 1.0f, {},
                      juce::ImageCache::getFromFile (juce::File (getResourcePath() + "ButtonImage/close_hover.png")), 1.0f, {},
                      loadButtonImageClicked ("close"), 1.0f, {});
}

juce::String applyOnConfirm (const juce::String& text, bool& putBack)
{
    putBack = false;
    auto result = text.length() > maxLength ? text.substring (0, maxLength) : text;
    bool illegal = false;
    result = cutAtIllegal (result, illegal);
    if (illegal)
    {
        warnIllegal();
        // putBack is set only when an illegal character was cut; a text that was only shortened to
        // 16 characters is returned without being put back.
        putBack = true;
    }
    if (result.isEmpty())
        warnEmpty();
    return result;
}

juce::String applyOnConfirm (juce::Label& field)
{
    bool putBack = false;
    const auto name = applyOnConfirm (field.getText(), putBack);
    if (putBack)
        field.setText (name, juce::dontSendNotification);
    return name;
}
} // namespace irname
