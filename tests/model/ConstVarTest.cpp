#include "harness/Harness.h"
#include "model/ConstVar.h"

#include <gtest/gtest.h>

#include <thread>

using testing_support::ScopedTempHome;

TEST (FormatPatchLabel, LabelsAcrossTheBanks)
{
    const std::pair<int, const char*> cases[] = {
        { 0, "01-A" }, { 1, "01-B" }, { 2, "01-C" }, { 3, "02-A" }, { 26, "09-C" },
        { 27, "10-A" }, { 196, "66-B" }, { 197, "66-C" } };
    for (auto& [index, label] : cases)
        EXPECT_EQ (formatPatchLabel (index), juce::String (label)) << index;
    EXPECT_EQ (getNumPresets(), 198);
}

TEST (ModuleNames, LookupsBothWays)
{
    EXPECT_EQ (moduleNameForId (0), "FX1");
    EXPECT_EQ (moduleNameForId (11), "VOL");
    EXPECT_EQ (moduleNameForId (12), "");
    EXPECT_EQ (moduleNameForId (-1), "");
    EXPECT_EQ (indexOfModuleName ("VOL"), 11);
    EXPECT_EQ (indexOfModuleName ("vol"), -1);
    EXPECT_EQ (indexOfModuleName ("CAB"), 6);
    ASSERT_EQ (moduleKeys.size(), 12);
    ASSERT_EQ (moduleColours.size(), 12);
    EXPECT_EQ (moduleColours[MODULE_DLY].getARGB(), 0xff8d21f6u);
}

TEST (ConstVar, StartValues)
{
    auto* cv = ConstVar::getInstance();
    ASSERT_EQ (cv->styleNames.size(), 20);
    EXPECT_EQ (cv->styleNames[0], "-");
    EXPECT_EQ (cv->styleNames[1], "Metal");
    EXPECT_EQ (cv->styleNames[11], "Acoustic");
    for (int i = 12; i < 20; ++i)
        EXPECT_TRUE (cv->styleNames[i].isEmpty());
    EXPECT_EQ (cv->deviceType.load(), 9);
    EXPECT_EQ (cv->getCloneCodeBase() + 5 * 1 + 0, 0x0F000005);
    EXPECT_EQ (cv->getFirstUserIrIndex(), 61);
    EXPECT_EQ (cv->getUserIrCodeBase(), 0x0A100000);
}

TEST (ConstVar, UiScaleReadsTheSettingsFile)
{
    ScopedTempHome home;
    auto* cv = ConstVar::getInstance();
    EXPECT_FLOAT_EQ (cv->getUiScale(), 1.0f); // absent

    const std::pair<double, float> cases[] = { { 0.29, 1.0f }, { 0.3, 0.3f }, { 2.0, 2.0f }, { -1.5, 1.0f } };
    for (auto& [stored, expected] : cases)
    {
        {
            auto props = openSettingsFile();
            props->getUserSettings()->setValue (kKeyWindowSize, stored);
            props->getUserSettings()->saveIfNeeded();
        }
        EXPECT_FLOAT_EQ (cv->getUiScale(), expected) << stored;
    }

    {
        auto props = openSettingsFile();
        props->getUserSettings()->setValue (kKeyWindowSize, "not a number");
    }
    EXPECT_FLOAT_EQ (cv->getUiScale(), 1.0f);

    cv->setUiScale (0.2f);
    EXPECT_FLOAT_EQ (cv->uiScale, 1.0f);
    {
        auto props = openSettingsFile();
        EXPECT_NEAR (props->getUserSettings()->getDoubleValue (kKeyWindowSize), 0.2, 1e-6);
    }
    EXPECT_FLOAT_EQ (cv->getUiScale(), 1.0f);

    cv->setUiScale (1.2f);
    EXPECT_FLOAT_EQ (cv->getUiScale(), 1.2f);
}

TEST (SettingsFile, RoundTripAndLocation)
{
    ScopedTempHome home;
    {
        auto props = openSettingsFile();
        auto* settings = props->getUserSettings();
        settings->setValue (kKeyLanguage, kLanguageJapanese);
        settings->setValue (kKeyLicense, kAppVersion);
        settings->setValue (kKeyFirmwareDir, home.home().getFullPathName());
        settings->setValue (kKeyIrImportDir, home.home().getChildFile ("gone.wav").getFullPathName());
        // Deleting the object saves pending changes.
    }
    auto props = openSettingsFile();
    auto* settings = props->getUserSettings();
    EXPECT_TRUE (settings->getFile().isAChildOf (home.home()));
    EXPECT_TRUE (settings->getFile().getFileName().startsWith ("Korvalin II9"));
    EXPECT_TRUE (settings->getFile().getFileName().endsWith ("settings"));
    EXPECT_EQ (settings->getValue (kKeyLanguage), "ja");
    EXPECT_EQ (settings->getValue ("language"), ""); // keys are case-sensitive
    EXPECT_EQ (settings->getValue (kKeyLicense), "1.3.1");
    EXPECT_EQ (readStoredPath (*settings, kKeyFirmwareDir), home.home().getFullPathName());
    EXPECT_EQ (readStoredPath (*settings, kKeyIrImportDir), ""); // names nothing that exists
    EXPECT_EQ (readStoredPath (*settings, kKeyScImportDir), "");  // absent
    EXPECT_TRUE (juce::XmlDocument::parse (settings->getFile()) != nullptr);
}

TEST (SettingsFile, WritesFromAWorkerAndTheMessageThreadKeepEveryKey)
{
    ScopedTempHome home;
    constexpr int rounds = 40;
    std::thread worker ([]
    {
        for (int i = 0; i < rounds; ++i)
        {
            auto props = openSettingsFile();
            props->getUserSettings()->setValue ("worker" + juce::String (i), i);
            props->getUserSettings()->saveIfNeeded();
        }
    });
    for (int i = 0; i < rounds; ++i)
    {
        ConstVar::getInstance()->setUiScale (1.0f + (float) i / 100.0f);
        auto props = openSettingsFile();
        props->getUserSettings()->setValue ("main" + juce::String (i), i);
        props->getUserSettings()->saveIfNeeded();
    }
    worker.join();

    // The same object for every caller, and the file on disk holds every key.
    EXPECT_EQ (openSettingsFile().get(), openSettingsFile().get());
    const auto file = openSettingsFile()->getUserSettings()->getFile();
    juce::PropertiesFile fromDisk (file, juce::PropertiesFile::Options());
    for (int i = 0; i < rounds; ++i)
    {
        EXPECT_EQ (fromDisk.getIntValue ("worker" + juce::String (i), -1), i);
        EXPECT_EQ (fromDisk.getIntValue ("main" + juce::String (i), -1), i);
    }
    EXPECT_NEAR (fromDisk.getDoubleValue (kKeyWindowSize), 1.0 + (rounds - 1) / 100.0, 1e-6);
}
