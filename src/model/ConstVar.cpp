#include "model/ConstVar.h"

#include "platform/DebugLogger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

const juce::String kProductName ("Korvalin II");
const juce::String kModelDesignation ("KTR-450");
const juce::String kAppVersion ("1.3.1");

const juce::String kDrumTreeType ("drumParams");
const juce::String kDrumStateKey ("drumState");
const juce::String kDrumPlayStyleExKey ("drumPlayStyleEx");

const juce::String moduleName ("moduleName");
const juce::Identifier PARAM_ID ("PARAM_ID");

const juce::String kKeyLicense ("License");
const juce::String kKeyLanguage ("Language");
const juce::String kKeyCurrentDir ("CurrentDir");
const juce::String kKeyFirmwareDir ("FirmwareDir");
const juce::String kKeyIrImportDir ("irImportDir");
const juce::String kKeyScImportDir ("scImportDir");
const juce::String kKeyWindowSize ("TAG_WindowSize");
const juce::String kKeyExportFilePath ("ExportFilePath");
const juce::String kKeyImportFilePath ("ImportFilePath");

const juce::String kLanguageChinese ("cn");
const juce::String kLanguageEnglish ("en");
const juce::String kLanguageJapanese ("ja");

const juce::String kModuleFX1 ("FX1"), kModuleFX2 ("FX2"), kModuleAMP ("AMP"), kModuleSND ("SND"),
                   kModuleRTN ("RTN"), kModuleNR ("NR"), kModuleCAB ("CAB"), kModuleEQ ("EQ"),
                   kModuleMOD ("MOD"), kModuleDLY ("DLY"), kModuleRVB ("RVB"), kModuleVOL ("VOL");

const juce::StringArray moduleNames { "FX1", "FX2", "AMP", "SND", "RTN", "NR",
                                      "CAB", "EQ", "MOD", "DLY", "RVB", "VOL" };
const juce::StringArray moduleKeys { "fx1", "fx2", "amp", "snd", "rtn", "nr",
                                     "cab", "eq", "mod", "dly", "rvb", "vol" };
const juce::Array<juce::Colour> moduleColours {
    juce::Colour (0xff2597d6), juce::Colour (0xffe62d29), juce::Colour (0xfff26f16),
    juce::Colour (0xffffffff), juce::Colour (0xffffffff), juce::Colour (0xff6e868c),
    juce::Colour (0xffd9c61b), juce::Colour (0xff13ce3a), juce::Colour (0xff5454ef),
    juce::Colour (0xff8d21f6), juce::Colour (0xff16d8c0), juce::Colour (0xffb32cb7) };
const juce::StringArray patchMenuItems { "Import", "Export", "Rename", "Edit Style",
                                         "Copy to", "Paste", "Delete" };

const juce::String kUpdateCacheKey ("data");
const juce::String kUpdateElementSoftware ("software"), kUpdateElementProduct ("product"),
                   kUpdateElementFirmware ("firmware"), kUpdateElementLatestFirmware ("latestFirmware");
const juce::String kUpdateAttrProductID ("productID"), kUpdateAttrSoftwareID ("softwareID"),
                   kUpdateAttrVersion ("version"), kUpdateAttrFileURL ("fileURL"),
                   kUpdateAttrPageURL ("pageURL"), kUpdateAttrDesc ("desc"), kUpdateAttrMd5 ("md5"),
                   kUpdateAttrDebug ("debug"), kUpdateAttrFirmwareVersions ("firmwareVersions");

const juce::Colour kWhite (0xffffffff);

namespace
{
bool isXmlSpace (char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

/** True when a processing instruction ("<?" to the next "?>") is followed, past spaces,
    comments and further instructions, by anything but "<" or the end. In an element's content
    the framework's reader passes over the instruction, finds text, goes back to the text's
    start and meets the instruction again: it never finishes. Looked for anywhere in the text,
    so that this does not hang on how the reader takes a damaged tag apart. */
bool hasTextAfterInstruction (const char* text, size_t size)
{
    const auto find = [&] (size_t from, const char* s)
    {
        const auto n = std::strlen (s);
        const auto* found = std::search (text + std::min (from, size), text + size, s, s + n);
        return found == text + size ? size : (size_t) (found - text);
    };
    // As the reader does, the search goes on after each instruction, so it stays linear.
    for (auto i = find (0, "<?"); i < size; i = find (i, "<?"))
    {
        i = find (i + 2, "?>");
        if (i == size)
            return false;
        for (i += 2; i < size;)
        {
            if (isXmlSpace (text[i]))
                ++i;
            else if (size - i >= 4 && std::memcmp (text + i, "<!--", 4) == 0)
                i = std::min (size, find (i + 4, "-->") + 3);
            else if (size - i >= 2 && std::memcmp (text + i, "<?", 2) == 0)
                i = std::min (size, find (i + 2, "?>") + 2);
            else
                break;
        }
        if (i < size && text[i] != '<')
            return true;
    }
    return false;
}

/** What the scan of an XML text found first. */
enum class XmlScan { fine, tooDeep, elementAfterText };

/** Scans an XML text without parsing it: comments, CDATA, processing instructions,
    declarations and quoted attribute values are passed over. Stops at the first of: nesting
    deeper than maxNesting; when asked, an element after non-space text in the same parent
    (the framework's single-line writer gives such an element a line break that it holds as
    a null pointer). */
XmlScan scanXmlText (const char* text, size_t size, int maxNesting, bool elementAfterTextIsFault)
{
    std::vector<bool> textInLevel;   // one per open element: non-space text seen in it
    size_t i = 0;
    const auto startsWith = [&] (const char* s) { const auto n = std::strlen (s); return i + n <= size && std::memcmp (text + i, s, n) == 0; };
    const auto skipPast = [&] (const char* s)
    {
        const auto n = std::strlen (s);
        const auto* found = std::search (text + i, text + size, s, s + n);
        i = found == text + size ? size : (size_t) (found - text) + n;
    };

    while (i < size)
    {
        if (text[i] != '<')
        {
            if (! textInLevel.empty() && ! isXmlSpace (text[i]))
                textInLevel.back() = true;
            ++i;
            continue;
        }
        if (startsWith ("<!--")) { i += 4; skipPast ("-->"); continue; }
        if (startsWith ("<?")) { i += 2; skipPast ("?>"); continue; }
        if (startsWith ("<![CDATA["))
        {
            i += 9;
            skipPast ("]]>");
            if (! textInLevel.empty())
                textInLevel.back() = true;
            continue;
        }

        const bool closing = startsWith ("</");
        const bool declaration = startsWith ("<!");
        char quote = 0, last = 0;
        int brackets = 0;   // a declaration's internal subset
        for (++i; i < size; ++i)
        {
            const char c = text[i];
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == '"' || c == '\'')
                quote = c;
            else if (declaration && c == '[')
                ++brackets;
            else if (declaration && c == ']')
                --brackets;
            else if (c == '>' && brackets <= 0)
                break;
            if (! isXmlSpace (c))
                last = c;
        }
        ++i;
        if (declaration)
            continue;
        if (closing)
        {
            if (! textInLevel.empty())
                textInLevel.pop_back();
            continue;
        }
        if (elementAfterTextIsFault && ! textInLevel.empty() && textInLevel.back())
            return XmlScan::elementAfterText;
        if (last != '/')
        {
            textInLevel.push_back (false);
            if ((int) textInLevel.size() > maxNesting)
                return XmlScan::tooDeep;
        }
    }
    return XmlScan::fine;
}

/** The settings file and the XML values kept in it: the framework reads each value back
    through its single-line writer. */
const XmlTextBounds settingsXmlBounds { kMaxSettingsNesting, true };

/** Renames a settings file that the framework's reader must not meet aside, beside itself
    with the suffix ".damaged", so that the editor starts with the defaults. */
void setAsideDamagedSettingsFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return;
    juce::String fault;
    juce::MemoryBlock bytes;
    if (file.getSize() > kMaxSettingsBytes)
        fault = "is larger than 1 MiB";
    else if (file.loadFileAsData (bytes))
        fault = findXmlTextFault (static_cast<const char*> (bytes.getData()), bytes.getSize(), settingsXmlBounds);
    if (fault.isEmpty())
        return;

    const auto aside = file.getSiblingFile (file.getFileName() + ".damaged");
    juce::String outcome = "could not be moved";
    if (file.moveFileTo (aside))
        outcome = "renamed to " + aside.getFullPathName();
    else if (file.deleteFile())
        outcome = "removed";
    DebugLogger::getInstance().info ("Settings file " + file.getFullPathName() + " " + fault + "; " + outcome
                                     + ", starting with the default settings");
}

/** The process's one settings object and the lock that keeps other processes off its file
    while it loads or saves. */
struct SharedSettings
{
    SharedSettings (juce::PropertiesFile::Options options, const juce::File& f)
        : file (f), processLock (options.applicationName + "." + juce::String::toHexString (f.getFullPathName().hashCode64()))
    {
        {
            const juce::InterProcessLock::ScopedLockType lock (processLock);
            setAsideDamagedSettingsFile (file);
        }
        options.processLock = &processLock;
        properties.setStorageParameters (options);
        // Opened once, here. The framework's writer parses every value as XML at each save.
        if (auto* settings = properties.getUserSettings())
        {
            const auto keys = settings->getAllProperties().getAllKeys();
            for (auto& key : keys)
                dropSettingsValueBeyondBounds (*settings, key);
        }
    }

    const juce::File file;
    juce::InterProcessLock processLock;
    juce::ApplicationProperties properties;
};

std::mutex sharedSettingsMutex;
std::shared_ptr<SharedSettings> sharedSettings;

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = kProductName + juce::String (ConstVar::getInstance()->getProductNumber());
    options.filenameSuffix = "settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Preferences";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

void releaseSharedSettings()
{
    const std::lock_guard<std::mutex> lock (sharedSettingsMutex);
    sharedSettings.reset();
}
} // namespace

ConstVar* ConstVar::instance = nullptr;

ConstVar::ConstVar()
    : styleNames ({ "-", "Metal", "World", "Indie", "Country", "Rock", "Funk", "Pop",
                    "Blues", "Jazz", "Bass", "Acoustic", "", "", "", "", "", "", "", "" })
{
}

ConstVar::~ConstVar()
{
    releaseSharedSettings();
    if (instance == this)
        instance = nullptr;
}

ConstVar* ConstVar::getInstance()
{
    if (instance == nullptr)
        instance = new ConstVar();
    return instance;
}

float usableUiScale (double stored)
{
    if (! std::isfinite (stored) || stored < 0.3)
        return 1.0f;
    // The window is 1200 x 670 times the scale, between 960 x 536 and 2400 x 1340.
    return (float) juce::jlimit ((double) kMinUiScale, (double) kMaxUiScale, stored);
}

float ConstVar::getUiScale()
{
    auto props = openSettingsFile();
    double stored = 0.0;
    if (auto* settings = props->getUserSettings())
        stored = settings->getDoubleValue (kKeyWindowSize, 0.0);
    uiScale = usableUiScale (stored);
    return uiScale;
}

void ConstVar::setUiScale (float scale)
{
    uiScale = usableUiScale (scale);
    auto props = openSettingsFile();
    if (auto* settings = props->getUserSettings())
    {
        settings->setValue (kKeyWindowSize, (double) scale);
        settings->saveIfNeeded();
    }
}

std::shared_ptr<juce::ApplicationProperties> openSettingsFile()
{
    const auto options = settingsOptions();
    const auto file = options.getDefaultFile();
    std::shared_ptr<SharedSettings> shared;
    {
        const std::lock_guard<std::mutex> lock (sharedSettingsMutex);
        // A new object only when the file itself moves (another user folder).
        if (sharedSettings == nullptr || sharedSettings->file != file)
            sharedSettings = std::make_shared<SharedSettings> (options, file);
        shared = sharedSettings;
    }
    // Letting go of a handle saves what is pending, as deleting a settings object would.
    return { &shared->properties, [shared] (juce::ApplicationProperties* p)
             {
                 if (auto* settings = p->getUserSettings())
                     settings->saveIfNeeded();
             } };
}

juce::String findXmlTextFault (const char* text, size_t size, const XmlTextBounds& bounds)
{
    if (! juce::CharPointer_UTF8::isValidString (text, (int) std::min (size, (size_t) std::numeric_limits<int>::max())))
        return "is not valid UTF-8";
    if (hasTextAfterInstruction (text, size))
        return "has text after a processing instruction";
    switch (scanXmlText (text, size, bounds.maxNesting, bounds.readBackOnOneLine))
    {
        case XmlScan::tooDeep:              return "is nested deeper than " + juce::String (bounds.maxNesting) + " levels";
        case XmlScan::elementAfterText:     return "has an element after text inside an element";
        case XmlScan::fine:                 break;
    }
    return {};
}

std::unique_ptr<juce::XmlElement> parseCheckedXmlFile (const juce::File& file, juce::String* fault)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};
    const auto found = findXmlTextFault (static_cast<const char*> (bytes.getData()), bytes.getSize(), {});
    if (fault != nullptr)
        *fault = found;
    if (found.isNotEmpty())
        return {};
    return juce::parseXML (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));
}

juce::String findSettingsTextFault (const juce::String& xmlText)
{
    const auto size = xmlText.getNumBytesAsUTF8();
    if ((juce::int64) size > kMaxSettingsBytes)
        return "is larger than 1 MiB";
    return findXmlTextFault (xmlText.toRawUTF8(), size, settingsXmlBounds);
}

bool dropSettingsValueBeyondBounds (juce::PropertiesFile& settings, const juce::String& key)
{
    const auto fault = findSettingsTextFault (settings.getValue (key));
    if (fault.isEmpty())
        return false;
    settings.removeValue (key);
    DebugLogger::getInstance().info ("Settings value \"" + key + "\" " + fault + "; removed");
    return true;
}

juce::String readStoredPath (juce::PropertiesFile& settings, const juce::String& key)
{
    const auto path = settings.getValue (key);
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).exists())
        return {};
    return path;
}

int getNumPresets()
{
    return 198;
}

juce::String formatPatchLabel (int index)
{
    juce::String label;
    if (index < 27)
        label << "0";
    label << juce::String (index / 3 + 1) << "-";
    switch (index % 3)
    {
        case 0: label << "A"; break;
        case 1: label << "B"; break;
        default: label << "C"; break;
    }
    return label;
}

juce::String moduleNameForId (int id)
{
    if (id < 0 || id >= moduleNames.size())
        return {};
    return moduleNames[id];
}

int indexOfModuleName (const juce::String& name)
{
    return moduleNames.indexOf (name, false);
}

int moduleIdForName (const juce::String& name)
{
    return juce::jmax (0, indexOfModuleName (name));
}
