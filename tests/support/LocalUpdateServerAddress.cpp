#include "support/LocalUpdateServerAddress.h"

#include "editor/UpdateServer.h"

#include <atomic>

namespace test_support
{
namespace
{
std::atomic<int> port { kUnusedUpdateServerPort };
} // namespace

void setUpdateServerPort(int newPort) { port.store(newPort); }

int updateServerPort() { return port.load(); }
} // namespace test_support

juce::URL UpdateServer::versionAddress()
{
    return juce::URL("http://127.0.0.1:" + juce::String(test_support::updateServerPort()) + kVersionPath);
}
