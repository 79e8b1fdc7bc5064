// Test programs that link LocalUpdateServerAddress.cpp ask for the latest version at 127.0.0.1 instead of the
// maker's server: its definition of UpdateServer::versionAddress() takes the place of the product's at link time.
#pragma once

namespace test_support
{
// Nothing listens on this port, so a check started before a test picks a server finds no connection.
inline constexpr int kUnusedUpdateServerPort = 1;

// The port of http://127.0.0.1:<port>/api/plugins/ondrel-durud/version; any thread.
void setUpdateServerPort(int port);
int updateServerPort();
} // namespace test_support
