// A tiny HTTP/1.1 server on 127.0.0.1 for tests that fetch: one scripted behaviour, its own thread, and a record of
// the requests it read. Every connection is answered and closed in turn; the destructor stops it at once, also in
// the middle of a reply or while it keeps a client waiting.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support
{
class LocalHttpServer
{
public:
    struct Behaviour
    {
        enum class Kind
        {
            reply,       // status and body
            redirects,   // `hops` redirects through /hop/1 .. /hop/N, then status and body
            redirectTo,  // one redirect to `location`
            largeBody,   // a JSON object with a usable version, padded to `size` bytes
            neverAnswer, // reads the request and keeps the connection open without a word
            closeAtOnce  // closes each connection as soon as it is accepted
        };

        Kind kind = Kind::reply;
        int status = 200;
        std::string body;
        int hops = 0;
        std::string location;
        std::size_t size = 0;
        bool declareLength = true;
    };

    static Behaviour reply(std::string body, int status = 200);
    static Behaviour redirects(int hops, std::string finalBody);
    static Behaviour redirectTo(std::string location);
    static Behaviour largeBody(std::size_t size, bool declareLength);
    static Behaviour neverAnswer();
    static Behaviour closeAtOnce();

    explicit LocalHttpServer(Behaviour behaviour);
    ~LocalHttpServer();

    int port() const noexcept { return listeningPort; }
    std::string address(const std::string& path) const;

    int connectionsAccepted() const noexcept { return accepted.load(); }

    // The first line of every request read, such as "GET /path HTTP/1.1".
    std::vector<std::string> requestLines() const;
    // The header names of every request read, in order.
    std::vector<std::vector<std::string>> requestHeaderNames() const;

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

private:
    void serve();
    void answer(int connection);
    bool readRequestHead(int connection, std::string& head);
    bool waitFor(int fd, short events);
    bool sendAll(int connection, const std::string& bytes);
    std::string response(const std::string& path) const;

    const Behaviour behaviour;
    int listenSocket = -1;
    int wakePipe[2] = { -1, -1 };
    int listeningPort = 0;
    std::atomic<int> accepted { 0 };
    mutable std::mutex lock;
    std::vector<std::string> heads;
    std::thread thread;
};
} // namespace test_support
