#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace test_support
{
namespace
{
juce::File& homeFolder()
{
    static juce::File kHome;
    return kHome;
}

class TemporaryHomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Before JUCE starts: it resolves "~" and the configuration folder from HOME on every call.
        std::string pattern = "/tmp/ondrel-test-home-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        homeFolder() = juce::File(pattern);
        setenv("HOME", pattern.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        initialiser.reset();
        homeFolder().deleteRecursively();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new TemporaryHomeEnvironment());
} // namespace

juce::File testHome() { return homeFolder(); }

// Inside this process's own temporary home: CTest runs test processes in parallel, and a name picked from the shared
// temporary folder could be picked by two of them at once.
ScratchFolder::ScratchFolder() : folder(homeFolder().getChildFile("scratch").getNonexistentChildFile("folder-", ""))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder() { folder.deleteRecursively(); }
} // namespace test_support
