// Fuzz entry for the update service's answer: the body's bytes made text, taken into the
// version store (which stores and reloads it through the settings file) and asked what the
// editor asks of it.
#include "fuzz/FuzzEntry.h"
#include "fuzz/FuzzSupport.h"

#include "app/CheckUpdate.h"
#include "model/VersionText.h"
#include "model/VersionsManager.h"

using fuzz_support::check;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const fuzz_support::FuzzHome home;

    const auto text = answerText (data, size);
    const int code = takeUpdateAnswer (text);
    check (code == CHECK_NO_ANSWER || code == CHECK_BAD_CODE || code == CHECK_STORED);
    check (code == CHECK_NO_ANSWER || text.isNotEmpty());

    auto& versions = *VersionsManager::getInstance();
    check (! versions.getSoftwareList().isEmpty());
    for (auto* entry : versions.getSoftwareList())
        check (isVersionText (entry->version));

    versions.getLatestFirmware();
    if (auto* newest = versions.getNewestSoftware())
        check (newest->debug == 0 && versionToInt (newest->version) > versionToInt ("1.3.1"));
    check (isVersionText (versions.getLatestVersion()));

    VersionsManager::deleteInstance();
    return 0;
}
