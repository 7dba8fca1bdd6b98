#include "app/CheckUpdate.h"

#include "model/VersionsManager.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/VersionText.h"
#include "platform/WebBrowser.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

const juce::String kKeyUpdateService ("UpdateService");
const juce::String kDefaultUpdateService ("https://update.example.com");

juce::String getUpdateServiceAddress()
{
    auto props = openSettingsFile();
    if (auto* settings = props->getUserSettings())
    {
        const auto stored = settings->getValue (kKeyUpdateService).trim();
        if (stored.isNotEmpty())
            return stored;
    }
    return kDefaultUpdateService;
}

juce::String makeUpdateRequestUrl (const juce::String& serviceAddress)
{
    auto base = serviceAddress;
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
    TransferWatchdog (juce::WebInputStream& s, const std::atomic<bool>& abort, int timeoutMs)
        : stream (s), abortFlag (abort),
          deadline (std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs)),
          worker ([this] { watch(); })
    {
    }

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

HttpResponse httpGet (const std::atomic<bool>& abortFlag, const juce::String& urlText,
                      const juce::StringPairArray& parameters, const HttpLimits& limits)
{
    HttpResponse response;
    if (abortFlag.load())
        return response;

    auto text = urlText;
    for (int i = 0; i < parameters.size(); ++i)
        text << (text.containsChar ('?') ? "&" : "?")
             << juce::URL::addEscapeChars (parameters.getAllKeys()[i], true) << "="
             << juce::URL::addEscapeChars (parameters.getAllValues()[i], true);

    juce::WebInputStream stream (juce::URL::createWithoutParsing (text), false);
    stream.withConnectionTimeout (limits.connectTimeoutMs);

    juce::MemoryBlock body;
    {
        TransferWatchdog watchdog (stream, abortFlag, limits.totalTimeoutMs);
        AbortCallback progress (abortFlag);

        if (! stream.connect (&progress) || watchdog.hasCancelled())
            return response;

        response.statusCode = stream.getStatusCode();
        response.headers = stream.getResponseHeaders();

        const auto declared = stream.getTotalLength();
        if (declared > (juce::int64) limits.maxBodyBytes)
            return response;

        char buffer[16384];
        while (! stream.isExhausted())
        {
            const auto room = limits.maxBodyBytes + 1 - body.getSize();
            const int got = stream.read (buffer, (int) juce::jmin ((size_t) sizeof (buffer), room));
            if (got <= 0)
                break;
            body.append (buffer, (size_t) got);
            if (body.getSize() > limits.maxBodyBytes)
                return response;
        }

        if (watchdog.hasCancelled() || stream.isError())
            return response;
    }

    response.body = juce::String::fromUTF8 (static_cast<const char*> (body.getData()), (int) body.getSize());
    return response;
}

// The answer --------------------------------------------------------------------------------

namespace
{
/** True when arrays and objects nest deeper than the parser can take on a worker's stack. */
bool nestsTooDeep (const juce::String& text, int limit)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (auto c : text)
    {
        if (inString)
        {
            if (escaped)            escaped = false;
            else if (c == '\\')     escaped = true;
            else if (c == '"')      inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return true;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return false;
}

juce::String textOf (const juce::var& object, const char* key, const juce::String& missing)
{
    return object.getProperty (key, missing).toString();
}

int intOf (const juce::var& object, const char* key, int missing)
{
    return (int) object.getProperty (key, missing);
}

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

SoftwareInfo* softwareFromAnswer (const juce::var& entry)
{
    auto info = std::make_unique<SoftwareInfo>();
    info->productId = intOf (entry, "product_id", 3);
    info->version = textOf (entry, "version", "0.0");
    info->sitePage = textOf (entry, "site_page", "0.0");
    info->downloadUrl = textOf (entry, "down_url", "0.0");
    info->description = textOf (entry, "description", "Korvalin II");
    info->md5 = textOf (entry, "md5", "0.0");
    info->firmwareVersions = splitAtChar (textOf (entry, "fmwr_ver", "1.0"), ',');
    info->debug = intOf (entry, "debug", 1);

    if (auto* products = entry.getProperty ("products", {}).getArray())
    {
        for (auto& element : *products)
        {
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
    fillFirmware (*latest, entry.getProperty ("latest_firmware", {}), -1, "1");
    info->latestFirmware = std::move (latest);
    return info.release();
}
} // namespace

int takeUpdateAnswer (const juce::String& body)
{
    auto& versions = *VersionsManager::getInstance();

    juce::var answer;
    if (body.isEmpty() || nestsTooDeep (body, 64) || juce::JSON::parse (body, answer).failed())
    {
        versions.loadFromSettings();
        return CHECK_NO_ANSWER;
    }

    if ((int) answer.getProperty ("code", 0) != 200)
    {
        versions.loadFromSettings();
        return CHECK_BAD_CODE;
    }

    if (auto* entries = answer.getProperty ("data", {}).getArray())
        for (auto& entry : *entries)
            versions.addSoftware (softwareFromAnswer (entry));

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
    stop();
}

void CheckUpdateThread::stop()
{
    stopFlag = true;
    abortFlag = true;
    stopThread (-1);
}

void CheckUpdateThread::run()
{
    const auto address = getUpdateServiceAddress();
    HttpResponse response;
    // Only web addresses: the stream would read local files for a file: address.
    if (platform::isSafeWebAddress (address))
        response = httpGet (abortFlag, makeUpdateRequestUrl (address), {}, limits);

    if (stopFlag.load())
        return;

    // The answer goes into the version list and the settings file on the message thread,
    // where every other settings write happens.
    juce::MessageManager::callAsync ([target = listener, body = response.body]
    {
        const int code = takeUpdateAnswer (body);
        if (auto* l = target.get())
            l->updateCheckFinished (code, {});
    });
}

// The component ------------------------------------------------------------------------------

CheckUpdate::CheckUpdate() : openWebPage (platform::openWebAddress), thread (this)
{
    setVisible (false);
}

CheckUpdate::~CheckUpdate()
{
    thread.stop();
}

void CheckUpdate::startCheck()
{
    thread.startThread();
}

void CheckUpdate::updateCheckFinished (int code, juce::var)
{
    if (code == CHECK_STORED)
    {
        if (auto* newest = VersionsManager::getInstance()->getNewestSoftware())
        {
            AlertRequest request;
            request.title = TRANS ("New version");
            request.message = TRANS (" has new version, would you want to download the latest Version(")
                              + newest->version + TRANS (") detected. Download now?");
            request.buttons = { TRANS ("Download"), TRANS ("Cancel") };
            request.dismissResult = 1;
            const auto page = newest->sitePage;
            if (runAlert (request) == 0 && platform::isSafeWebAddress (page) && openWebPage)
                openWebPage (page);
        }
    }

    if (onFinished)
        onFinished (code);
}
