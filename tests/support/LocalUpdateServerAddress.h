// Test programs that link LocalUpdateServerAddress.cpp ask for the latest version at 127.0.0.1 instead of the
// maker's server: its definitions of UpdateServer::versionAddress() and UpdateServer::trustedCertificates() take
// the place of the product's at link time.
#pragma once

#include <juce_core/juce_core.h>

namespace test_support
{
// Nothing listens on this port, so a check started before a test picks a server finds no connection.
inline constexpr int kUnusedUpdateServerPort = 1;

// The port of http://127.0.0.1:<port>/api/plugins/ondrel-durud/version; any thread.
void setUpdateServerPort(int port);
int updateServerPort();

// https://127.0.0.1:<port>/api/plugins/ondrel-durud/version instead, its certificate checked against the authority
// in `trusted` (a PEM file) or, when that is none, against the system's store as in the product. Any thread; the
// next setUpdateServerPort() goes back to plain http.
void setHttpsUpdateServer(int port, const juce::File& trusted = {});
} // namespace test_support
