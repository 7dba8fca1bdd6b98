#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <climits>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support
{
/** A small HTTP server on 127.0.0.1: answers every connection with one scripted reply on its
    own thread, one connection at a time, and stops by itself after its lifetime. */
class LoopbackHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        bool sendContentLength = true;
        bool stallBeforeHeaders = false;         // accept, read the request, never answer
        size_t stallAfterBodyBytes = SIZE_MAX;   // send this much of the body, then hold the line
        std::string extraHeaders;                // whole header lines, each ending in "\r\n"
    };

    explicit LoopbackHttpServer (Reply reply, int lifetimeMs = 10000);
    ~LoopbackHttpServer();

    int port() const { return boundPort; }
    /** "http://127.0.0.1:<port>" */
    juce::String address() const;
    /** The first line of every request received so far. */
    juce::StringArray requestLines() const;

private:
    void serve();
    void handle (int client);
    void hold (int client);
    bool stopping() const;

    const Reply reply;
    const juce::uint32 stopAt;
    int listener = -1;
    int boundPort = 0;
    std::atomic<bool> stop { false };
    mutable std::mutex lock;
    juce::StringArray requests;
    std::thread worker;
};

/** A port on 127.0.0.1 on which nothing listens. */
int unusedLoopbackPort();
} // namespace testing_support
