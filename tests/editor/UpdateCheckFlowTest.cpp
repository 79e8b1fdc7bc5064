// The update check as its own part, in a plain host: the dialog over the host with the answer, Download through the
// opener it was given, and a part destroyed during a silent server's check.
#include "editor/UpdateCheckFlow.h"
#include "support/LocalHttpServer.h"
#include "support/LocalUpdateServerAddress.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
class UpdateCheckFlowTest : public ::testing::Test
{
protected:
    UpdateCheckFlowTest() { host.setSize(700, 550); }
    ~UpdateCheckFlowTest() override
    {
        flow.reset();
        runPendingMessages();
        test_support::setUpdateServerPort(test_support::kUnusedUpdateServerPort);
    }

    juce::Component host;
    juce::StringArray opened;
    std::unique_ptr<UpdateCheckFlow> flow =
        std::make_unique<UpdateCheckFlow>(host, [this](const juce::URL& address) { opened.add(address.toString(false)); });
};

TEST_F(UpdateCheckFlowTest, TheDialogCoversTheHostAndShowsTheAnswer)
{
    test_support::LocalHttpServer server(test_support::LocalHttpServer::reply(R"({"version": "9.0", "changes": ["Faster plot"]})"));
    test_support::setUpdateServerPort(server.port());
    flow->start();
    ASSERT_NE(flow->getOverlay(), nullptr);
    EXPECT_EQ(flow->getOverlay()->getParentComponent(), &host);
    EXPECT_EQ(flow->getOverlay()->getBounds(), host.getLocalBounds());
    auto& dialog = flow->getOverlay()->getDialog();
    EXPECT_EQ(dialog.getMessage(), "Checking for updates...");

    ASSERT_TRUE(pumpMessagesUntil([&] { return dialog.getTitle() == "Update Available"; }));
    EXPECT_FALSE(flow->isRunning());
    EXPECT_EQ(dialog.getChanges(), juce::StringArray({ "Faster plot" }));

    // Download goes through the opener the owner gave, never straight to the browser.
    dialog.onDownload("https://example.invalid/get");
    EXPECT_EQ(opened, juce::StringArray({ "https://example.invalid/get" }));

    dialog.onClose();
    EXPECT_EQ(flow->getOverlay(), nullptr);
    EXPECT_EQ(host.getNumChildComponents(), 0);
}

TEST_F(UpdateCheckFlowTest, APartDestroyedDuringASilentServerReturnsAtOnceAndTakesItsDialog)
{
    test_support::LocalHttpServer server(test_support::LocalHttpServer::neverAnswer());
    test_support::setUpdateServerPort(server.port());
    flow->start();
    ASSERT_TRUE(pumpMessagesUntil([&] { return server.connectionsAccepted() == 1; }));
    EXPECT_TRUE(flow->isRunning());

    const auto start = std::chrono::steady_clock::now();
    flow.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(host.getNumChildComponents(), 0);
    runPendingMessages(); // nothing is delivered to the part that is gone
}
} // namespace
