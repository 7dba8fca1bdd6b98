/*
 * Tests that only plain http and https addresses pass isSafeWebAddress, and that launchProgram
 * hands a program its argument unchanged without a shell.
 */
#include "harness/Harness.h"
#include "platform/WebBrowser.h"

#include <gtest/gtest.h>

TEST (WebBrowser, SafeWebAddresses)
{
    // Accepted: an http or https scheme in any case, a host, and path characters including percent
    // escapes. Rejected: other schemes, a missing host, whitespace, control characters, shell and
    // quote characters, a backslash and a leading space.
    const std::pair<const char*, bool> cases[] = {
        { "https://www.example.com/download", true },
        { "http://www.example.com", true },
        { "HTTPS://www.example.com/a/b?x=1#top", true },
        { "https://www.example.com:8443/%E4%B8%AD/~user/a-b_c.d+e,f=g@h", true },
        { "ftp://www.example.com/file", false },
        { "file:///usr/bin/xterm", false },
        { "javascript:alert(1)", false },
        { "/usr/bin/xterm", false },
        { "www.example.com", false },
        { "https://", false },
        { "https:///etc/passwd", false },
        { "https://:80/", false },
        { "", false },
        { "https://www.example.com/a b", false },
        { "https://www.example.com/a\tb", false },
        { "https://www.example.com/\nrm", false },
        { "https://www.example.com/\x7f", false },
        { "https://www.example.com/$(reboot)", false },
        { "https://www.example.com/`reboot`", false },
        { "https://www.example.com/a;reboot", false },
        { "https://www.example.com/a|reboot", false },
        { "https://www.example.com/a&reboot", false },
        { "https://www.example.com/a>out", false },
        { "https://www.example.com/'a'", false },
        { "https://www.example.com/\"a\"", false },
        { "https://www.example.com/a\\b", false },
        { " https://www.example.com", false },
    };
    for (auto& [address, safe] : cases)
        EXPECT_EQ (platform::isSafeWebAddress (address), safe) << address;
    // Raw non-ASCII bytes are refused, though their percent-encoded form above passes, and
    // openWebAddress refuses what the check refuses.
    EXPECT_FALSE (platform::isSafeWebAddress (juce::String::fromUTF8 ("https://www.example.com/\xe4\xb8\xad")));
    EXPECT_FALSE (platform::openWebAddress ("https://www.example.com/$(reboot)"));
}

#if ! JUCE_WINDOWS
// The program gets the address as its one argument, byte for byte, and no shell sees it.
TEST (WebBrowser, LaunchesWithoutAShell)
{
    testing_support::ScopedTempHome home;
    const auto folder = home.home();
    const auto output = folder.getChildFile ("argument.txt");
    const auto script = folder.getChildFile ("record.sh");
    // The script writes the argument count and first argument to a ".part" file, then renames it,
    // so the waiting test never reads a half-written result.
    script.replaceWithText ("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + output.getFullPathName() + ".part'\n"
                            "mv '" + output.getFullPathName() + ".part' '" + output.getFullPathName() + "'\n",
                            false, false, "\n");
    script.setExecutePermission (true);

    const auto marker = folder.getChildFile ("ran");
    // A shell would split at the space and run both touch commands, so marker must stay absent.
    const juce::String argument = "https://www.example.com/a b;touch " + marker.getFullPathName() + " $(touch " + marker.getFullPathName() + ")";
    ASSERT_TRUE (platform::launchProgram (script.getFullPathName(), argument));
    ASSERT_TRUE (testing_support::runUntil ([&] { return output.existsAsFile(); }, 5000));
    EXPECT_EQ (output.loadFileAsString(), "1|" + argument);
    EXPECT_FALSE (marker.exists());

    // A missing program makes launchProgram return false.
    EXPECT_FALSE (platform::launchProgram (folder.getChildFile ("missing").getFullPathName(), "https://www.example.com"));
}
#endif
