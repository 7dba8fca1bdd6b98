#include "model/ConstVar.h"

#include <mutex>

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
/** The process's one settings object and the lock that keeps other processes off its file
    while it loads or saves. */
struct SharedSettings
{
    SharedSettings (juce::PropertiesFile::Options options, const juce::File& f)
        : file (f), processLock (options.applicationName + "." + juce::String::toHexString (f.getFullPathName().hashCode64()))
    {
        options.processLock = &processLock;
        properties.setStorageParameters (options);
        properties.getUserSettings();   // opened once, here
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

float ConstVar::getUiScale()
{
    auto props = openSettingsFile();
    double stored = 0.0;
    if (auto* settings = props->getUserSettings())
        stored = settings->getDoubleValue (kKeyWindowSize, 0.0);
    uiScale = (float) stored;
    if ((double) uiScale < 0.3)
        uiScale = 1.0f;
    return uiScale;
}

void ConstVar::setUiScale (float scale)
{
    uiScale = scale < 0.3f ? 1.0f : scale;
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
