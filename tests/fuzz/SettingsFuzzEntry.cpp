// Fuzz entry for the settings file: the input is the whole file, read as at start-up through the
// shared settings object and asked what the editor asks of it at start-up and later: the window
// scale, the stored folders and web pages, the update service, the language choice (which
// writes the file back) and the cached version lists.
#include "fuzz/FuzzEntry.h"
#include "fuzz/FuzzSupport.h"

#include "app/CheckUpdate.h"
#include "controls/Launch.h"
#include "model/ConstVar.h"
#include "model/LanguageIndex.h"
#include "model/VersionText.h"
#include "model/VersionsManager.h"

using fuzz_support::check;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const fuzz_support::FuzzHome home;
    static const auto file = openSettingsFile()->getUserSettings()->getFile();

    // Each input is read as at start-up: the shared settings are let go (saving what is
    // pending) and opened anew over the input, through the check made before the first reading.
    delete ConstVar::getInstance();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);
    auto props = openSettingsFile();
    auto* settings = props->getUserSettings();
    check (settings != nullptr);

    const float scale = ConstVar::getInstance()->getUiScale();
    check (scale >= kMinUiScale && scale <= kMaxUiScale);

    for (const auto* key : { &kKeyCurrentDir, &kKeyFirmwareDir, &kKeyIrImportDir, &kKeyScImportDir,
                             &kKeyExportFilePath, &kKeyImportFilePath })
    {
        const auto path = readStoredPath (*settings, *key);
        check (path.isEmpty() || juce::File (path).exists());
    }
    for (const auto* key : { &kKeyManualPage, &kKeyFeedbackPage, &kKeyBrandPage })
        check (readWebPageSetting (*key, "fallback").isNotEmpty());
    makeUpdateRequestUrl (getUpdateServiceAddress());

    const auto choice = applyLanguageChoice ((size & 1) != 0 ? LicenseRule::recordWhenMissing : LicenseRule::readOnly);
    check (choice.languageIndex >= LANGUAGE_CHINESE && choice.languageIndex <= LANGUAGE_JAPANESE);
    check (settings->getValue (kKeyLanguage) == languageCode (choice.languageIndex));

    auto& versions = *VersionsManager::getInstance();
    for (auto* entry : versions.getSoftwareList())
        check (isVersionText (entry->version));
    versions.getLatestFirmware();
    versions.getNewestSoftware();
    check (isVersionText (versions.getLatestVersion()));
    VersionsManager::deleteInstance();
    return 0;
}
