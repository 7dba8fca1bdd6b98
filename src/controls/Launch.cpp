/*
 * Holds the settings keys and default addresses of the help and brand pages, and opens web pages
 * and documents. Each open first checks its input, then goes to an installed opener if there is
 * one, and otherwise to the platform layer. Openers live in function-local statics, replaced
 * through the setters.
 */
#include "controls/Launch.h"

#include "model/ConstVar.h"
#include "platform/WebBrowser.h"

const juce::String kKeyManualPage ("ManualPage");
const juce::String kKeyFeedbackPage ("FeedbackPage");
const juce::String kKeyBrandPage ("BrandPage");
const juce::String kDefaultManualPage ("https://www.example.com/korvalin-ii/manual");
const juce::String kDefaultFeedbackPage ("https://www.example.com/korvalin-ii/feedback");
const juce::String kDefaultBrandPage ("https://www.example.com/");

namespace
{
WebPageOpener& webPageOpener()
{
    static WebPageOpener opener;
    return opener;
}

DocumentOpener& documentOpener()
{
    static DocumentOpener opener;
    return opener;
}
} // namespace

juce::String readWebPageSetting (const juce::String& key, const juce::String& fallback)
{
    auto settings = openSettingsFile();
    // The stored text is trimmed, so a value of only spaces falls back to the default.
    const auto stored = settings->getUserSettings()->getValue (key).trim();
    return stored.isNotEmpty() ? stored : fallback;
}

void setWebPageOpener (WebPageOpener opener)
{
    webPageOpener() = std::move (opener);
}

bool openWebPage (const juce::String& address)
{
    // A stored address is outside input: only a plain http(s) address goes further.
    if (! platform::isSafeWebAddress (address))
        return false;
    // The address check runs before the opener, so an installed opener only ever sees addresses
    // that passed it.
    if (auto& opener = webPageOpener())
        return opener (address);
    return platform::openWebAddress (address);
}

void setDocumentOpener (DocumentOpener opener)
{
    documentOpener() = std::move (opener);
}

bool openDocument (const juce::File& file)
{
    // A missing file is refused before any opener sees it.
    if (! file.existsAsFile())
        return false;
    if (auto& opener = documentOpener())
        return opener (file);
    return platform::openFileWithDefaultApp (file);
}
