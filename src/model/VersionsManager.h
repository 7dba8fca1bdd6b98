#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <memory>

/** The download page used when the update service names none. */
extern const juce::String kDefaultDownloadPage;   // "https://www.example.com/download"

/** One firmware release. */
struct FirmwareInfo
{
    int productId = 9;
    juce::String version { "1.3.1" };
    juce::String sitePage { kDefaultDownloadPage };
    juce::String downloadUrl { kDefaultDownloadPage };
    juce::String softwareId;
    juce::String md5;
    int debug = 1;
};

/** One product line with its firmware releases. */
struct ProductInfo
{
    int productId = 9;
    int softwareId = 9;
    juce::OwnedArray<FirmwareInfo> firmware;

    /** Takes ownership; an entry of the same product id and version text is replaced. */
    void addFirmware (FirmwareInfo* info);
};

/** One application version as the update service describes it. */
struct SoftwareInfo
{
    SoftwareInfo();

    int productId = 9;
    juce::String version { "1.3.1" };
    juce::String sitePage { kDefaultDownloadPage };
    juce::String downloadUrl { kDefaultDownloadPage };
    juce::String description;
    juce::String md5;
    int debug = 1;
    juce::StringArray firmwareVersions { "1.1.1", "1.2.0" };
    juce::OwnedArray<ProductInfo> products;
    std::unique_ptr<FirmwareInfo> latestFirmware;   // never null

    /** Takes ownership; a product of the same product id and software id is replaced. */
    void addProduct (ProductInfo* product);
};

/** What the update service last said about the application and the unit's firmware,
    kept in the settings file under "data". */
class VersionsManager : private juce::DeletedAtShutdown
{
public:
    ~VersionsManager() override;

    JUCE_DECLARE_SINGLETON (VersionsManager, false)

    /** Adds the entries stored in the settings file; the default entry when none is stored. */
    void loadFromSettings();
    /** Stores the whole list under "data" and saves the settings file. */
    void saveToSettings() const;
    /** Adds one default entry when the list is empty. */
    void addDefaultIfEmpty();
    /** Takes ownership; an entry of the same version text is replaced. */
    void addSoftware (SoftwareInfo* info);

    /** The latest firmware of the first entry for product 9; null when there is none. */
    FirmwareInfo* getLatestFirmware() const;
    /** The release entry (debug 0) with the highest version above the running one; null when none. */
    SoftwareInfo* getNewestSoftware() const;
    /** The newest release's version text, else the running version. */
    juce::String getLatestVersion() const;

    const juce::OwnedArray<SoftwareInfo>& getSoftwareList() const { return softwareList; }

    /** The list in its stored form: root "KTR-450" with one "software" element per entry. */
    std::unique_ptr<juce::XmlElement> createXml() const;
    /** Adds the entries of a stored form; false when it holds no entries. */
    bool addFromXml (const juce::XmlElement& root);

private:
    VersionsManager() = default;

    juce::OwnedArray<SoftwareInfo> softwareList;

    JUCE_DECLARE_NON_COPYABLE (VersionsManager)
};
