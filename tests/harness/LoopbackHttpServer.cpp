#include "harness/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support
{
namespace
{
// Port 0 lets the system pick a free port, which getsockname then reads back into port; on any
// failure the socket is closed, -1 is returned and port is left as it was.
int openListener (int& port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof (address);
    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (fd, 8) != 0
        || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        ::close (fd);
        return -1;
    }
    port = ntohs (address.sin_port);
    return fd;
}

// True only when data or a connection is ready within ms; a time-out and a poll error both give
// false.
bool waitReadable (int fd, int ms)
{
    pollfd p { fd, POLLIN, 0 };
    return ::poll (&p, 1, ms) > 0;
}

// Loops because send may take only part of the data; MSG_NOSIGNAL makes a peer that has gone give
// a false return instead of a SIGPIPE that would end the test process.
bool sendAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto sent = ::send (fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= (size_t) sent;
    }
    return true;
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer (Reply r, int lifetimeMs)
    : reply (std::move (r)), stopAt (juce::Time::getMillisecondCounter() + (juce::uint32) lifetimeMs)
{
    // When the listener cannot be opened, no worker starts and port() stays 0.
    listener = openListener (boundPort);
    if (listener >= 0)
        worker = std::thread ([this] { serve(); });
}

// The worker is joined before the listener is closed, so serve() never polls or accepts on a
// closed descriptor.
LoopbackHttpServer::~LoopbackHttpServer()
{
    stop = true;
    if (worker.joinable())
        worker.join();
    if (listener >= 0)
        ::close (listener);
}

juce::String LoopbackHttpServer::address() const
{
    return "http://127.0.0.1:" + juce::String (boundPort);
}

juce::StringArray LoopbackHttpServer::requestLines() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return requests;
}

bool LoopbackHttpServer::stopping() const
{
    return stop.load() || juce::Time::getMillisecondCounter() >= stopAt;
}

void LoopbackHttpServer::serve()
{
    while (! stopping())
    {
        if (! waitReadable (listener, 20))
            continue;
        const int client = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        handle (client);
        ::close (client);
    }
}

// Reading stops at the blank line that ends the head, at 16384 bytes or after 2 s; a client that
// closes or runs past the deadline is dropped unrecorded, while a head that hits the size bound
// unfinished is still recorded.
void LoopbackHttpServer::handle (int client)
{
    // The request head, bounded in size and time.
    std::string head;
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    while (head.find ("\r\n\r\n") == std::string::npos && head.size() < 16384)
    {
        if (stopping() || juce::Time::getMillisecondCounter() >= deadline)
            return;
        if (! waitReadable (client, 20))
            continue;
        char buffer[1024];
        const auto got = ::recv (client, buffer, sizeof (buffer), 0);
        if (got <= 0)
            return;
        head.append (buffer, (size_t) got);
    }
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Everything up to the first CRLF; a head without one is recorded whole, since find then
        // gives npos and substr takes the rest.
        requests.add (juce::String (head.substr (0, head.find ("\r\n"))));
    }

    if (reply.stallBeforeHeaders)
        return hold (client);

    std::string out = "HTTP/1.1 " + std::to_string (reply.status) + " Reply\r\n"
                      "Content-Type: application/json\r\nConnection: close\r\n";
    if (reply.sendContentLength)
        out += "Content-Length: " + std::to_string (reply.body.size()) + "\r\n";
    out += reply.extraHeaders + "\r\n";
    if (! sendAll (client, out.data(), out.size()))
        return;

    // With the default SIZE_MAX the whole body goes out; a smaller value sends that prefix and
    // then holds the connection open without closing it.
    const auto sendable = std::min (reply.body.size(), reply.stallAfterBodyBytes);
    if (! sendAll (client, reply.body.data(), sendable))
        return;
    if (sendable < reply.body.size())
        return hold (client);
    ::shutdown (client, SHUT_WR);
    // Let the client read to the end before the line is closed.
    while (! stopping() && waitReadable (client, 20))
    {
        char buffer[256];
        if (::recv (client, buffer, sizeof (buffer), 0) <= 0)
            break;
    }
}

void LoopbackHttpServer::hold (int client)
{
    // Until the client gives up or the server stops.
    while (! stopping())
    {
        if (! waitReadable (client, 20))
            continue;
        char buffer[256];
        if (::recv (client, buffer, sizeof (buffer), 0) <= 0)
            return;
    }
}

// The port was free when it was read, but nothing reserves it afterwards; 0 when no listener could
// be opened.
int unusedLoopbackPort()
{
    int port = 0;
    const int fd = openListener (port);
    if (fd >= 0)
        ::close (fd);
    return port;
}
} // namespace testing_support
