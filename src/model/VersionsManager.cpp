/*
 * Keeps the update service's list of application versions, each with products, their firmware
 * releases and a latest firmware, and moves it to and from the settings file as XML. Every add
 * takes ownership and replaces an earlier entry with the same key, so loading the same stored form
 * twice leaves one copy of each. loadFromSettings parses the stored text through addFromXml and
 * falls back to one default entry, and saveToSettings writes createXml back.
 */
#include "model/VersionsManager.h"

#include "model/ConstVar.h"
#include "model/VersionText.h"

const juce::String kDefaultDownloadPage ("https://www.example.com/download");

void ProductInfo::addFirmware (FirmwareInfo* info)
{
    // Searches from the end and removes only the first match found there, which deletes the old
    // object. The new entry is appended, so a replaced release moves to the end.
    for (int i = firmware.size(); --i >= 0;)
        if (firmware[i]->productId == info->productId && firmware[i]->version == info->version)
        {
            firmware.remove (i);
            break;
        }
    firmware.add (info);
}

SoftwareInfo::SoftwareInfo() : latestFirmware (std::make_unique<FirmwareInfo>())
{
    // A fresh entry already holds one product with the default ids, and a stored product with the
    // same ids replaces it in addProduct.
    products.add (new ProductInfo());
}

void SoftwareInfo::addProduct (ProductInfo* product)
{
    for (int i = products.size(); --i >= 0;)
        if (products[i]->productId == product->productId && products[i]->softwareId == product->softwareId)
        {
            products.remove (i);
            break;
        }
    products.add (product);
}

JUCE_IMPLEMENT_SINGLETON (VersionsManager)

VersionsManager::~VersionsManager()
{
    clearSingletonInstance();
}

void VersionsManager::addDefaultIfEmpty()
{
    if (softwareList.isEmpty())
        softwareList.add (new SoftwareInfo());
}

void VersionsManager::addSoftware (SoftwareInfo* info)
{
    for (int i = softwareList.size(); --i >= 0;)
        if (softwareList[i]->version == info->version)
        {
            softwareList.remove (i);
            break;
        }
    softwareList.add (info);
}

FirmwareInfo* VersionsManager::getLatestFirmware() const
{
    for (auto* info : softwareList)
        if (info->productId == 9)
            return info->latestFirmware.get();
    return nullptr;
}

SoftwareInfo* VersionsManager::getNewestSoftware() const
{
    SoftwareInfo* newest = nullptr;
    // Starting from the running version means only strictly newer entries count. A version without
    // exactly three parts maps to 0 and is never chosen, and of two equal versions the first is
    // kept.
    int best = versionToInt (kAppVersion);
    for (auto* info : softwareList)
    {
        const int value = versionToInt (info->version);
        if (info->debug == 0 && value > best)
        {
            best = value;
            newest = info;
        }
    }
    return newest;
}

juce::String VersionsManager::getLatestVersion() const
{
    if (auto* newest = getNewestSoftware())
        return newest->version;
    return kAppVersion;
}

// Stored form --------------------------------------------------------------------------------

static void writeFirmware (juce::XmlElement& element, const FirmwareInfo& info)
{
    element.setAttribute (kUpdateAttrProductID, info.productId);
    element.setAttribute (kUpdateAttrVersion, info.version);
    // sitePage is stored under kUpdateAttrFileURL, downloadUrl under kUpdateAttrPageURL and
    // softwareId under kUpdateAttrDesc. readFirmware reads each field from the same attribute, so
    // a written entry reads back unchanged.
    element.setAttribute (kUpdateAttrFileURL, info.sitePage);
    element.setAttribute (kUpdateAttrPageURL, info.downloadUrl);
    element.setAttribute (kUpdateAttrDesc, info.softwareId);
    element.setAttribute (kUpdateAttrMd5, info.md5);
    element.setAttribute (kUpdateAttrDebug, info.debug);
}

static void readFirmware (const juce::XmlElement& element, FirmwareInfo& info)
{
    info.productId = element.getIntAttribute (kUpdateAttrProductID, 0);
    info.version = element.getStringAttribute (kUpdateAttrVersion);
    info.sitePage = element.getStringAttribute (kUpdateAttrFileURL);
    info.downloadUrl = element.getStringAttribute (kUpdateAttrPageURL);
    info.softwareId = element.getStringAttribute (kUpdateAttrDesc);
    info.md5 = element.getStringAttribute (kUpdateAttrMd5);
    info.debug = element.getIntAttribute (kUpdateAttrDebug, 0);
}

std::unique_ptr<juce::XmlElement> VersionsManager::createXml() const
{
    auto root = std::make_unique<juce::XmlElement> (kModelDesignation);
    for (auto* info : softwareList)
    {
        auto* software = root->createNewChildElement (kUpdateElementSoftware);
        software->setAttribute (kUpdateAttrProductID, info->productId);
        software->setAttribute (kUpdateAttrVersion, info->version);
        software->setAttribute (kUpdateAttrFileURL, info->sitePage);
        software->setAttribute (kUpdateAttrPageURL, info->downloadUrl);
        software->setAttribute (kUpdateAttrDesc, info->description);
        software->setAttribute (kUpdateAttrMd5, info->md5);
        software->setAttribute (kUpdateAttrDebug, info->debug);
        // An empty list is stored as an empty attribute, which splitAtChar reads back as no
        // versions rather than the two defaults.
        software->setAttribute (kUpdateAttrFirmwareVersions, info->firmwareVersions.joinIntoString (","));

        for (auto* product : info->products)
        {
            auto* productElement = software->createNewChildElement (kUpdateElementProduct);
            productElement->setAttribute (kUpdateAttrProductID, product->productId);
            productElement->setAttribute (kUpdateAttrSoftwareID, product->softwareId);
            for (auto* firmware : product->firmware)
                writeFirmware (*productElement->createNewChildElement (kUpdateElementFirmware), *firmware);
        }
        // latestFirmware is never null here: the constructor creates it and addFromXml only
        // replaces it with a new object.
        writeFirmware (*software->createNewChildElement (kUpdateElementLatestFirmware), *info->latestFirmware);
    }
    return root;
}

bool VersionsManager::addFromXml (const juce::XmlElement& root)
{
    // Only a childless root is refused. A root whose children are not software elements returns
    // true and adds nothing, and then loadFromSettings adds no default entry.
    if (root.getNumChildElements() == 0)
        return false;

    for (auto* element : root.getChildWithTagNameIterator (kUpdateElementSoftware))
    {
        auto info = std::make_unique<SoftwareInfo>();
        info->productId = element->getIntAttribute (kUpdateAttrProductID, 0);
        info->version = element->getStringAttribute (kUpdateAttrVersion);
        info->sitePage = element->getStringAttribute (kUpdateAttrFileURL);
        info->downloadUrl = element->getStringAttribute (kUpdateAttrPageURL);
        info->description = element->getStringAttribute (kUpdateAttrDesc);
        info->md5 = element->getStringAttribute (kUpdateAttrMd5);
        info->debug = element->getIntAttribute (kUpdateAttrDebug, 0);
        info->firmwareVersions = splitAtChar (element->getStringAttribute (kUpdateAttrFirmwareVersions), ',');

        for (auto* child : element->getChildIterator())
        {
            if (child->hasTagName (kUpdateElementProduct))
            {
                auto product = std::make_unique<ProductInfo>();
                product->productId = child->getIntAttribute (kUpdateAttrProductID, 0);
                product->softwareId = child->getIntAttribute (kUpdateAttrSoftwareID, 0);
                // Every child of a product is read as a firmware release, whatever its tag.
                for (auto* firmwareElement : child->getChildIterator())
                {
                    auto firmware = std::make_unique<FirmwareInfo>();
                    readFirmware (*firmwareElement, *firmware);
                    product->addFirmware (firmware.release());
                }
                info->addProduct (product.release());
            }
            else if (child->hasTagName (kUpdateElementLatestFirmware))
            {
                auto firmware = std::make_unique<FirmwareInfo>();
                readFirmware (*child, *firmware);
                // Without this element the entry keeps the default latest firmware from its
                // constructor.
                info->latestFirmware = std::move (firmware);
            }
        }
        addSoftware (info.release());
    }
    return true;
}

void VersionsManager::loadFromSettings()
{
    auto props = openSettingsFile();
    juce::String text;
    if (auto* settings = props->getUserSettings())
    {
        dropSettingsValueBeyondBounds (*settings, kUpdateCacheKey);
        text = settings->getValue (kUpdateCacheKey);
    }

    // When the settings object or key is absent the text is empty, which parses to null and also
    // leads to the default entry. addDefaultIfEmpty adds it only when the list is still empty.
    const auto document = juce::parseXML (text);
    if (document == nullptr || ! addFromXml (*document))
        addDefaultIfEmpty();
}

void VersionsManager::saveToSettings() const
{
    auto props = openSettingsFile();
    if (auto* settings = props->getUserSettings())
    {
        const auto xml = createXml();
        // setValue with an XmlElement stores its text form, and saveIfNeeded writes the file only
        // when a value changed.
        settings->setValue (kUpdateCacheKey, xml.get());
        settings->saveIfNeeded();
    }
}
