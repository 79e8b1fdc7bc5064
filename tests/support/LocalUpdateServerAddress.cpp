/*
 * Points the product's update check at a local test server: the port, the scheme and the trusted
 * authority live in process-wide state here, and the two UpdateServer definitions at the end read
 * it on each call. Port and scheme are atomics; the authority is a juce::File, so it sits behind
 * trustLock instead. Each setter replaces all three.
 */
#include "support/LocalUpdateServerAddress.h"

#include "update/UpdateServer.h"

#include <atomic>
#include <mutex>

namespace test_support
{
namespace
{
std::atomic<int> port { kUnusedUpdateServerPort };
std::atomic<bool> https { false };
std::mutex trustLock;
juce::File trustedAuthority;

void trust(const juce::File& file)
{
    const std::lock_guard<std::mutex> guard(trustLock);
    trustedAuthority = file;
}

juce::File trustedUpdateServerAuthority()
{
    const std::lock_guard<std::mutex> guard(trustLock);
    return trustedAuthority;
}
} // namespace

void setUpdateServerPort(int newPort)
{
    // An empty File drops any authority a previous setHttpsUpdateServer() left behind.
    trust({});
    https.store(false);
    port.store(newPort);
}

int updateServerPort() { return port.load(); }

void setHttpsUpdateServer(int newPort, const juce::File& trusted)
{
    trust(trusted);
    https.store(true);
    port.store(newPort);
}
} // namespace test_support

juce::URL UpdateServer::versionAddress()
{
    const juce::String scheme = test_support::https.load() ? "https" : "http";
    return juce::URL(scheme + "://127.0.0.1:" + juce::String(test_support::updateServerPort()) + kVersionPath);
}

juce::File UpdateServer::trustedCertificates()
{
    return test_support::trustedUpdateServerAuthority();
}
