#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace test_support
{
namespace
{
// Reading stops at 16 KiB even if no blank line has arrived; the head read so far is still
// recorded and answered.
constexpr std::size_t kLongestHead = 16 * 1024;
// Large bodies go out in 64 KiB pieces, so no string of the full body size is ever built.
constexpr std::size_t kSendChunk = 64 * 1024;

// Codes the switch does not list get the generic "Status".
const char* reason(int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// Every reply says Connection: close, which matches serve() closing each connection after one
// answer. Each extra header must end in CRLF; the final CRLF makes the blank line.
std::string head(int status, const std::string& extraHeaders)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\nConnection: close\r\n" + extraHeaders
         + "\r\n";
}

// The body is always labelled JSON, with its exact byte count.
std::string withBody(int status, const std::string& body)
{
    return head(status, "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n")
         + body;
}

std::string redirect(const std::string& location)
{
    // A 302 with an empty body, so the client has nothing to read before following Location.
    return head(302, "Location: " + location + "\r\nContent-Length: 0\r\n");
}

// Requests to this server never go through a proxy named in the environment.
void bypassProxies()
{
    // The static lambda sets the variables once per process, at the first server built. Both
    // spellings are set because clients differ in which one they read.
    static const bool once = [] {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        return true;
    }();
    (void) once;
}
} // namespace

LocalHttpServer::Behaviour LocalHttpServer::reply(std::string body, int status)
{
    Behaviour b;
    b.body = std::move(body);
    b.status = status;
    return b;
}

// The final body comes after hops redirects through /hop/1 up to /hop/N. The status stays
// reply()'s default.
LocalHttpServer::Behaviour LocalHttpServer::redirects(int hops, std::string finalBody)
{
    Behaviour b = reply(std::move(finalBody));
    b.kind = Behaviour::Kind::redirects;
    b.hops = hops;
    return b;
}

LocalHttpServer::Behaviour LocalHttpServer::redirectTo(std::string location)
{
    Behaviour b;
    b.kind = Behaviour::Kind::redirectTo;
    b.location = std::move(location);
    return b;
}

// size is the total body in bytes. Without declareLength no Content-Length is sent, so the client
// learns the end only when the connection closes.
LocalHttpServer::Behaviour LocalHttpServer::largeBody(std::size_t size, bool declareLength)
{
    Behaviour b;
    b.kind = Behaviour::Kind::largeBody;
    b.size = size;
    b.declareLength = declareLength;
    return b;
}

LocalHttpServer::Behaviour LocalHttpServer::neverAnswer()
{
    Behaviour b;
    b.kind = Behaviour::Kind::neverAnswer;
    return b;
}

LocalHttpServer::Behaviour LocalHttpServer::closeAtOnce()
{
    Behaviour b;
    b.kind = Behaviour::Kind::closeAtOnce;
    return b;
}

LocalHttpServer::LocalHttpServer(Behaviour b) : behaviour(std::move(b))
{
    bypassProxies();
    listenSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where {};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    where.sin_port = 0; // the system picks a free port
    socklen_t length = sizeof(where);
    // Any failing step throws, so a constructed server is always listening and has its wake pipe.
    if (listenSocket < 0 || bind(listenSocket, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0
        || listen(listenSocket, 16) != 0
        || getsockname(listenSocket, reinterpret_cast<sockaddr*>(&where), &length) != 0
        || pipe2(wakePipe, O_CLOEXEC) != 0)
        throw std::runtime_error("local HTTP server could not listen");
    // The port is read back because binding to port 0 let the system choose it.
    listeningPort = ntohs(where.sin_port);
    // The thread starts last, once the socket and the pipe it polls both exist.
    thread = std::thread([this] { serve(); });
}

// Nothing ever reads the stop byte, so the pipe stays readable and every later waitFor returns
// false, including those inside readRequestHead and sendAll. The join comes before the closes, so
// serve() never polls a closed descriptor.
LocalHttpServer::~LocalHttpServer()
{
    const char stop = 's';
    (void) ! write(wakePipe[1], &stop, 1);
    thread.join();
    close(listenSocket);
    close(wakePipe[0]);
    close(wakePipe[1]);
}

std::string LocalHttpServer::address(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(listeningPort) + path;
}

std::vector<std::string> LocalHttpServer::requestLines() const
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::string> lines;
    for (const auto& h : heads)
        lines.push_back(h.substr(0, h.find("\r\n")));
    return lines;
}

std::vector<std::vector<std::string>> LocalHttpServer::requestHeaderNames() const
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::vector<std::string>> all;
    for (const auto& h : heads)
    {
        std::vector<std::string> names;
        std::istringstream in(h);
        std::string line;
        std::getline(in, line); // the request line
        // Stops at the blank line if one is stored; header lines keep a trailing "\r" from
        // getline, but the cut at ':' leaves the names unaffected.
        while (std::getline(in, line) && line != "\r" && ! line.empty())
            names.push_back(line.substr(0, line.find(':')));
        all.push_back(std::move(names));
    }
    return all;
}

// Waits until fd is ready for the events; false once the server is stopping.
bool LocalHttpServer::waitFor(int fd, short events)
{
    pollfd fds[2] = { { fd, events, 0 }, { wakePipe[0], POLLIN, 0 } };
    // Poll has no timeout and is retried whenever it fails, such as when a signal interrupts it.
    while (poll(fds, 2, -1) < 0)
    {
    }
    // A readable pipe means stop, even when fd is ready at the same time.
    return (fds[1].revents & POLLIN) == 0;
}

void LocalHttpServer::serve()
{
    while (waitFor(listenSocket, POLLIN))
    {
        const int connection = accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Counted before the behaviour is checked, so closeAtOnce connections count although they
        // are closed unread.
        ++accepted;
        if (behaviour.kind != Behaviour::Kind::closeAtOnce)
            answer(connection);
        close(connection);
    }
}

bool LocalHttpServer::readRequestHead(int connection, std::string& requestHead)
{
    char buffer[4096];
    // Returns false on stop, peer close or a receive error; reaching the cap returns true.
    while (requestHead.find("\r\n\r\n") == std::string::npos && requestHead.size() < kLongestHead)
    {
        if (! waitFor(connection, POLLIN))
            return false;
        const auto n = recv(connection, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return false;
        requestHead.append(buffer, (std::size_t) n);
    }
    return true;
}

void LocalHttpServer::answer(int connection)
{
    std::string requestHead;
    if (! readRequestHead(connection, requestHead))
        return;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The stored head ends with the CRLF of its last header line, without the blank line: "GET
        // / HTTP/1.1\r\nHost: x\r\n\r\n" is stored as "GET / HTTP/1.1\r\nHost: x\r\n".
        heads.push_back(requestHead.substr(0, requestHead.find("\r\n\r\n") + 2));
    }

    if (behaviour.kind == Behaviour::Kind::neverAnswer)
    {
        // Until the client gives up or the server stops.
        char buffer[256];
        // Reads and discards until the client closes or the server stops, and sends nothing.
        while (waitFor(connection, POLLIN) && recv(connection, buffer, sizeof(buffer), 0) > 0)
        {
        }
        return;
    }

    if (behaviour.kind == Behaviour::Kind::largeBody)
    {
        // Valid JSON with a newer version, so only the size limit can make the reply unusable.
        const std::string start = R"({"version":"9.0","padding":")", end = R"("})";
        // The wrapper is 28 bytes before the padding and 2 after it, so for a size of 1000 the
        // padding is 970 and the body is exactly size bytes.
        const std::size_t padding = behaviour.size - start.size() - end.size();
        const std::string lengthHeader = behaviour.declareLength
                                             ? "Content-Length: " + std::to_string(behaviour.size) + "\r\n"
                                             : std::string();
        if (! sendAll(connection, head(200, lengthHeader) + start))
            return;
        const std::string chunk(kSendChunk, 'x');
        // Each piece is the smaller of a chunk and what is left: a padding of 150000 goes out as
        // 65536, 65536 and 18928.
        for (std::size_t sent = 0; sent < padding; sent += kSendChunk)
            if (! sendAll(connection, chunk.substr(0, std::min(kSendChunk, padding - sent))))
                return;
        sendAll(connection, end);
        return;
    }

    // The path is the text between the first two spaces of the request line: "GET /hop/2 HTTP/1.1"
    // gives "/hop/2".
    const auto requestLine = requestHead.substr(0, requestHead.find("\r\n"));
    const auto pathStart = requestLine.find(' ') + 1;
    sendAll(connection, response(requestLine.substr(pathStart, requestLine.find(' ', pathStart) - pathStart)));
}

std::string LocalHttpServer::response(const std::string& path) const
{
    switch (behaviour.kind)
    {
        case Behaviour::Kind::redirectTo: return redirect(behaviour.location);
        case Behaviour::Kind::redirects:
        {
            const std::string hopPrefix = "/hop/";
            // Any path not under /hop/ counts as hop 0. With hops = 2, "/" redirects to /hop/1,
            // then to /hop/2, which returns the body. Each Location is a full address on this
            // server.
            const int hop = path.rfind(hopPrefix, 0) == 0 ? std::atoi(path.c_str() + hopPrefix.size()) : 0;
            if (hop < behaviour.hops)
                return redirect(address(hopPrefix + std::to_string(hop + 1)));
            return withBody(behaviour.status, behaviour.body);
        }
        default: return withBody(behaviour.status, behaviour.body);
    }
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL makes a closed peer return an
// error instead of raising SIGPIPE, and a false return ends the reply.
bool LocalHttpServer::sendAll(int connection, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size())
    {
        if (! waitFor(connection, POLLOUT))
            return false;
        const auto n = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += (std::size_t) n;
    }
    return true;
}
} // namespace test_support
