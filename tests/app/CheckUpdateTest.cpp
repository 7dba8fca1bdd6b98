/*
 * Tests the update check from end to end. A LoopbackHttpServer plays the update service, and each
 * test gets a temporary HOME whose settings file holds the service address and the cached list.
 * runCheck drives one CheckUpdate through the message loop while the alert responder records and
 * answers every box. Results are read in three places: the code passed to onFinished, the versions
 * stored under kUpdateCacheKey, and the list held by the VersionsManager singleton, which is
 * deleted before checks and at the end of tests so that it reloads from the current settings. The
 * later tests call answerText and takeUpdateAnswer directly, to test the reader without a network.
 */
#include "app/CheckUpdate.h"
#include "model/VersionsManager.h"
#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "harness/LoopbackHttpServer.h"
#include "model/ConstVar.h"

#include <gtest/gtest.h>

#include <optional>

using testing_support::LoopbackHttpServer;
using testing_support::ScopedTempHome;

namespace
{
// Opens the settings file and sets one value; saveIfNeeded writes it to disk so that code opening
// the settings file later in the test reads it.
void storeSetting (const juce::String& key, const juce::String& value)
{
    auto props = openSettingsFile();
    props->getUserSettings()->setValue (key, value);
    props->getUserSettings()->saveIfNeeded();
}

// The raw text stored under kUpdateCacheKey, read through a freshly opened settings file.
juce::String storedData()
{
    auto props = openSettingsFile();
    return props->getUserSettings()->getValue (kUpdateCacheKey);
}

/** The versions of the stored list; nullopt when nothing readable is stored. */
std::optional<juce::StringArray> storedVersions()
{
    // An empty or unparsable stored text gives nullptr here, so the caller can tell "nothing
    // readable" apart from a list with no entries.
    const auto xml = juce::parseXML (storedData());
    if (xml == nullptr)
        return std::nullopt;
    juce::StringArray versions;
    // Only the version attribute of each software child is collected, in stored order.
    for (auto* e : xml->getChildWithTagNameIterator ("software"))
        versions.add (e->getStringAttribute ("version"));
    return versions;
}

juce::StringArray listVersions()
{
    juce::StringArray versions;
    // The versions the singleton holds in memory; these can differ from the stored ones, as the
    // "empty data" case shows.
    for (auto* info : VersionsManager::getInstance()->getSoftwareList())
        versions.add (info->version);
    return versions;
}

// The list seeded before a check: one entry, version 1.2.9, in the stored XML form. Cases whose
// check fails expect it unchanged.
const juce::String seedData =
    R"(<KTR-450><software productID="9" version="1.2.9" debug="0" firmwareVersions="1.1.1"/></KTR-450>)";

struct CheckRun
{
    // Stays -1 unless onFinished runs; reports counts the calls, so a second report shows up as 2.
    int code = -1;
    int reports = 0;
    std::vector<AlertRequest> alerts;
    juce::StringArray opened;
    double elapsedMs = 0;
};

// An answer value that runCheck turns into the box's dismissResult, as if the box were closed
// instead of a button being pressed.
constexpr int kCloseBox = -1;

/** One check against the address, with the alert answered by the given button. */
CheckRun runCheck (const juce::String& address, HttpLimits limits, int answer = 1)
{
    // The address goes into the settings and the singleton is dropped, so the check reads both
    // from this test's HOME.
    storeSetting (kKeyUpdateService, address);
    VersionsManager::deleteInstance();

    CheckRun run;
    // The responder captures run by reference, so it is cleared again before run is returned.
    setAlertResponder ([&] (const AlertRequest& request)
    {
        run.alerts.push_back (request);
        return answer == kCloseBox ? request.dismissResult : answer;
    });
    {
        // The check lives only in this block, so it is destroyed before the responder is cleared.
        CheckUpdate check;
        check.getThread().limits = limits;
        check.onFinished = [&] (int code) { run.code = code; ++run.reports; };
        check.openWebPage = [&] (const juce::String& page) { run.opened.add (page); return true; };
        const auto start = juce::Time::getMillisecondCounterHiRes();
        check.startCheck();
        // runUntil gives up after 20 s; code then stays -1 and reports stays 0, which the
        // expectations catch.
        testing_support::runUntil ([&] { return run.reports > 0; }, 20000);
        run.elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;
        // A further 20 ms of loop gives a second, unwanted onFinished the chance to arrive while
        // the check still exists, so reports can reveal it.
        testing_support::runFor (20);
    }
    setAlertResponder ({});
    return run;
}

std::string answerWith (const std::string& code, const std::string& data)
{
    // Code and data are pasted in as they are, e.g. answerWith ("404", "[]") gives
    // {"code":404,"data":[]}, so quoted or malformed values can be built too.
    return R"({"code":)" + code + R"(,"data":)" + data + "}";
}

std::string paddedAnswer (size_t totalSize)
{
    // The head is 58 bytes and the tail 2, so the x run fills the rest, e.g. 1 MiB gives 1048516
    // x; totalSize must be at least 60.
    const std::string head = R"({"code":200,"data":[{"version":"1.3.2","debug":1}],"pad":")";
    const std::string tail = "\"}";
    return head + std::string (totalSize - head.size() - tail.size(), 'x') + tail;
}

LoopbackHttpServer::Reply replyOf (const std::string& body, int status = 200)
{
    // Any other reply field keeps its default.
    LoopbackHttpServer::Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}
} // namespace

// Every kind of answer: the result code, the list afterwards and what "data" holds then.
// A failed check keeps the list that was stored before (here one entry, 1.2.9).
TEST (CheckUpdate, AnswersFromTheService)
{
    // newer holds one 1.4.0 entry with debug 0, which is prompted; noneNewer holds 1.3.1 and a
    // debug 1.5.0, and the table expects no box for it.
    const std::string newer = answerWith ("200", R"([{"version":"1.4.0","debug":0,"site_page":"https://www.example.com/v140"}])");
    const std::string noneNewer = answerWith ("200", R"([{"version":"1.3.1","debug":0},{"version":"1.5.0","debug":1}])");

    // stalledHead never sends headers and slowBody stops after 10 body bytes; both run below with
    // a 300 ms total limit. bigUndeclared is a 2 MiB answer sent without a Content-Length.
    auto stalledHead = replyOf (newer);
    stalledHead.stallBeforeHeaders = true;
    auto slowBody = replyOf (newer);
    slowBody.stallAfterBodyBytes = 10;
    auto bigUndeclared = replyOf (paddedAnswer (2 * 1024 * 1024));
    bigUndeclared.sendContentLength = false;

    struct Case
    {
        const char* name;
        std::optional<LoopbackHttpServer::Reply> reply;   // none: the connection is refused
        // totalMs is the check's total timeout and also the bound for the elapsed time; stored and
        // list are the versions expected on disk and in memory; prompt is the version the box must
        // name, empty when no box may appear.
        int totalMs;
        int code;
        juce::StringArray stored;
        juce::StringArray list;
        juce::String prompt;
    };
    // The same single version as seedData; cases that expect it left the stored list untouched.
    const juce::StringArray seed { "1.2.9" };
    // In this table 4097 goes with JSON whose code is missing or not 200, and 4096 with refused,
    // stalled, oversized or unreadable answers; 4099 goes with answers that were taken. "200" as a
    // quoted text is still accepted, 1 MiB is accepted while 2 MiB is not, and of the five
    // versions in "bad versions beside a good one" only 1.4.2 survives.
    const Case cases[] = {
        { "newer version", replyOf (newer), 15000, 4099, { "1.4.0" }, { "1.4.0" }, "1.4.0" },
        { "no newer release", replyOf (noneNewer), 15000, 4099, { "1.3.1", "1.5.0" }, { "1.3.1", "1.5.0" }, {} },
        { "empty data", replyOf (answerWith ("200", "[]")), 15000, 4099, {}, { "1.3.1" }, {} },
        { "data not an array", replyOf (answerWith ("200", R"("none")")), 15000, 4099, {}, { "1.3.1" }, {} },
        { "code 404", replyOf (answerWith ("404", R"([{"version":"1.4.0","debug":0}])")), 15000, 4097, seed, seed, {} },
        { "code missing", replyOf (R"({"data":[]})"), 15000, 4097, seed, seed, {} },
        { "\"200\" as text", replyOf (answerWith (R"("200")", R"([{"version":"1.3.5","debug":1}])")), 15000, 4099, { "1.3.5" }, { "1.3.5" }, {} },
        { "not JSON", replyOf ("<html>busy</html>"), 15000, 4096, seed, seed, {} },
        { "HTTP 404 page", replyOf ("Not Found", 404), 15000, 4096, seed, seed, {} },
        { "empty body", replyOf (""), 15000, 4096, seed, seed, {} },
        { "nested too deep", replyOf (std::string (5000, '[') + std::string (5000, ']')), 15000, 4096, seed, seed, {} },
        { "nesting hidden in single quotes", replyOf ("['" + std::string (60000, ']') + "'," + std::string (60000, '[')), 15000, 4096, seed, seed, {} },
        { "body ends in a lead byte", replyOf ("\xF0"), 15000, 4096, seed, seed, {} },
        { "overlong form in a text", replyOf (answerWith ("200", "[{\"version\":\"1.4.0\",\"debug\":0,\"name\":\"\xC0\xAF\"}]")), 15000, 4096, seed, seed, {} },
        { "bad versions beside a good one",
          replyOf (answerWith ("200", R"([{"version":"-1.-1.-1","debug":0},{"version":"1.256.0","debug":0},{"version":")"
                                          + std::string (200000, '9') + R"(","debug":0},{"version":"1.4.2","debug":0},{"version":"1.3.1.","debug":0}])")),
          15000, 4099, { "1.4.2" }, { "1.4.2" }, "1.4.2" },
        { "refused connection", std::nullopt, 15000, 4096, seed, seed, {} },
        { "no answer at all", stalledHead, 300, 4096, seed, seed, {} },
        { "slow body", slowBody, 300, 4096, seed, seed, {} },
        { "1 MiB body", replyOf (paddedAnswer (1024 * 1024)), 15000, 4099, { "1.3.2" }, { "1.3.2" }, {} },
        { "2 MiB body", replyOf (paddedAnswer (2 * 1024 * 1024)), 15000, 4096, seed, seed, {} },
        { "2 MiB body, length not declared", bigUndeclared, 15000, 4096, seed, seed, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTempHome home;
        storeSetting (kUpdateCacheKey, seedData);

        std::unique_ptr<LoopbackHttpServer> server;
        // With no server the default address is an unused loopback port, so the connection is
        // refused.
        juce::String address = "http://127.0.0.1:" + juce::String (testing_support::unusedLoopbackPort());
        if (c.reply)
        {
            server = std::make_unique<LoopbackHttpServer> (*c.reply);
            address = server->address();
        }

        HttpLimits limits;
        // Only the total timeout is set; the other limits keep their defaults.
        limits.totalTimeoutMs = c.totalMs;
        const auto run = runCheck (address, limits);

        EXPECT_EQ (run.code, c.code);
        EXPECT_EQ (run.reports, 1);
        // 3 s of slack above the total timeout bounds how long a stalled reply may hold up the
        // check.
        EXPECT_LT (run.elapsedMs, c.totalMs + 3000.0);
        const auto stored = storedVersions();
        // Every case must leave a readable stored list, even when the answer was refused, because
        // the seed stays.
        ASSERT_TRUE (stored.has_value());
        EXPECT_EQ (*stored, c.stored);
        EXPECT_EQ (listVersions(), c.list);
        if (c.prompt.isEmpty())
            EXPECT_TRUE (run.alerts.empty());
        else
        {
            ASSERT_EQ (run.alerts.size(), 1u);
            EXPECT_EQ (run.alerts[0].title, "New version");
            EXPECT_TRUE (run.alerts[0].message.contains ("Version(" + c.prompt + ")"));
            EXPECT_EQ (run.alerts[0].buttons, juce::StringArray ({ "Download", "Cancel" }));
        }
        EXPECT_TRUE (run.opened.isEmpty());   // every prompt here is answered "Cancel"
        if (server != nullptr)
        {
            // The one request must ask for the product path with id 9, the same path
            // makeUpdateRequestUrl builds in RequestAddress.
            EXPECT_EQ (server->requestLines()[0],
                       "GET /software_info/tp5/public/index.php?s=/getAppInfo/9 HTTP/1.1");
        }
    }
    VersionsManager::deleteInstance();
}

// The prompt opens only the newest release's page, only on "Download" and only when the
// address is a plain web address.
TEST (CheckUpdate, DownloadPromptOpensOnlySafePages)
{
    struct Case
    {
        const char* name;
        const char* sitePage;
        int answer;
        bool opened;
    };
    // Both entries are newer; the box names 1.5.0, and only its page may open. Answer 0 is
    // "Download" and 1 is "Cancel", in the button order checked above.
    const Case cases[] = {
        { "download", "https://www.example.com/v150", 0, true },
        { "cancel", "https://www.example.com/v150", 1, false },
        { "box closed", "https://www.example.com/v150", kCloseBox, false },
        { "command in the address", "https://www.example.com/$(reboot)", 0, false },
        { "local program", "file:///usr/bin/xterm", 0, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTempHome home;
        const auto body = answerWith ("200", juce::String (R"([{"version":"1.4.0","debug":0,"site_page":"https://www.example.com/v140"},)"
                                                           R"({"version":"1.5.0","debug":0,"site_page":")" + juce::String (c.sitePage) + "\"}]").toStdString());
        LoopbackHttpServer server (replyOf (body));
        // Default HttpLimits here, so none of these cases hits a timeout on purpose.
        const auto run = runCheck (server.address(), {}, c.answer);

        EXPECT_EQ (run.code, 4099);
        ASSERT_EQ (run.alerts.size(), 1u);
        EXPECT_TRUE (run.alerts[0].message.contains ("Version(1.5.0)"));
        // When a page is opened it is exactly the 1.5.0 page, never the 1.4.0 one.
        EXPECT_EQ (run.opened, c.opened ? juce::StringArray (c.sitePage) : juce::StringArray());
    }
    VersionsManager::deleteInstance();
}

// A redirect is not followed, wherever it points: the check ends as with no answer.
TEST (CheckUpdate, RedirectsAreNotFollowed)
{
    ScopedTempHome home;
    storeSetting (kUpdateCacheKey, seedData);
    // elsewhere answers with 1.9.0, so following the redirect would put that version in the list.
    LoopbackHttpServer elsewhere (replyOf (answerWith ("200", R"([{"version":"1.9.0","debug":0}])")));
    auto redirect = replyOf (answerWith ("200", R"([{"version":"1.8.0","debug":0}])"), 302);
    // The Location header points the 302 at the second server.
    redirect.extraHeaders = "Location: " + elsewhere.address().toStdString() + "/answer\r\n";
    LoopbackHttpServer server (redirect);

    const auto run = runCheck (server.address(), {});
    EXPECT_EQ (run.code, 4096);
    EXPECT_EQ (listVersions(), juce::StringArray ("1.2.9"));
    EXPECT_TRUE (run.alerts.empty());
    // The redirecting server saw exactly one request and the other server none.
    EXPECT_EQ (server.requestLines().size(), 1);
    EXPECT_TRUE (elsewhere.requestLines().isEmpty());
    VersionsManager::deleteInstance();
}

// Texts the JSON reader must refuse before they reach the recursive parser, and plain JSON
// it must still take.
TEST (CheckUpdate, AnswerTextIsCheckedBeforeParsing)
{
    // deep repeats open n times, e.g. deep ("[", 3) gives "[[[".
    const auto deep = [] (const std::string& open, int n) { std::string t; for (int i = 0; i < n; ++i) t += open; return t; };
    const std::string entry = R"({"version":"1.3.4","debug":1})";
    struct Case
    {
        const char* name;
        std::string body;
        int code;
    };
    // "64 levels" is the outer object plus 63 brackets and is taken; "65 levels" adds one bracket
    // and is refused. The digit, exponent and overflowing-code cases mark where a number is
    // refused outright (4096) and where it is read but rejected as a code (4097).
    const Case cases[] = {
        { "escapes, unicode and numbers", R"( {"code":2e2,"x":[-0.5,1E+3,true,false,null,"\"\\\/\b\f\n\r\t\u00e9'"],"data":[)" + entry + "]}\n", 4099 },
        { "non-ASCII text", "{\"code\":200,\"data\":[{\"version\":\"1.3.4\",\"name\":\"\xE9\x9F\xB3\"}]}", 4099 },
        { "64 levels", R"({"code":200,"data":[)" + entry + R"(],"x":)" + deep ("[", 63) + std::string (63, ']') + "}", 4099 },
        { "65 levels", R"({"code":200,"data":[)" + entry + R"(],"x":)" + deep ("[", 64) + std::string (64, ']') + "}", 4096 },
        { "deep objects", deep ("{\"a\":", 70000), 4096 },
        { "deep and unclosed", deep ("[", 70000), 4096 },
        { "minus before a quote", "[-' ," + deep ("[", 70000), 4096 },
        { "single-quoted value", R"({"code":200,"data":'x'})", 4096 },
        { "escaped quote ends nothing", "[\"\\\"" + std::string (70000, ']') + "\"," + deep ("[", 70000), 4096 },
        { "unknown escape", R"({"code":200,"data":"\x"})", 4096 },
        { "raw line break in a text", "{\"code\":200,\"data\":\"a\nb\"}", 4096 },
        { "trailing text", R"({"code":200,"data":[]} x)", 4096 },
        { "leading zero", R"({"code":0200,"data":[]})", 4096 },
        { "code beyond int", R"({"code":2e22,"data":[]})", 4097 },
        { "code wrapping to 200", R"({"code":4294967496,"data":[]})", 4097 },
        { "code beyond double", R"({"code":-1e999,"data":[]})", 4097 },
        { "18 integer digits", R"({"code":123456789012345678,"data":[]})", 4097 },
        { "19 integer digits", R"({"code":1234567890123456789,"data":[]})", 4096 },
        { "4 exponent digits", R"({"code":2e0002,"data":[]})", 4099 },
        { "exponent beyond int", R"({"code":2e00000000000000000040000000000000000002,"data":[]})", 4096 },
        { "numbers beyond int in an entry", R"({"code":200,"data":[{"version":"1.3.4","debug":1e30,"product_id":-1e300,)"
                                            R"("products":[{"id":9e99,"software_id":1e10}]}]})", 4099 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTempHome home;
        VersionsManager::deleteInstance();
        // answerText checks the raw bytes and takeUpdateAnswer parses the text and fills the list;
        // its return value is the same code the check reports.
        EXPECT_EQ (takeUpdateAnswer (answerText (c.body.data(), c.body.size())), c.code);
    }
    VersionsManager::deleteInstance();
}

TEST (CheckUpdate, AnswerBytesMustBeUtf8)
{
    // Each byte sequence is paired with whether answerText must accept it; the empty sequence
    // counts as refused.
    const std::pair<std::string, bool> cases[] = {
        { "plain", true }, { "\xC3\xA9", true }, { "\xE2\x82\xAC", true }, { "\xF0\x9F\x8E\xB8", true },
        { "\xF4\x8F\xBF\xBF", true }, { "", false }, { "\xF0", false }, { "a\xC3", false },
        { "\xE2\x82", false }, { "\x80", false }, { "\xC0\xAF", false }, { "\xE0\x80\xAF", false },
        { "\xED\xA0\x80", false }, { "\xF4\x90\x80\x80", false }, { "\xF8\x88\x80\x80\x80", false },
        { "\xC3\x28", false },
    };
    for (auto& [bytes, valid] : cases)
    {
        // A refused sequence comes back as an empty string, so isNotEmpty tells whether it was
        // accepted; an accepted one must come back byte for byte.
        const auto text = answerText (bytes.data(), bytes.size());
        // The bytes are printed in hex on failure, since most of them cannot be printed as text.
        EXPECT_EQ (text.isNotEmpty(), valid) << juce::String::toHexString (bytes.data(), (int) bytes.size());
        if (valid)
        {
            EXPECT_EQ (text.toStdString(), bytes);
        }
    }
}

// Destroying the check while the service hangs ends it at once and reports nothing.
TEST (CheckUpdate, DestroyedWhileWaitingReportsNothing)
{
    ScopedTempHome home;
    // The server takes the request but never sends headers, so the worker stays blocked in the
    // fetch.
    auto reply = replyOf ("{}");
    reply.stallBeforeHeaders = true;
    LoopbackHttpServer server (reply);
    storeSetting (kKeyUpdateService, server.address());
    VersionsManager::deleteInstance();

    int reports = 0;
    auto check = std::make_unique<CheckUpdate>();
    check->onFinished = [&] (int) { ++reports; };
    check->startCheck();
    // Waiting until the server has seen the request ensures that the check is destroyed during the
    // wait, not before the fetch starts.
    ASSERT_TRUE (testing_support::runUntil ([&] { return server.requestLines().size() == 1; }, 5000));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Destroying the check must return within 2 s, although the service never answers.
    check.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
    // 100 ms of loop gives any queued report the chance to arrive; none may arrive.
    testing_support::runFor (100);
    EXPECT_EQ (reports, 0);
    VersionsManager::deleteInstance();
}

// The worker only fetches: the answer reaches the list and the settings file on the message
// thread, so nothing is stored while that thread does not run its loop.
TEST (CheckUpdate, AnswerIsStoredOnTheMessageThread)
{
    ScopedTempHome home;
    storeSetting (kUpdateCacheKey, seedData);
    LoopbackHttpServer server (replyOf (answerWith ("200", R"([{"version":"1.3.1","debug":0}])")));
    storeSetting (kKeyUpdateService, server.address());
    VersionsManager::deleteInstance();

    int reports = 0;
    CheckUpdate check;
    check.onFinished = [&] (int) { ++reports; };
    check.startCheck();
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    // Only sleeping, not running the loop, so anything posted to the message thread stays queued.
    while (check.getThread().isThreadRunning() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    ASSERT_FALSE (check.getThread().isThreadRunning());
    EXPECT_EQ (server.requestLines().size(), 1);
    // The worker has finished and the request was served, yet the settings still hold the seed and
    // no report has come.
    EXPECT_EQ (*storedVersions(), juce::StringArray ("1.2.9"));
    EXPECT_EQ (reports, 0);

    // Running the loop delivers the posted answer, which stores 1.3.1 and reports once.
    ASSERT_TRUE (testing_support::runUntil ([&] { return reports == 1; }, 5000));
    EXPECT_EQ (*storedVersions(), juce::StringArray ("1.3.1"));
    EXPECT_EQ (listVersions(), juce::StringArray ("1.3.1"));
    VersionsManager::deleteInstance();
}

// An address that is not a web address is never fetched (a file: address would read a file).
TEST (CheckUpdate, ServiceAddressMustBeAWebAddress)
{
    ScopedTempHome home;
    const auto file = home.home().getChildFile ("answer.json");
    file.replaceWithText (answerWith ("200", R"([{"version":"1.9.0","debug":0}])"));
    // The file holds a valid answer with 1.9.0, but the check must refuse the address and leave
    // the list at 1.3.1, the value a HOME with nothing stored gives.
    const auto run = runCheck ("file://" + file.getFullPathName(), {});
    EXPECT_EQ (run.code, 4096);
    EXPECT_EQ (listVersions(), juce::StringArray ("1.3.1"));
    VersionsManager::deleteInstance();
}

TEST (CheckUpdate, RequestAddress)
{
    // The trailing slash of the base is not doubled, and the path carries product id 9.
    EXPECT_EQ (makeUpdateRequestUrl ("https://update.example.com/"),
               "https://update.example.com/software_info/tp5/public/index.php?s=/getAppInfo/9");
    ScopedTempHome home;
    // In a fresh HOME with no stored address, the default address comes back without a trailing
    // slash.
    EXPECT_EQ (getUpdateServiceAddress(), "https://update.example.com");
}

// How the answer's entries are read: present keys, missing keys, the product filter.
TEST (CheckUpdate, AnswerEntriesFillTheList)
{
    ScopedTempHome home;
    VersionsManager::deleteInstance();
    // One full entry and one empty object; every key that is missing falls back to the defaults
    // checked below.
    const juce::String body = R"({"code":200,"data":[
        {"product_id":9,"version":"1.4.0","site_page":"https://www.example.com/page","down_url":"https://www.example.com/file",
         "description":"Release","md5":"abc","fmwr_ver":"1.2.0,1.3.0","debug":"0","name":"ignored",
         "products":[{"id":9,"software_id":5,"firewares":[{"product_id":9,"version":"1.3.0","software_id":7,"debug":0},{}]},
                     {"id":8,"software_id":6,"firewares":[{"version":"9.9.9"}]},
                     {"software_id":4}],
         "latest_firmware":{"product_id":9,"version":"1.3.0","site_page":"https://www.example.com/fw","md5":12}},
        {}]})";
    EXPECT_EQ (takeUpdateAnswer (body), 4099);

    auto& list = VersionsManager::getInstance()->getSoftwareList();
    ASSERT_EQ (list.size(), 2);

    const auto& full = *list[0];
    EXPECT_EQ (full.productId, 9);
    EXPECT_EQ (full.version, "1.4.0");
    EXPECT_EQ (full.sitePage, "https://www.example.com/page");
    EXPECT_EQ (full.downloadUrl, "https://www.example.com/file");
    EXPECT_EQ (full.description, "Release");
    EXPECT_EQ (full.md5, "abc");
    // The text "0" in the answer is read as the number 0.
    EXPECT_EQ (full.debug, 0);
    // The comma-separated fmwr_ver is split into separate versions.
    EXPECT_EQ (full.firmwareVersions, juce::StringArray ({ "1.2.0", "1.3.0" }));
    // The default product stays beside the one of product 9; products 8 and none are dropped.
    ASSERT_EQ (full.products.size(), 2);
    // This default product has softwareId 9 and no firmware.
    EXPECT_EQ (full.products[0]->softwareId, 9);
    EXPECT_EQ (full.products[0]->firmware.size(), 0);
    const auto& product = *full.products[1];
    EXPECT_EQ (product.productId, 9);
    EXPECT_EQ (product.softwareId, 5);
    ASSERT_EQ (product.firmware.size(), 2);
    EXPECT_EQ (product.firmware[0]->version, "1.3.0");
    // The number 7 in the answer is kept as the text "7".
    EXPECT_EQ (product.firmware[0]->softwareId, "7");
    EXPECT_EQ (product.firmware[0]->debug, 0);
    // The empty firmware object {} gets -1 for its numbers and texts and debug 1.
    EXPECT_EQ (product.firmware[1]->productId, -1);
    EXPECT_EQ (product.firmware[1]->version, "-1");
    EXPECT_EQ (product.firmware[1]->md5, "-1");
    EXPECT_EQ (product.firmware[1]->debug, 1);
    EXPECT_EQ (full.latestFirmware->version, "1.3.0");
    EXPECT_EQ (full.latestFirmware->sitePage, "https://www.example.com/fw");
    // The number 12 given as md5 is read as the text "12".
    EXPECT_EQ (full.latestFirmware->md5, "12");
    // A key missing from latest_firmware gives "-1".
    EXPECT_EQ (full.latestFirmware->downloadUrl, "-1");

    const auto& empty = *list[1];
    // The empty entry gets the entry defaults, which are not the -1 values used for firmware.
    EXPECT_EQ (empty.productId, 3);
    EXPECT_EQ (empty.version, "0.0");
    EXPECT_EQ (empty.sitePage, "0.0");
    EXPECT_EQ (empty.downloadUrl, "0.0");
    EXPECT_EQ (empty.description, "Korvalin II");
    EXPECT_EQ (empty.md5, "0.0");
    EXPECT_EQ (empty.debug, 1);
    EXPECT_EQ (empty.firmwareVersions, juce::StringArray ("1.0"));
    EXPECT_EQ (empty.products.size(), 1);
    // An entry without latest_firmware still gets one, with its own defaults: md5 "1" and debug
    // -1.
    EXPECT_EQ (empty.latestFirmware->productId, -1);
    EXPECT_EQ (empty.latestFirmware->version, "-1");
    EXPECT_EQ (empty.latestFirmware->md5, "1");
    EXPECT_EQ (empty.latestFirmware->debug, -1);

    // The stored form: site page under "fileURL", download URL under "pageURL".
    const auto xml = juce::parseXML (storedData());
    ASSERT_NE (xml, nullptr);
    const auto* software = xml->getChildByName ("software");
    ASSERT_NE (software, nullptr);
    // The site page is stored under "fileURL" and the download URL under "pageURL".
    EXPECT_EQ (software->getStringAttribute ("fileURL"), "https://www.example.com/page");
    EXPECT_EQ (software->getStringAttribute ("pageURL"), "https://www.example.com/file");
    EXPECT_EQ (software->getStringAttribute ("firmwareVersions"), "1.2.0,1.3.0");
    VersionsManager::deleteInstance();
}
