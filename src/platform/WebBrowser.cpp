#include "platform/WebBrowser.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace platform
{
bool isSafeWebAddress (const juce::String& address)
{
    juce::String rest;
    if (address.startsWithIgnoreCase ("https://"))
        rest = address.substring (8);
    else if (address.startsWithIgnoreCase ("http://"))
        rest = address.substring (7);
    else
        return false;

    // A host must follow the scheme.
    const auto host = rest.upToFirstOccurrenceOf ("/", false, false)
                          .upToFirstOccurrenceOf ("?", false, false)
                          .upToFirstOccurrenceOf ("#", false, false);
    if (host.isEmpty() || host.startsWithChar (':') || host.endsWithChar ('@'))
        return false;

    for (auto c : address)
    {
        if (c <= 0x20 || c >= 0x7f)
            return false;   // control characters, blanks and anything outside ASCII
        if (juce::String ("\"'`$;|&<>(){}[]\\^!*").containsChar (c))
            return false;
    }
    return true;
}

#if ! JUCE_WINDOWS
bool launchProgram (const juce::String& program, const juce::String& argument)
{
    const std::string programText = program.toStdString();
    const std::string argumentText = argument.toStdString();
    char* const argv[] = { const_cast<char*> (programText.c_str()),
                           const_cast<char*> (argumentText.c_str()), nullptr };

    // The grandchild reports a failed exec through this pipe; a successful exec closes it.
    int status[2];
    if (::pipe2 (status, O_CLOEXEC) != 0)
        return false;

    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close (status[0]);
        ::close (status[1]);
        return false;
    }

    if (child == 0)
    {
        // Detach twice so that the browser is neither our child nor left as a zombie.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
        {
            ::execvp (argv[0], argv);
            const int error = errno;
            [[maybe_unused]] auto written = ::write (status[1], &error, sizeof (error));
            ::_exit (127);
        }
        ::_exit (grandchild < 0 ? 1 : 0);
    }

    ::close (status[1]);
    int childStatus = 0;
    while (::waitpid (child, &childStatus, 0) < 0 && errno == EINTR) {}

    int error = 0;
    ssize_t got;
    while ((got = ::read (status[0], &error, sizeof (error))) < 0 && errno == EINTR) {}
    ::close (status[0]);

    return WIFEXITED (childStatus) && WEXITSTATUS (childStatus) == 0 && got == 0;
}
#endif

bool openWebAddress (const juce::String& address)
{
    if (! isSafeWebAddress (address))
        return false;
   #if JUCE_WINDOWS || JUCE_MAC
    // The system's URL handler receives it as a URL, never as a command line.
    return juce::URL (address).launchInDefaultBrowser();
   #else
    return launchProgram ("xdg-open", address);
   #endif
}

bool openFileWithDefaultApp (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
   #if JUCE_WINDOWS || JUCE_MAC
    // The system's document handler receives the path as one argument.
    return file.startAsProcess();
   #else
    return launchProgram ("xdg-open", file.getFullPathName());
   #endif
}
} // namespace platform
