// An https server on 127.0.0.1 for tests that fetch over TLS: `openssl s_server -HTTP` in a scratch folder of its
// own, with a self-signed certificate for 127.0.0.1 made as it starts. It serves each path from a file that holds
// the complete response, headers included, so a test writes exactly the bytes a client receives.
#pragma once

#include "support/TestEnvironment.h"

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <string>

namespace test_support
{
class LocalTlsServer
{
public:
    // Serves `response`, the whole HTTP response, for `path` (such as "/api/plugins/ondrel-durud/version").
    LocalTlsServer(const std::string& path, const std::string& response);
    // Ends the openssl process this object started, and only that one.
    ~LocalTlsServer();

    // False when openssl could not make the certificate or start listening; log() then says why (and is empty when
    // there is no openssl to run: tools/setup.sh installs it).
    bool isRunning() const noexcept { return listeningPort > 0; }
    int port() const noexcept { return listeningPort; }
    std::string address(const std::string& path) const;

    // The server's certificate, which is its own authority: trust this file and the server is trusted.
    juce::File certificate() const { return folder.get().getChildFile("cert.pem"); }

    // What s_server printed: "FILE:<path>" for each response it served, and each failed handshake.
    std::string log() const;
    int responsesServed() const;

    LocalTlsServer(const LocalTlsServer&) = delete;
    LocalTlsServer& operator=(const LocalTlsServer&) = delete;

private:
    ScratchFolder folder;
    pid_t server = -1;
    int listeningPort = 0;
};
} // namespace test_support
