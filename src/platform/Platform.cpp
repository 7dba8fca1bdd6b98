/*
 * Wraps the platform's folders, language and file checks behind one set of functions. On
 * non-Windows systems it reads environment variables first and falls back to JUCE special
 * locations.
 */
#include "platform/Platform.h"

#include <cstdlib>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace platform
{
namespace
{
juce::String env (const char* name)
{
    const char* value = std::getenv (name);
    // An unset variable gives the empty text, so callers cannot tell it from one set to empty.
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

juce::File homeFolder()
{
    const auto home = env ("HOME");
    // A relative or empty HOME is ignored in favour of JUCE's user home directory.
    if (juce::File::isAbsolutePath (home))
        return juce::File (home);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
} // namespace

juce::File getCommonAppDataFolder()
{
   #if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
   #else
    // XDG: a relative XDG_CACHE_HOME is invalid and must be ignored.
    const auto xdg = env ("XDG_CACHE_HOME");
    if (xdg.isNotEmpty() && juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);
    // Without a usable XDG_CACHE_HOME this is .cache in the home folder.
    return homeFolder().getChildFile (".cache");
   #endif
}

juce::File getTempFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

juce::File getExecutableFile()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

juce::File getExecutableFolder()
{
    return getExecutableFile().getParentDirectory();
}

juce::File getDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::String getUserLanguageCode()
{
   #if JUCE_WINDOWS
    return juce::SystemStats::getUserLanguage().substring (0, 2).toLowerCase();
   #else
    // The first of these that is set decides, as for any POSIX program.
    for (auto* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const auto value = env (name);
        if (value.isEmpty())
            continue;
        if (value == "C" || value == "POSIX" || value.startsWith ("C."))
            return "en";
        // "de_DE.UTF-8" gives "de". A value that does not start with two letters, or nothing set
        // at all, gives "en".
        const auto code = value.substring (0, 2).toLowerCase();
        if (code.length() == 2 && code.containsOnly ("abcdefghijklmnopqrstuvwxyz"))
            return code;
        return "en";
    }
    return "en";
   #endif
}

bool pathExists (const juce::String& path)
{
    // A relative path is refused rather than resolved against the working directory.
    return juce::File::isAbsolutePath (path) && juce::File (path).exists();
}

bool isFolder (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && juce::File (path).isDirectory();
}

bool isRegularFile (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.existsAsFile();
   #else
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts. The default File, with an
    // empty path, is refused before stat.
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #endif
}

void sleepMs (int milliseconds)
{
    juce::Thread::sleep (milliseconds);
}
} // namespace platform
