/*
 * Runs one update check against a configurable service: a worker thread fetches the answer over
 * HTTP with bounds on time, size and redirects, and the message thread then checks and stores it.
 * httpGet pairs the stream with a watchdog thread and a progress listener that both watch one
 * abort flag, and returns a body only when the transfer stayed under the cap, was not cancelled
 * and is well-formed UTF-8. takeUpdateAnswer passes the text through an iterative JSON check with
 * a nesting limit before JUCE's parser sees it, then builds software, product and firmware records
 * in VersionsManager and writes them to the settings. CheckUpdate owns the thread and receives the
 * result through a weak reference. It may offer the newest version's page before it reports the
 * code to its owner.
 */
#include "app/CheckUpdate.h"

#include "model/VersionsManager.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/VersionText.h"
#include "platform/WebBrowser.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <limits>
#include <thread>
#include <vector>

const juce::String kKeyUpdateService ("UpdateService");
const juce::String kDefaultUpdateService ("https://update.example.com");

juce::String getUpdateServiceAddress()
{
    auto props = openSettingsFile();
    if (auto* settings = props->getUserSettings())
    {
        // The stored value is trimmed before the emptiness test, so a blank or whitespace-only
        // entry falls back to the default.
        const auto stored = settings->getValue (kKeyUpdateService).trim();
        if (stored.isNotEmpty())
            return stored;
    }
    return kDefaultUpdateService;
}

juce::String makeUpdateRequestUrl (const juce::String& serviceAddress)
{
    auto base = serviceAddress;
    // Every trailing slash is removed, so an address stored with one slash, several slashes or
    // none joins the fixed path with exactly one slash.
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base + "/software_info/tp5/public/index.php?s=/getAppInfo/9";
}

// HTTP ---------------------------------------------------------------------------------------

namespace
{
/** The stream's own progress callback serves uploads only; this watchdog cancels a GET that is
    aborted or runs out of time while the reading thread is blocked in the stream. */
class TransferWatchdog
{
public:
    // The worker is the last member, so it starts only after the stream, flag, deadline, mutex and
    // condition are ready. The deadline is counted from construction, so it covers connecting and
    // reading together.
    TransferWatchdog (juce::WebInputStream& s, const std::atomic<bool>& abort, int timeoutMs)
        : stream (s), abortFlag (abort),
          deadline (std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs)),
          worker ([this] { watch(); })
    {
    }

    // Sets done under the mutex and wakes the watcher so it leaves at once rather than after up to
    // 20 ms. The join means the stream reference is never touched after the watchdog is gone,
    // which is why httpGet ends the watchdog's scope before the stream's.
    ~TransferWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        wake.notify_all();
        worker.join();
    }

    bool hasCancelled() const { return cancelled.load(); }

private:
    // Polls every 20 ms, or sooner when woken, and holds the mutex except while waiting. Once the
    // flag is set or the deadline has passed, it marks the transfer cancelled, cancels the stream
    // once and stops watching.
    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);
        while (! done)
        {
            if (abortFlag.load() || std::chrono::steady_clock::now() >= deadline)
            {
                cancelled = true;
                stream.cancel();
                return;
            }
            wake.wait_for (lock, std::chrono::milliseconds (20));
        }
    }

    juce::WebInputStream& stream;
    const std::atomic<bool>& abortFlag;
    const std::chrono::steady_clock::time_point deadline;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    // Atomic because httpGet reads it on the calling thread while the watcher writes it.
    std::atomic<bool> cancelled { false };
    std::thread worker;
};

struct AbortCallback : juce::WebInputStream::Listener
{
    explicit AbortCallback (const std::atomic<bool>& flag) : abortFlag (flag) {}

    bool postDataSendProgress (juce::WebInputStream&, int, int) override
    {
        return ! abortFlag.load();
    }

    const std::atomic<bool>& abortFlag;
};
} // namespace

// Every early exit leaves the body empty: an abort before the start, a failed or cancelled
// connection, a 3xx status, a declared or actual body above the cap, or a stream error. Status and
// headers are filled once the connection succeeds, but the body is set only at the end.
HttpResponse httpGet (const std::atomic<bool>& abortFlag, const juce::String& urlText,
                      const juce::StringPairArray& parameters, const HttpLimits& limits)
{
    HttpResponse response;
    if (abortFlag.load())
        return response;

    auto text = urlText;
    // Each key and value is escaped and joined with '?' while the URL has no query yet, and with
    // '&' after that. Example: a URL already ending in "?a=1" plus key k and value v gains "&k=v".
    for (int i = 0; i < parameters.size(); ++i)
        text << (text.containsChar ('?') ? "&" : "?")
             << juce::URL::addEscapeChars (parameters.getAllKeys()[i], true) << "="
             << juce::URL::addEscapeChars (parameters.getAllValues()[i], true);

    // The second argument false makes this a GET.
    juce::WebInputStream stream (juce::URL::createWithoutParsing (text), false);
    stream.withConnectionTimeout (limits.connectTimeoutMs);
    // Only the checked address is asked: a redirect would lead anywhere.
    stream.withNumRedirectsToFollow (0);

    juce::MemoryBlock body;
    {
        // Both helpers are scoped so that the watchdog thread is joined before the body is
        // converted and before the stream is destroyed.
        TransferWatchdog watchdog (stream, abortFlag, limits.totalTimeoutMs);
        AbortCallback progress (abortFlag);

        // A connection that completed after the watchdog had already fired is still treated as a
        // failure.
        if (! stream.connect (&progress) || watchdog.hasCancelled())
            return response;

        response.statusCode = stream.getStatusCode();
        response.headers = stream.getResponseHeaders();
        // No redirects are followed, so a 3xx answer has no usable body; only its status and
        // headers are returned.
        if (response.statusCode >= 300 && response.statusCode < 400)
            return response;

        // An unknown length is reported as negative and passes this test. Only a declared length
        // above the cap stops the read before it starts.
        const auto declared = stream.getTotalLength();
        if (declared > (juce::int64) limits.maxBodyBytes)
            return response;

        char buffer[16384];
        while (! stream.isExhausted())
        {
            // The read never asks for more than one byte past the cap, so crossing the cap is seen
            // without buffering more. With the default 1 MiB cap, room is 1 after 64 full 16 KiB
            // reads, and one more byte makes the size exceed the cap.
            const auto room = limits.maxBodyBytes + 1 - body.getSize();
            const int got = stream.read (buffer, (int) juce::jmin ((size_t) sizeof (buffer), room));
            // A zero or negative read ends the loop; whether that came from an error or a cancel
            // is checked after the loop.
            if (got <= 0)
                break;
            body.append (buffer, (size_t) got);
            if (body.getSize() > limits.maxBodyBytes)
                return response;
        }

        // A deadline or abort can cut the read short without isError being set, so the watchdog's
        // flag is checked as well.
        if (watchdog.hasCancelled() || stream.isError())
            return response;
    }

    // Bytes that are not well-formed UTF-8 become an empty string here, which takeUpdateAnswer
    // later reports as no answer.
    response.body = answerText (body.getData(), body.getSize());
    return response;
}

// The answer --------------------------------------------------------------------------------

namespace
{
/** Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
    surrogates, nothing above U+10FFFF. */
bool isWellFormedUtf8 (const juce::uint8* bytes, size_t size)
{
    size_t i = 0;
    while (i < size)
    {
        const auto lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // Only the second byte needs a narrowed range. 0xE0 and 0xF0 raise its minimum to exclude
        // overlong forms, 0xED lowers its maximum to exclude surrogates, and 0xF4 lowers it to
        // stay at or below U+10FFFF. The bytes 0x80 to 0xC1 and 0xF5 to 0xFF never start a
        // sequence.
        size_t extra = 0;
        juce::uint32 low = 0x80, high = 0xbf;   // the range of the first continuation byte
        if (lead >= 0xc2 && lead <= 0xdf)       extra = 1;
        else if (lead == 0xe0)                  { extra = 2; low = 0xa0; }
        else if (lead == 0xed)                  { extra = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef)  extra = 2;
        else if (lead == 0xf0)                  { extra = 3; low = 0x90; }
        else if (lead == 0xf4)                  { extra = 3; high = 0x8f; }
        else if (lead >= 0xf1 && lead <= 0xf3)  extra = 3;
        else
            return false;

        // The lead byte needs extra bytes after it. For a three-byte form starting at i, size - i
        // must be at least 3, so a text cut after the second byte fails here.
        if (size - i <= extra)
            return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        // Bytes after the second one need only the 10xxxxxx continuation pattern.
        for (size_t k = 2; k <= extra; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}
} // namespace

juce::String answerText (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    // Empty input, input too long to index with an int, and malformed UTF-8 all give the same
    // empty string.
    if (size == 0 || size > (size_t) std::numeric_limits<int>::max() || ! isWellFormedUtf8 (bytes, size))
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (data), (int) size);
}

namespace
{
/** Reads plain JSON (RFC 8259: double-quoted strings, no other literals) without recursion,
    and fails when arrays and objects nest deeper than the limit. JUCE's own parser recurses once
    per level and also takes forms that this check refuses (single quotes, loose numbers), so
    only text that passes here is handed to it: its depth is then the depth counted here. */
class PlainJsonCheck
{
public:
    // The pointer walks the text's own characters, so the string must outlive the check. maxDepth
    // counts open arrays and objects together.
    PlainJsonCheck (const juce::String& text, int maxDepth)
        : p (text.getCharPointer()), limit (maxDepth) {}

    // Succeeds only when exactly one value fills the text, whitespace aside. Example: "1 2" fails
    // because the 2 is left over after the value.
    bool run()
    {
        if (! value())
            return false;
        skipSpace();
        return *p == 0;
    }

private:
    bool value()
    {
        // Containers are walked with a stack of their closing characters instead of recursion.
        std::vector<char> open;
        for (;;)
        {
            skipSpace();
            const auto c = *p;
            if (c == '[' || c == '{')
            {
                // With a limit of 64, the 64th nested bracket still opens and the 65th fails.
                if ((int) open.size() >= limit)
                    return false;
                ++p;
                open.push_back (c == '[' ? ']' : '}');
                skipSpace();
                // An empty container is closed at once and then handled like a finished value by
                // the loop below.
                if (*p == (juce::juce_wchar) open.back())
                {
                    ++p;
                    open.pop_back();
                }
                else
                {
                    // In an object, the first member's key and colon are read before the loop goes
                    // back for its value.
                    if (open.back() == '}' && ! key())
                        return false;
                    continue;   // the first element
                }
            }
            else if (! scalar())
            {
                return false;
            }

            // After a value: close containers or go on to the next element.
            for (;;)
            {
                if (open.empty())
                    return true;
                skipSpace();
                // Each closer must match the innermost open container, so "[1}" fails at the '}'.
                if (*p == (juce::juce_wchar) open.back())
                {
                    ++p;
                    open.pop_back();
                    continue;
                }
                if (*p != ',')
                    return false;
                // After a comma the loop goes back for another value. A trailing comma, as in
                // "[1,]", therefore fails when scalar() meets the ']'.
                ++p;
                if (open.back() == '}' && ! key())
                    return false;
                break;
            }
        }
    }

    bool key()
    {
        skipSpace();
        if (! string())
            return false;
        skipSpace();
        if (*p != ':')
            return false;
        ++p;
        return true;
    }

    bool scalar()
    {
        const auto c = *p;
        if (c == '"')                return string();
        if (c == '-' || isDigit (c)) return number();
        // Only the three literal words are accepted; anything else, including the end of the text,
        // fails here.
        return word ("true") || word ("false") || word ("null");
    }

    bool string()
    {
        if (*p != '"')
            return false;
        ++p;
        for (;;)
        {
            // The terminator is below 0x20, so an unclosed string fails at the end of the text
            // instead of running past it.
            const auto c = p.getAndAdvance();
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;   // control characters, and the end of the text
            if (c != '\\')
                continue;
            const auto e = p.getAndAdvance();
            if (e == 'u')
            {
                for (int i = 0; i < 4; ++i)
                    if (juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance()) < 0)
                        return false;
            }
            else if (! juce::String ("\"\\/bfnrt").containsChar (e) || e == 0)
            {
                return false;
            }
        }
    }

    // JUCE's reader gathers the integer digits in 64 bits and the exponent in an int, both
    // unchecked: longer ones are refused here, before they could overflow there.
    static constexpr int maxIntegerDigits = 18;
    static constexpr int maxExponentDigits = 4;

    // Follows the JSON grammar. A leading zero stands alone, so in "01" only the 0 is read and the
    // leftover 1 fails the caller. A fraction needs at least one digit after the point, and an
    // exponent takes an optional sign.
    bool number()
    {
        if (*p == '-')
            ++p;
        if (*p == '0')
            ++p;
        else if (! digits (maxIntegerDigits))
            return false;
        if (*p == '.')
        {
            ++p;
            if (! digits())
                return false;
        }
        if (*p == 'e' || *p == 'E')
        {
            ++p;
            if (*p == '+' || *p == '-')
                ++p;
            if (! digits (maxExponentDigits))
                return false;
        }
        return true;
    }

    /** One digit or more, and no more than maxDigits. */
    bool digits (int maxDigits = std::numeric_limits<int>::max())
    {
        int count = 0;
        while (isDigit (*p))
        {
            ++p;
            // With maxIntegerDigits at 18, a 19-digit integer fails on its 19th digit.
            if (++count > maxDigits)
                return false;
        }
        return count > 0;
    }

    bool word (const char* w)
    {
        // Works on a copy so that a partial match such as "tru" leaves p where it was for the next
        // word.
        auto q = p;
        for (; *w != 0; ++w)
            if (q.getAndAdvance() != (juce::juce_wchar) *w)
                return false;
        p = q;
        return true;
    }

    // Only the four JSON whitespace characters are skipped.
    void skipSpace()
    {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
    }

    static bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

    juce::String::CharPointerType p;
    const int limit;
};

// A missing key yields the given default text; any other value is turned into its string form.
juce::String textOf (const juce::var& object, const char* key, const juce::String& missing)
{
    return object.getProperty (key, missing).toString();
}

int intOf (const juce::var& object, const char* key, int missing)
{
    // A number outside int is read as missing: converting it would be undefined or wrap.
    const auto value = object.getProperty (key, missing);
    // Example: 3e9 arrives as a double above the int maximum and gives missing, while 42.7 is in
    // range and is truncated to 42. Ints, and an absent key, whose default is missing itself, take
    // the plain conversion.
    if (value.isDouble() || value.isInt64())
    {
        const auto number = (double) value;
        if (! std::isfinite (number) || number < (double) std::numeric_limits<int>::min()
            || number > (double) std::numeric_limits<int>::max())
            return missing;
        return (int) number;
    }
    return (int) value;
}

// Text fields default to "-1" and the product id to -1. The caller chooses the defaults for debug
// and md5, which differ between listed releases and the latest firmware.
void fillFirmware (FirmwareInfo& info, const juce::var& object, int missingDebug, const juce::String& missingMd5)
{
    info.productId = intOf (object, "product_id", -1);
    info.version = textOf (object, "version", "-1");
    info.sitePage = textOf (object, "site_page", "-1");
    info.downloadUrl = textOf (object, "down_url", "-1");
    info.softwareId = textOf (object, "software_id", "-1");
    info.md5 = textOf (object, "md5", missingMd5);
    info.debug = intOf (object, "debug", missingDebug);
}

// Builds one software record from a "data" entry and returns it as a raw pointer for the caller to
// own. Each nested record stays in a unique_ptr until the line that passes it on.
SoftwareInfo* softwareFromAnswer (const juce::var& entry)
{
    auto info = std::make_unique<SoftwareInfo>();
    info->productId = intOf (entry, "product_id", 3);
    info->version = textOf (entry, "version", "0.0");
    info->sitePage = textOf (entry, "site_page", "0.0");
    info->downloadUrl = textOf (entry, "down_url", "0.0");
    info->description = textOf (entry, "description", "Korvalin II");
    info->md5 = textOf (entry, "md5", "0.0");
    // The firmware versions arrive as one comma-separated text and are split into a list.
    info->firmwareVersions = splitAtChar (textOf (entry, "fmwr_ver", "1.0"), ',');
    info->debug = intOf (entry, "debug", 1);

    if (auto* products = entry.getProperty ("products", {}).getArray())
    {
        for (auto& element : *products)
        {
            // Only products with id 9 are kept; a product without an id reads as -1 and is
            // skipped. The stored id is the fixed 9 the filter matched.
            if (intOf (element, "id", -1) != 9)
                continue;
            auto product = std::make_unique<ProductInfo>();
            product->productId = 9;
            product->softwareId = intOf (element, "software_id", -1);
            if (auto* firmware = element.getProperty ("firewares", {}).getArray())
                for (auto& release : *firmware)
                {
                    auto firmwareInfo = std::make_unique<FirmwareInfo>();
                    fillFirmware (*firmwareInfo, release, 1, "-1");
                    product->addFirmware (firmwareInfo.release());
                }
            info->addProduct (product.release());
        }
    }

    auto latest = std::make_unique<FirmwareInfo>();
    // A missing "latest_firmware" still yields a record filled with defaults, so this function
    // always sets latestFirmware.
    fillFirmware (*latest, entry.getProperty ("latest_firmware", {}), -1, "1");
    info->latestFirmware = std::move (latest);
    return info.release();
}
} // namespace

int takeUpdateAnswer (const juce::String& body)
{
    auto& versions = *VersionsManager::getInstance();

    juce::var answer;
    // All three tests must pass before anything is stored: a non-empty body, the iterative check
    // with a nesting limit of 64, and JUCE's parser. The check runs first so that the recursive
    // parser only sees text of bounded depth.
    if (body.isEmpty() || ! PlainJsonCheck (body, 64).run() || juce::JSON::parse (body, answer).failed())
    {
        // On failure the list is reloaded from the settings, so it shows what was last stored.
        versions.loadFromSettings();
        return CHECK_NO_ANSWER;
    }

    // A missing code reads as 0 and counts as bad, as does a code outside the int range.
    if (intOf (answer, "code", 0) != 200)
    {
        versions.loadFromSettings();
        return CHECK_BAD_CODE;
    }

    // An entry whose version is not a version text is left out; the others are taken.
    if (auto* entries = answer.getProperty ("data", {}).getArray())
        for (auto& entry : *entries)
            if (isVersionText (textOf (entry, "version", "0.0")))
                versions.addSoftware (softwareFromAnswer (entry));

    // Even when "data" is missing or holds no valid entry, the list is saved and reloaded and the
    // result is still CHECK_STORED.
    versions.saveToSettings();
    versions.loadFromSettings();
    return CHECK_STORED;
}

// The thread ---------------------------------------------------------------------------------

CheckUpdateThread::CheckUpdateThread (Listener* l) : juce::Thread (juce::String()), listener (l)
{
}

CheckUpdateThread::~CheckUpdateThread()
{
    // A thread destroyed in the middle of a check neither keeps running nor posts a report.
    stop();
}

void CheckUpdateThread::stop()
{
    // stopFlag keeps run from posting a result, and abortFlag makes the watchdog and progress
    // listener cancel the transfer. stopThread with -1 then waits for run to return without a
    // time-out.
    stopFlag = true;
    abortFlag = true;
    stopThread (-1);
}

void CheckUpdateThread::run()
{
    // An address that fails the web-address test leaves the response empty, which takeUpdateAnswer
    // reports as CHECK_NO_ANSWER.
    const auto address = getUpdateServiceAddress();
    HttpResponse response;
    // Only web addresses: the stream would read local files for a file: address.
    if (platform::isSafeWebAddress (address))
        response = httpGet (abortFlag, makeUpdateRequestUrl (address), {}, limits);

    // A stop during the transfer ends the check here without posting anything.
    if (stopFlag.load())
        return;

    // The answer goes into the version list and the settings file on the message thread,
    // where every other settings write happens.
    juce::MessageManager::callAsync ([target = listener, body = response.body]
    {
        // The body and the weak reference are copies, so the lambda does not depend on this thread
        // object. The answer is stored even if the listener is gone by then; only the report is
        // skipped.
        const int code = takeUpdateAnswer (body);
        if (auto* l = target.get())
            l->updateCheckFinished (code, {});
    });
}

// The component ------------------------------------------------------------------------------

CheckUpdate::CheckUpdate() : openWebPage (platform::openWebAddress), thread (this)
{
    // The component draws nothing; it owns the thread and receives its report.
    setVisible (false);
}

CheckUpdate::~CheckUpdate()
{
    // Stops the thread before the members are destroyed, so run cannot report into a
    // half-destroyed listener. A report already queued is dropped through the weak reference once
    // the Listener base is cleared.
    thread.stop();
}

void CheckUpdate::startCheck()
{
    thread.startThread();
}

void CheckUpdate::updateCheckFinished (int code, juce::var)
{
    // Only a stored answer can lead to the offer, and only when VersionsManager reports a newest
    // version. Every other code goes straight to onFinished.
    if (code == CHECK_STORED)
    {
        if (auto* newest = VersionsManager::getInstance()->getNewestSoftware())
        {
            AlertRequest request;
            request.title = TRANS ("New version");
            request.message = TRANS (" has new version, would you want to download the latest Version(")
                              + newest->version + TRANS (") detected. Download now?");
            // Download is button 0 and Cancel is button 1, and dismissing counts as Cancel. Only
            // an explicit Download opens the page, and only when the address passes the
            // web-address test and openWebPage is set.
            request.buttons = { TRANS ("Download"), TRANS ("Cancel") };
            request.dismissResult = 1;
            const auto page = newest->sitePage;
            if (runAlert (request) == 0 && platform::isSafeWebAddress (page) && openWebPage)
                openWebPage (page);
        }
    }

    // onFinished runs for every result code, after runAlert has returned.
    if (onFinished)
        onFinished (code);
}
