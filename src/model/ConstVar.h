#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <limits>
#include <memory>

// Shared constants ------------------------------------------------------------------------

extern const juce::String kProductName;        // "Korvalin II"
extern const juce::String kModelDesignation;   // "KTR-450"
extern const juce::String kAppVersion;         // "1.3.1"

extern const juce::String kDrumTreeType;       // "drumParams"
extern const juce::String kDrumStateKey;       // "drumState"
extern const juce::String kDrumPlayStyleExKey; // "drumPlayStyleEx"

extern const juce::String moduleName;          // component property with a control's module name
extern const juce::Identifier PARAM_ID;        // component property with a control's parameter ID

extern const juce::String kKeyLicense;
extern const juce::String kKeyLanguage;
extern const juce::String kKeyCurrentDir;
extern const juce::String kKeyFirmwareDir;
extern const juce::String kKeyIrImportDir;
extern const juce::String kKeyScImportDir;
extern const juce::String kKeyWindowSize;      // "TAG_WindowSize"
extern const juce::String kKeyExportFilePath;
extern const juce::String kKeyImportFilePath;

extern const juce::String kLanguageChinese;    // "cn"
extern const juce::String kLanguageEnglish;    // "en"
extern const juce::String kLanguageJapanese;   // "ja"

extern const juce::String kModuleFX1, kModuleFX2, kModuleAMP, kModuleSND, kModuleRTN, kModuleNR,
                          kModuleCAB, kModuleEQ, kModuleMOD, kModuleDLY, kModuleRVB, kModuleVOL;

/** The twelve module names in ModuleId order, "FX1" at 0 to "VOL" at 11. */
extern const juce::StringArray moduleNames;
/** The lower-case module keys in ModuleId order. */
extern const juce::StringArray moduleKeys;
/** The module colours in ModuleId order. */
extern const juce::Array<juce::Colour> moduleColours;
/** The patch list's context menu items, numbered 1 to 7 in this order. */
extern const juce::StringArray patchMenuItems;

extern const juce::String kUpdateCacheKey;     // "data"
extern const juce::String kUpdateElementSoftware, kUpdateElementProduct, kUpdateElementFirmware,
                          kUpdateElementLatestFirmware;
extern const juce::String kUpdateAttrProductID, kUpdateAttrSoftwareID, kUpdateAttrVersion,
                          kUpdateAttrFileURL, kUpdateAttrPageURL, kUpdateAttrDesc, kUpdateAttrMd5,
                          kUpdateAttrDebug, kUpdateAttrFirmwareVersions;

extern const juce::Colour kWhite;

enum ModuleId
{
    MODULE_FX1 = 0, MODULE_FX2, MODULE_AMP, MODULE_SND, MODULE_RTN, MODULE_NR,
    MODULE_CAB, MODULE_EQ, MODULE_MOD, MODULE_DLY, MODULE_RVB, MODULE_VOL,
    MODULE_COUNT
};

// ConstVar --------------------------------------------------------------------------------

/** Shared values of the running editor: device type, record order, style names and the
    interface scale, plus the unit's fixed numbers. */
class ConstVar : private juce::DeletedAtShutdown
{
public:
    ~ConstVar() override;

    /** The singleton, created on first use. */
    static ConstVar* getInstance();

    /** Reads the interface scale anew from the settings file (see usableUiScale). */
    float getUiScale();
    /** Stores a new interface scale as given; the one in force is usableUiScale of it. */
    void setUiScale (float scale);

    int getClonesPerGroup() const   { return 5; }
    int getUserIrCount() const      { return 15; }
    int getProductNumber() const    { return 9; }
    int getCloneCount() const       { return 10; }
    int getCloneCodeBase() const    { return 0x0F000000; }
    int getFirstUserIrIndex() const { return 61; }
    int getUserIrCodeBase() const   { return 0x0A100000; }

    std::atomic<int> deviceType { 9 };
    juce::uint8 recordOrder = 0;
    juce::StringArray styleNames;
    float uiScale = 1.0f;

private:
    ConstVar();
    static ConstVar* instance;
};

/** The interface scale the window's size limits allow: 0.8 (960 x 536) to 2.0 (2400 x 1340). */
constexpr float kMinUiScale = 0.8f;
constexpr float kMaxUiScale = 2.0f;

/** The scale a stored value gives: 1.0 when it is not finite, absent (0) or below 0.3, else
    the value held between kMinUiScale and kMaxUiScale. */
float usableUiScale (double stored);

// XML texts --------------------------------------------------------------------------------

/** What findXmlTextFault holds an XML text to, besides what it always checks. */
struct XmlTextBounds
{
    /** Elements nested deeper than this are a fault: the framework's reader recurses once per level. */
    int maxNesting = std::numeric_limits<int>::max();
    /** The text is read back through the framework's single-line writer, which fails on an
        element that follows text in the same parent: such an element is a fault. */
    bool readBackOnOneLine = false;
};

/** Why the framework's XML reader must not be given this text, or empty when it may: bytes
    that are not valid UTF-8 (the reader steps over the end of the text), text after a
    processing instruction (inside an element the reader never finishes), and what the bounds
    name. Told without parsing; the text ends at size or at its first null byte. */
juce::String findXmlTextFault (const char* text, size_t size, const XmlTextBounds& bounds);

/** Reads an XML file after findXmlTextFault (no bounds) finds nothing in its bytes; null when
    the file cannot be read, the check finds a fault (given in fault) or the framework's
    reader fails. */
std::unique_ptr<juce::XmlElement> parseCheckedXmlFile (const juce::File& file, juce::String* fault = nullptr);

// Settings file and patch locations --------------------------------------------------------

/** The application settings file: one object for the whole process, shared by every caller
    and thread, guarded against other processes by its inter-process lock. Releasing the
    handle saves pending changes. Before its first reading a file beyond the settings bounds
    is renamed aside with the suffix ".damaged", and after it values beyond them are dropped;
    both are logged. */
std::shared_ptr<juce::ApplicationProperties> openSettingsFile();

/** A settings file, or an XML text kept in it, larger than this is damaged. */
constexpr juce::int64 kMaxSettingsBytes = 1024 * 1024;
/** A settings file, or an XML text kept in it, nested deeper than this is damaged: the
    framework's XML reader recurses once per level. */
constexpr int kMaxSettingsNesting = 16;

/** Why a settings file's text, or an XML text kept in it, is damaged (larger than
    kMaxSettingsBytes, or a fault findXmlTextFault finds under the settings bounds), told
    without parsing it; empty when it is not. */
juce::String findSettingsTextFault (const juce::String& xmlText);

/** Removes the key's value, with a log line, when findSettingsTextFault finds it damaged
    (the framework's writer parses every value as XML); true when it was removed. */
bool dropSettingsValueBeyondBounds (juce::PropertiesFile& settings, const juce::String& key);

/** Reads a stored path; an empty value or one naming nothing that exists reads as empty. */
juce::String readStoredPath (juce::PropertiesFile& settings, const juce::String& key);

/** The number of patch locations on the unit: 198. */
int getNumPresets();

/** The label of a patch location: "01-A" for 0 up to "66-C" for 197. */
juce::String formatPatchLabel (int index);

/** The module name of a ModuleId, empty outside 0 to 11. */
juce::String moduleNameForId (int id);

/** The ModuleId of a module name compared letter for letter, -1 when absent. */
int indexOfModuleName (const juce::String& name);

/** The ModuleId of one of the twelve module names compared letter for letter; 0 for any
    other text. */
int moduleIdForName (const juce::String& name);
