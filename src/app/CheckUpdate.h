#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstddef>
#include <functional>

/** Settings key holding the update service's address (scheme and host, optionally a port). */
extern const juce::String kKeyUpdateService;        // "UpdateService"
/** The address used when the settings name none. */
extern const juce::String kDefaultUpdateService;    // "https://update.example.com"

/** The update service's address from the settings file, else the default. */
juce::String getUpdateServiceAddress();

/** The full request for the device type 9 on the given service address. */
juce::String makeUpdateRequestUrl (const juce::String& serviceAddress);

/** Result codes of an update check. */
enum CheckUpdateResult
{
    CHECK_NO_ANSWER = 4096,     // empty body (no connection, time-out, cap, abort) or not JSON
    CHECK_BAD_CODE = 4097,      // the answer's "code" is not 200
    CHECK_STORED = 4099         // the answer was taken and stored
};

struct HttpResponse
{
    int statusCode = 0;
    juce::StringPairArray headers;
    juce::String body;          // empty when no stream was opened or a limit was hit
};

/** Bounds of one transfer. A body above maxBodyBytes, or a transfer still running after
    totalTimeoutMs, gives an empty body. */
struct HttpLimits
{
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 15000;
    size_t maxBodyBytes = 1024 * 1024;
};

/** A GET of the URL with the parameters added to its query; the transfer is cancelled as soon
    as the abort flag is set. */
HttpResponse httpGet (const std::atomic<bool>& abortFlag, const juce::String& url,
                      const juce::StringPairArray& parameters, const HttpLimits& limits = {});

/** Takes an answer body into VersionsManager and the settings file and returns the result
    code; runs on the message thread. */
int takeUpdateAnswer (const juce::String& body);

/** The worker thread that performs one update check. */
class CheckUpdateThread : public juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() { masterReference.clear(); }
        virtual void updateCheckFinished (int code, juce::var data) = 0;

    private:
        friend class juce::WeakReference<Listener>;
        juce::WeakReference<Listener>::Master masterReference;
    };

    explicit CheckUpdateThread (Listener* listener);
    ~CheckUpdateThread() override;

    void run() override;

    /** Stops a running check without a report and waits for the thread to end. */
    void stop();

    /** Bounds of the transfer; set before the thread starts. */
    HttpLimits limits;

private:
    std::atomic<bool> stopFlag { false };
    juce::WeakReference<Listener> listener;
    std::atomic<bool> abortFlag { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckUpdateThread)
};

/** The invisible component that runs the update check at start-up, offers a newer version's
    download page and then reports to its owner. */
class CheckUpdate : public juce::Component,
                    public CheckUpdateThread::Listener
{
public:
    CheckUpdate();
    ~CheckUpdate() override;

    /** Starts the one check. */
    void startCheck();

    void updateCheckFinished (int code, juce::var data) override;

    /** Called on the message thread with the result code once the check has ended. */
    std::function<void (int)> onFinished;

    /** Opens a web page; the default starts the browser. Only safe addresses reach it. */
    std::function<bool (const juce::String&)> openWebPage;

    CheckUpdateThread& getThread() { return thread; }

private:
    CheckUpdateThread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckUpdate)
};
