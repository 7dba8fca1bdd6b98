#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Web pages and documents the editor opens outside itself, through one seam so that tests and
// headless runs see the request instead of a browser.

/** Settings keys and defaults of the web pages the menus and the About page open. */
extern const juce::String kKeyManualPage;     // "ManualPage"
extern const juce::String kKeyFeedbackPage;   // "FeedbackPage"
extern const juce::String kKeyBrandPage;      // "BrandPage"
extern const juce::String kDefaultManualPage;
extern const juce::String kDefaultFeedbackPage;
extern const juce::String kDefaultBrandPage;

/** The address stored under the key in the settings file, or the default when none is. */
juce::String readWebPageSetting (const juce::String& key, const juce::String& fallback);

/** Opens web pages instead of the default browser (tests); true when opened. */
using WebPageOpener = std::function<bool (const juce::String&)>;
/** Installs an opener for every following page; an empty one uses the browser again. */
void setWebPageOpener (WebPageOpener opener);
/** Opens a web address that passes the safe-address check; false when it was refused or
    could not be opened. */
bool openWebPage (const juce::String& address);

/** Opens files with their associated application instead of the system (tests). */
using DocumentOpener = std::function<bool (const juce::File&)>;
/** Installs an opener for every following document; an empty one uses the system again. */
void setDocumentOpener (DocumentOpener opener);
/** Opens an existing file with the application the system associates with it; false for a
    missing file or when nothing could be started. */
bool openDocument (const juce::File& file);
