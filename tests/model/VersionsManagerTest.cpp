/*
 * Tests the singleton that holds the list of software releases. It covers loading the list from
 * the user settings, storing it back as XML, picking the newest release and the latest firmware,
 * and merging entries that match. Each test builds a new instance through freshManager and deletes
 * it at the end. Most run under ScopedTempHome, so settings written by one test do not reach
 * another.
 */
#include "model/VersionsManager.h"
#include "harness/Harness.h"
#include "model/ConstVar.h"

#include <gtest/gtest.h>

using testing_support::ScopedTempHome;

namespace
{
// Writes the text under the update cache key and saves it, so a later loadFromSettings reads it as
// stored data.
void storeData (const juce::String& text)
{
    auto props = openSettingsFile();
    props->getUserSettings()->setValue (kUpdateCacheKey, text);
    props->getUserSettings()->saveIfNeeded();
}

// Deletes any earlier instance first, so the list holds only what the test then adds or loads.
VersionsManager& freshManager()
{
    VersionsManager::deleteInstance();
    return *VersionsManager::getInstance();
}

SoftwareInfo* entry (const juce::String& version, int debug)
{
    auto* info = new SoftwareInfo();
    info->version = version;
    info->debug = debug;
    return info;
}
} // namespace

TEST (VersionsManager, NothingStoredGivesTheDefaultEntry)
{
    // nullptr leaves the key unset. The others are an empty value, text that is not XML, and a
    // root with no children. Each must fall back to the same single default entry.
    const char* stored[] = { nullptr, "", "not xml <", "<KTR-450/>" };
    for (auto* text : stored)
    {
        SCOPED_TRACE (text == nullptr ? "absent" : text);
        ScopedTempHome home;
        if (text != nullptr)
            storeData (text);
        auto& manager = freshManager();
        manager.loadFromSettings();

        ASSERT_EQ (manager.getSoftwareList().size(), 1);
        const auto& info = *manager.getSoftwareList()[0];
        EXPECT_EQ (info.version, "1.3.1");
        EXPECT_EQ (info.debug, 1);
        EXPECT_EQ (info.productId, 9);
        EXPECT_EQ (info.firmwareVersions, juce::StringArray ({ "1.1.1", "1.2.0" }));
        ASSERT_EQ (info.products.size(), 1);
        EXPECT_EQ (info.products[0]->softwareId, 9);
        // The default entry supplies the latest firmware, but with debug set and a version equal
        // to "1.3.1" it is not offered as newer.
        ASSERT_NE (manager.getLatestFirmware(), nullptr);
        EXPECT_EQ (manager.getLatestFirmware()->version, "1.3.1");
        EXPECT_EQ (manager.getNewestSoftware(), nullptr);
        EXPECT_EQ (manager.getLatestVersion(), "1.3.1");
    }
    VersionsManager::deleteInstance();
}

// Everything stored comes back as it was, attribute names as other installs store them.
TEST (VersionsManager, AStoredAnswerBeyondTheBoundsIsDroppedUnparsed)
{
    ScopedTempHome home;
    // Built in one allocation: appending 100,000 times grows the string one piece at a time.
    const auto deep = juce::String::repeatedString ("<KTR-450>", 100000);
    // Held, so that no save meets the value before the load.
    auto props = openSettingsFile();
    props->getUserSettings()->setValue (kUpdateCacheKey, deep);
    auto& manager = freshManager();
    manager.loadFromSettings();
    ASSERT_EQ (manager.getSoftwareList().size(), 1);
    EXPECT_EQ (manager.getSoftwareList()[0]->version, "1.3.1");
    EXPECT_EQ (manager.getSoftwareList()[0]->debug, 1);

    // Loading removes the key it refused, and saving the settings afterwards still succeeds.
    EXPECT_FALSE (props->getUserSettings()->containsKey (kUpdateCacheKey));
    EXPECT_TRUE (props->getUserSettings()->saveIfNeeded());
    VersionsManager::deleteInstance();
}

TEST (VersionsManager, StoredFormRoundTrip)
{
    ScopedTempHome home;
    auto& manager = freshManager();
    auto* info = entry ("1.4.0", 0);
    info->productId = 9;
    info->sitePage = "https://www.example.com/page";
    info->downloadUrl = "https://www.example.com/file";
    info->description = "Release & notes";
    info->md5 = "abc";
    // The empty middle version checks that empty items survive the comma-joined stored form.
    info->firmwareVersions = { "1.2.0", "", "1.3.0" };
    auto* product = new ProductInfo();
    product->softwareId = 5;
    auto* firmware = new FirmwareInfo();
    firmware->version = "1.3.0";
    firmware->softwareId = "7";
    firmware->debug = 0;
    product->addFirmware (firmware);
    info->addProduct (product);
    info->latestFirmware->version = "1.3.0";
    info->latestFirmware->sitePage = "https://www.example.com/fw";
    manager.addSoftware (info);
    manager.addSoftware (entry ("1.2.0", 1));
    // A cleared list must store as an empty attribute and load back as no items, not as one empty
    // string.
    manager.getSoftwareList()[1]->firmwareVersions.clear();
    manager.saveToSettings();

    auto props = openSettingsFile();
    // Read straight from the settings under "data", so the checks see the stored XML rather than
    // what the loader rebuilds.
    const auto xml = juce::parseXML (props->getUserSettings()->getValue ("data"));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("KTR-450"));
    const auto* software = xml->getChildElement (0);
    ASSERT_NE (software, nullptr);
    // The attribute names are checked as stored: sitePage goes to "fileURL" and downloadUrl to
    // "pageURL".
    EXPECT_EQ (software->getStringAttribute ("fileURL"), "https://www.example.com/page");
    EXPECT_EQ (software->getStringAttribute ("pageURL"), "https://www.example.com/file");
    EXPECT_EQ (software->getStringAttribute ("firmwareVersions"), "1.2.0,,1.3.0");
    // Children come in order: the two products (the added one second), then latestFirmware.
    EXPECT_EQ (software->getChildElement (0)->getTagName(), "product");
    EXPECT_EQ (software->getChildElement (1)->getTagName(), "product");
    // A firmware's softwareId is stored in its "desc" attribute.
    EXPECT_EQ (software->getChildElement (1)->getChildElement (0)->getStringAttribute ("desc"), "7");
    EXPECT_EQ (software->getChildElement (2)->getTagName(), "latestFirmware");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("firmwareVersions"), "");

    auto& reloaded = freshManager();
    reloaded.loadFromSettings();
    ASSERT_EQ (reloaded.getSoftwareList().size(), 2);
    const auto& back = *reloaded.getSoftwareList()[0];
    EXPECT_EQ (back.version, "1.4.0");
    EXPECT_EQ (back.sitePage, "https://www.example.com/page");
    EXPECT_EQ (back.downloadUrl, "https://www.example.com/file");
    EXPECT_EQ (back.description, "Release & notes");
    EXPECT_EQ (back.md5, "abc");
    EXPECT_EQ (back.debug, 0);
    EXPECT_EQ (back.firmwareVersions, juce::StringArray ({ "1.2.0", "", "1.3.0" }));
    ASSERT_EQ (back.products.size(), 2);
    EXPECT_EQ (back.products[1]->softwareId, 5);
    ASSERT_EQ (back.products[1]->firmware.size(), 1);
    EXPECT_EQ (back.products[1]->firmware[0]->softwareId, "7");
    EXPECT_EQ (back.products[1]->firmware[0]->debug, 0);
    EXPECT_EQ (back.latestFirmware->sitePage, "https://www.example.com/fw");
    EXPECT_TRUE (reloaded.getSoftwareList()[1]->firmwareVersions.isEmpty());
    VersionsManager::deleteInstance();
}

// Sparse stored elements: missing attributes, foreign tags, entries already in the list.
TEST (VersionsManager, LoadingSparseElements)
{
    ScopedTempHome home;
    // Stored: a foreign "other" tag that must be skipped, an empty software element, and one
    // software element with productID "9x". That element's product holds a "note" tag and a
    // firmware tag, and it has two latestFirmware children.
    storeData (R"(<KTR-450><other version="9.9.9"/><software/>)"
               R"(<software productID="9x" version="1.3.2" debug="1">)"
               R"(<product productID="9" softwareID="3"><note version="1.0.5"/><firmware version="1.0.6"/></product>)"
               R"(<latestFirmware version="1.0.1"/><latestFirmware version="1.0.2"/></software></KTR-450>)");
    auto& manager = freshManager();
    // Entries added before the load; the 1.3.2 one shares its version text with a stored entry.
    manager.addSoftware (entry ("1.1.0", 1));
    manager.getSoftwareList()[0]->productId = 5;
    manager.addSoftware (entry ("1.3.2", 0));
    manager.loadFromSettings();

    auto& list = manager.getSoftwareList();
    ASSERT_EQ (list.size(), 3);
    EXPECT_EQ (list[0]->version, "1.1.0");           // not emptied first
    const auto& bare = *list[1];
    EXPECT_EQ (bare.productId, 0);
    EXPECT_EQ (bare.version, "");
    EXPECT_EQ (bare.sitePage, "");
    EXPECT_EQ (bare.debug, 0);
    EXPECT_TRUE (bare.firmwareVersions.isEmpty());
    const auto& replaced = *list[2];
    // The stored 1.3.2 replaced the added one though debug differs, and it now sits after the bare
    // entry. "9x" reads as 9.
    EXPECT_EQ (replaced.productId, 9);
    EXPECT_EQ (replaced.debug, 1);
    ASSERT_EQ (replaced.products.size(), 2);
    ASSERT_EQ (replaced.products[1]->firmware.size(), 2);  // any tag reads as firmware
    EXPECT_EQ (replaced.products[1]->firmware[0]->version, "1.0.5");
    EXPECT_EQ (replaced.products[1]->firmware[0]->productId, 0);
    // Of two latestFirmware elements, the later one is kept.
    EXPECT_EQ (replaced.latestFirmware->version, "1.0.2");
    EXPECT_EQ (manager.getLatestFirmware(), replaced.latestFirmware.get());  // passes over products 5 and 0
    VersionsManager::deleteInstance();
}

TEST (VersionsManager, NewestRelease)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, int>> entries;   // version, debug
        int newest;                                         // index, -1 none
    };
    // Each case uses a new manager holding only its entries, and newest is the index expected from
    // getNewestSoftware. Only debug-0 entries above 1.3.1 count, ties go to the first, and a
    // version versionToInt reads as 0 never wins.
    const Case cases[] = {
        { "newer one in test", { { "1.5.0", 0 }, { "1.6.0", 1 } }, 0 },
        { "highest wins", { { "1.4.0", 0 }, { "1.5.0", 0 }, { "1.4.9", 0 } }, 1 },
        { "first of equal versions", { { "1.4.0", 0 }, { "1.4.00", 0 } }, 0 },
        { "running version is not newer", { { "1.3.1", 0 } }, -1 },
        { "two-part version counts as 0", { { "1.4", 0 } }, -1 },
        { "only test builds", { { "2.0.0", 1 } }, -1 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& manager = freshManager();
        for (auto& [version, debug] : c.entries)
            manager.addSoftware (entry (version, debug));
        const auto* newest = manager.getNewestSoftware();
        if (c.newest < 0)
        {
            EXPECT_EQ (newest, nullptr);
            EXPECT_EQ (manager.getLatestVersion(), "1.3.1");
        }
        else
        {
            EXPECT_EQ (newest, manager.getSoftwareList()[c.newest]);
            EXPECT_EQ (manager.getLatestVersion(), c.entries[(size_t) c.newest].first);
        }
    }
    VersionsManager::deleteInstance();
}

TEST (VersionsManager, AddingReplacesEqualEntries)
{
    auto& manager = freshManager();
    // Matching is by version text, not number, so "1.4.00" stays beside "1.4.0". The second
    // "1.4.0" replaces the first whatever its debug value and goes to the end, leaving 1.4.00,
    // then 1.4.0 with debug 0.
    manager.addSoftware (entry ("1.4.0", 1));
    manager.addSoftware (entry ("1.4.00", 1));
    manager.addSoftware (entry ("1.4.0", 0));
    ASSERT_EQ (manager.getSoftwareList().size(), 2);
    EXPECT_EQ (manager.getSoftwareList()[1]->version, "1.4.0");
    EXPECT_EQ (manager.getSoftwareList()[1]->debug, 0);

    SoftwareInfo info;
    auto* other = new ProductInfo();
    other->softwareId = 5;
    info.addProduct (other);
    auto* same = new ProductInfo();
    same->firmware.add (new FirmwareInfo());
    info.addProduct (same);
    ASSERT_EQ (info.products.size(), 2);
    EXPECT_EQ (info.products[0], other);
    EXPECT_EQ (info.products[1], same);

    // first and replacement both have default fields, so replacement removes first and lands after
    // otherProduct, whose productId 8 sets it apart.
    ProductInfo product;
    auto* first = new FirmwareInfo();
    product.addFirmware (first);
    auto* otherProduct = new FirmwareInfo();
    otherProduct->productId = 8;
    product.addFirmware (otherProduct);
    auto* replacement = new FirmwareInfo();
    product.addFirmware (replacement);
    ASSERT_EQ (product.firmware.size(), 2);
    EXPECT_EQ (product.firmware[0], otherProduct);
    EXPECT_EQ (product.firmware[1], replacement);
    VersionsManager::deleteInstance();
}
