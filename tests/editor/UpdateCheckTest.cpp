// The update check against a server on 127.0.0.1 (this program's version address points there): what each kind of
// reply ends as, the fetch's limits and cancel, the thread's single hand-off, and the dialog's size, layout and
// painting.
#include "design/DesignTokens.h"
#include "editor/UpdateCheckDialog.h"
#include "editor/UpdateCheckThread.h"
#include "editor/UpdateServer.h"
#include "editor/UpdateVersionCheck.h"
#include "support/LocalHttpServer.h"
#include "support/LocalUpdateServerAddress.h"
#include "support/MessagePump.h"
#include "support/ReviewImages.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

// Failure messages name the enumerators (found by argument lookup, hence outside the anonymous namespace).
void PrintTo(UpdateReplyFetch::Status status, std::ostream* os)
{
    const char* const names[] = { "ok", "noConnection", "tooLarge", "cancelled" };
    *os << names[(int) status];
}

void PrintTo(UpdateCheckOutcome::Kind kind, std::ostream* os)
{
    const char* const names[] = { "noConnection", "unusableReply", "developmentBuild", "updateAvailable", "upToDate" };
    *os << names[(int) kind];
}

namespace
{
using namespace std::chrono_literals;
using test_support::LocalHttpServer;
using Kind = UpdateCheckOutcome::Kind;
using Clock = std::chrono::steady_clock;

const char* const kNoConnection = "Unable to check for updates.\nPlease check your internet connection.";
const char* const kUnusable = "Unable to parse update information from server.";
const char* const kUpToDate = "You are running the latest version. (v1.1.6)";

// A port on 127.0.0.1 that was free a moment ago and has no listener, so a connection there is refused.
int refusingPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where {};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(where);
    bind(s, reinterpret_cast<sockaddr*>(&where), sizeof(where));
    getsockname(s, reinterpret_cast<sockaddr*>(&where), &length);
    close(s);
    return ntohs(where.sin_port);
}

// What one check through the thread delivered on the message thread. Shared with the delivery, which may in
// principle still run after the test has given up waiting.
struct Delivered
{
    int count = 0;
    UpdateReplyFetch::Result reply;
    juce::String version;
};

std::shared_ptr<Delivered> runCheck(int port, const juce::String& version = "1.1.6",
                                    std::chrono::milliseconds limit = 5s)
{
    test_support::setUpdateServerPort(port);
    auto delivered = std::make_shared<Delivered>();
    UpdateCheckThread thread(
        [delivered](const UpdateReplyFetch::Result& reply, const juce::String& v) {
            ++delivered->count;
            delivered->reply = reply;
            delivered->version = v;
        },
        version, limit);
    thread.start();
    pumpMessagesUntil([&] { return delivered->count > 0; }, 15s);
    EXPECT_TRUE(thread.stopAndWait(1000));
    runPendingMessages();
    test_support::setUpdateServerPort(test_support::kUnusedUpdateServerPort);
    return delivered;
}

struct ReplyCase
{
    const char* name;
    std::optional<LocalHttpServer::Behaviour> server; // none: nobody listens
    Kind kind;
    juce::String title;
    juce::String message;
    juce::StringArray changes = {};
    juce::String currentVersion = "1.1.6";
    std::chrono::milliseconds limit = 5s;
};

TEST(UpdateCheck, EachReplyEndsAsItsOutcome)
{
    const juce::String available12 = "A new version is available: v1.2\nYou have: v1.1.6";
    const ReplyCase cases[] = {
        { "same version", LocalHttpServer::reply(R"({"version":"1.1.6"})"), Kind::upToDate, "You're Up to Date",
          kUpToDate },
        { "newer minor", LocalHttpServer::reply(R"({"version":"1.2"})"), Kind::updateAvailable, "Update Available",
          available12 },
        { "extra part", LocalHttpServer::reply(R"({"version":"1.1.6.1"})"), Kind::updateAvailable,
          "Update Available", "A new version is available: v1.1.6.1\nYou have: v1.1.6" },
        { "older on the server", LocalHttpServer::reply(R"({"version":"1.1.5"})"), Kind::upToDate,
          "You're Up to Date", kUpToDate },
        { "version as a number", LocalHttpServer::reply(R"({"version":2})"), Kind::updateAvailable,
          "Update Available", "A new version is available: v2\nYou have: v1.1.6" },
        { "array", LocalHttpServer::reply(R"(["1.2"])"), Kind::unusableReply, "Update Check", kUnusable },
        { "object without version", LocalHttpServer::reply(R"({"latest":"1.2"})"), Kind::unusableReply,
          "Update Check", kUnusable },
        { "version that is an object", LocalHttpServer::reply(R"({"version":{"major":2}})"),
          Kind::unusableReply, "Update Check", kUnusable },
        { "nested past the depth limit",
          LocalHttpServer::reply(R"({"version":"9","deep":)" + std::string(40, '[') + std::string(40, ']') + "}"),
          Kind::unusableReply, "Update Check", kUnusable },
        { "empty reply", LocalHttpServer::reply(""), Kind::noConnection, "Update Check", kNoConnection },
        { "refused connection", std::nullopt, Kind::noConnection, "Update Check", kNoConnection },
        { "closed without a word", LocalHttpServer::closeAtOnce(), Kind::noConnection,
          "Update Check", kNoConnection },
        { "several MB with a length", LocalHttpServer::largeBody(4 << 20, true), Kind::unusableReply,
          "Update Check", kUnusable },
        { "several MB streamed", LocalHttpServer::largeBody(4 << 20, false), Kind::unusableReply,
          "Update Check", kUnusable },
        { "exactly the size limit", LocalHttpServer::largeBody(64 * 1024, false), Kind::updateAvailable,
          "Update Available", "A new version is available: v9.0\nYou have: v1.1.6" },
        { "never answers", LocalHttpServer::neverAnswer(), Kind::noConnection, "Update Check",
          kNoConnection, {}, "1.1.6", 300ms },
        { "5 redirects", LocalHttpServer::redirects(5, R"({"version":"1.2"})"),
          Kind::updateAvailable, "Update Available", available12 },
        { "6 redirects", LocalHttpServer::redirects(6, R"({"version":"1.2"})"), Kind::noConnection,
          "Update Check", kNoConnection },
        { "error status with a record", LocalHttpServer::reply(R"({"version":"1.2"})", 500),
          Kind::updateAvailable, "Update Available", available12 },
        { "changes", LocalHttpServer::reply(R"({"version":"1.2","changes":["Faster fit",3,{"a":1},"Bigger plot"]})"),
          Kind::updateAvailable, "Update Available", available12, { "Faster fit", "3", "Bigger plot" } },
        { "changes not an array", LocalHttpServer::reply(R"({"version":"1.2","changes":"Faster fit"})"),
          Kind::updateAvailable, "Update Available", available12 },
        { "development build", LocalHttpServer::reply(R"({"version":"1.1.5","changes":["Fix"]})"),
          Kind::developmentBuild, "Development Build", "You are running a development build.\n\nLatest release: v1.1.5",
          { "Fix" }, "dev-7f3a" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LocalHttpServer> server;
        if (c.server)
            server = std::make_unique<LocalHttpServer>(*c.server);
        const auto started = Clock::now();
        const auto delivered = runCheck(server ? server->port() : refusingPort(), c.currentVersion, c.limit);
        ASSERT_EQ(delivered->count, 1);
        EXPECT_EQ(delivered->version, c.currentVersion);
        if (c.limit < 1s)
        {
            EXPECT_LT(Clock::now() - started, c.limit + 500ms) << "the time limit ends the wait";
        }

        const auto outcome = UpdateVersionCheck::evaluate(delivered->reply, c.currentVersion);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.title, c.title);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.changes, c.changes);
        const bool answered = c.kind != Kind::noConnection && c.kind != Kind::unusableReply;
        EXPECT_EQ(outcome.recentres, answered);
        EXPECT_EQ(outcome.showsChanges, answered && c.kind != Kind::upToDate);
    }
}

TEST(UpdateCheck, AsksWithOneBareGetOfTheVersionPath)
{
    LocalHttpServer server(LocalHttpServer::reply(R"({"version":"1.1.6"})"));
    runCheck(server.port());
    const auto lines = server.requestLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "GET /api/plugins/ondrel-durud/version HTTP/1.1");
    const auto headers = server.requestHeaderNames();
    for (const auto& name : headers[0])
        EXPECT_TRUE(name == "Host" || name == "Accept") << name << " is more than the request needs";

    EXPECT_EQ(UpdateServer::versionAddress().toString(true),
              "http://127.0.0.1:1/api/plugins/ondrel-durud/version") << "back on the unused port";
    EXPECT_EQ(UpdateServer::manualAddress().toString(true),
              "https://www.korvath-instruments.com/plugins/ondrel-durud/manual/");
}

TEST(UpdateCheck, RedirectsStayOnTheStartingScheme)
{
    // Each target would answer with a newer version if the redirect were followed.
    LocalHttpServer other(LocalHttpServer::reply(R"({"version":"9.0"})"));
    const test_support::ScratchFolder folder;
    const auto record = folder.get().getChildFile("version.json");
    ASSERT_TRUE(record.replaceWithText(R"({"version":"9.0"})"));
    const std::string targets[] = { "https://127.0.0.1:" + std::to_string(other.port()) + "/",
                                    "file://" + record.getFullPathName().toStdString() };

    for (const auto& target : targets)
    {
        SCOPED_TRACE(target);
        LocalHttpServer server(LocalHttpServer::redirectTo(target));
        const auto delivered = runCheck(server.port());
        ASSERT_EQ(delivered->count, 1);
        EXPECT_EQ(delivered->reply.status, UpdateReplyFetch::Status::noConnection);
        EXPECT_EQ(server.requestLines().size(), 1u);
    }
    EXPECT_EQ(other.connectionsAccepted(), 0) << "no connection, not even a TLS handshake, reached the https target";
}

TEST(UpdateCheck, VersionsCompareByTheirLeadingDigits)
{
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        { "1.1.6", "1.1.6", 0 },    { "1.1.6", "1.2", -1 },        { "1.1.6", "1.1.6.1", -1 },
        { "1.1.6", "1.1.5", 1 },    { "1.1.6.0", "1.1.6", 0 },     { "1.10", "1.9", 1 },
        { "1.1a", "1.1", 0 },       { "x.1", "0.1", 0 },           { "1.01", "1.1", 0 },
        { "1.-2", "1.0", 0 },       { "2", "1.99", 1 },            { "", "0.0.0", 0 },
        { "1.99999999999999999999999", "1.99999999999999999999998", 1 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(UpdateVersionCheck::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(UpdateVersionCheck::compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

// A fetch kept waiting by the server, on a thread of its own.
class PendingFetch
{
public:
    PendingFetch() : server(LocalHttpServer::neverAnswer())
    {
        worker = std::thread([this] {
            result = fetch.get(juce::URL(server.address(UpdateServer::kVersionPath)));
            returned = Clock::now();
        });
        EXPECT_TRUE(pumpMessagesUntil([this] { return server.requestLines().size() == 1; }, 5s));
    }

    ~PendingFetch()
    {
        if (worker.joinable())
            worker.join();
    }

    LocalHttpServer server;
    UpdateReplyFetch fetch;
    UpdateReplyFetch::Result result;
    Clock::time_point returned;
    std::thread worker;
};

TEST(UpdateCheck, CancelEndsAPendingFetchAtOnce)
{
    PendingFetch pending;
    std::this_thread::sleep_for(50ms); // well into its wait
    const auto cancelledAt = Clock::now();
    pending.fetch.cancel();
    pending.worker.join();
    EXPECT_LT(pending.returned - cancelledAt, 50ms);
    EXPECT_EQ(pending.result.status, UpdateReplyFetch::Status::cancelled);

    EXPECT_EQ(pending.fetch.get(juce::URL(pending.server.address("/"))).status, UpdateReplyFetch::Status::cancelled)
        << "a cancel holds for later fetches, so one that lands before the fetch starts is not lost";
}

TEST(UpdateCheck, StoppedThreadPostsNothing)
{
    LocalHttpServer server(LocalHttpServer::neverAnswer());
    test_support::setUpdateServerPort(server.port());
    int deliveries = 0;
    UpdateCheckThread thread([&deliveries](const UpdateReplyFetch::Result&, const juce::String&) { ++deliveries; });
    EXPECT_EQ(thread.getThreadName(), "UpdateCheck");
    EXPECT_EQ(thread.currentVersion, "1.1.6");
    thread.start();
    ASSERT_TRUE(pumpMessagesUntil([&] { return server.requestLines().size() == 1; }, 5s));

    const auto asked = Clock::now();
    EXPECT_TRUE(thread.stopAndWait(50));
    EXPECT_LT(Clock::now() - asked, 50ms);
    pumpMessagesFor(100ms);
    EXPECT_EQ(deliveries, 0);
    test_support::setUpdateServerPort(test_support::kUnusedUpdateServerPort);
}

//==============================================================================
// The dialog, measured with a layout of its own rather than the dialog's.
class UpdateDialogTest : public ::testing::Test
{
protected:
    UpdateDialogTest() { ThemeOverrides::instance().restoreDefaults(); }

    static juce::Font titleFont()
    {
        return ui_core::FontCatalog::fontFor(ui_core::FontCatalog::nunitoSemiBold(), 19.26f);
    }

    static float wrappedHeight(const juce::String& text)
    {
        juce::AttributedString s;
        s.setWordWrap(juce::AttributedString::byWord);
        s.setLineSpacing(1.2f);
        s.append(text, ui_core::FontCatalog::fontFor(ui_core::FontCatalog::nunitoRegular(), 14.98f));
        juce::TextLayout layout;
        layout.createLayout(s, 332.0f);
        return layout.getHeight();
    }

    static juce::String bullet(const juce::String& line) { return juce::String(juce::CharPointer_UTF8("\xe2\x80\xa2 ")) + line; }

    static int expectedHeight(const juce::String& message, const juce::StringArray& changes)
    {
        float h = 8.0f + titleFont().getHeight() + (message.isEmpty() ? 0.0f : wrappedHeight(message)) + 48.0f;
        if (! changes.isEmpty())
        {
            h += 4.0f;
            for (const auto& line : changes)
                h += wrappedHeight(bullet(line)) + 2.0f;
        }
        return (int) std::ceil(h + 8.0f + 28.0f);
    }

    // The overlay over an editor-sized backdrop, as a user sees it.
    struct Scene : juce::Component
    {
        Scene()
        {
            setSize(700, 550);
            overlay.setBounds(getLocalBounds());
            addAndMakeVisible(overlay);
        }
        void paint(juce::Graphics& g) override { g.fillAll(DesignTokens::Semantic::color()[0]); }
        UpdateCheckOverlay overlay;
    };

    static juce::Image render(Scene& scene, const juce::String& name)
    {
        auto image = scene.createComponentSnapshot(scene.getLocalBounds(), true, 1.0f);
        test_support::saveReviewPng(image, "update-renders", name);
        return image;
    }

    static bool near(juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2
            && std::abs(a.getBlue() - b.getBlue()) <= 2;
    }

    static bool isInk(juce::Colour pixel, juce::Colour surface)
    {
        return std::abs(pixel.getBrightness() - surface.getBrightness()) > 0.25f;
    }

    // Rows of the area holding pixels that stand out from the dialog's surface.
    static int inkRows(const juce::Image& image, juce::Rectangle<int> area)
    {
        const auto surface = DesignTokens::Semantic::color()[1];
        int rows = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isInk(image.getPixelAt(x, y), surface))
                {
                    ++rows;
                    break;
                }
        return rows;
    }
};

TEST_F(UpdateDialogTest, HeightFollowsTheTexts)
{
    const juce::String longMessage = "A new version is available: v1.2\nYou have: v1.1.6 and this sentence runs on long "
                                     "enough to wrap onto another line at the dialog's width.";
    const juce::StringArray changes { "Faster fit", "A change note long enough that it wraps once at the width of "
                                                    "the dialog's text column", "Bigger plot" };
    struct Case
    {
        const char* name;
        juce::String message;
        juce::StringArray changes;
    };
    const Case cases[] = { { "title only", {}, {} },
                           { "message", "Checking for updates...", {} },
                           { "wrapped message and changes", longMessage, changes },
                           { "changes only", {}, changes } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UpdateCheckDialog dialog;
        dialog.setTopLeftPosition(15, 25);
        dialog.setMessage(c.message);
        dialog.setChanges(c.changes);
        EXPECT_EQ(dialog.getBounds(), juce::Rectangle<int>(15, 25, 380, expectedHeight(c.message, c.changes)));
    }
    EXPECT_GT(expectedHeight(longMessage, {}), expectedHeight("Checking for updates...", {}))
        << "the long message wraps";
}

TEST_F(UpdateDialogTest, ButtonsSitBottomRightAndCallTheirHandlers)
{
    UpdateCheckDialog dialog;
    dialog.setMessage("Checking for updates...");
    const int h = dialog.getHeight();
    auto& close = dialog.getCloseButton();
    auto& download = dialog.getDownloadButton();
    EXPECT_EQ(close.getComponentID(), "closeBtn");
    EXPECT_EQ(download.getComponentID(), "downloadBtn");
    EXPECT_EQ(close.getText(), "Close");
    EXPECT_EQ(download.getText(), "Download");
    EXPECT_FALSE(download.isVisible());
    EXPECT_EQ(close.getBounds(), juce::Rectangle<int>(380 - 24 - 70, h - 24 - 28, 70, 28));

    juce::String opened;
    int closes = 0;
    dialog.onDownload = [&](const juce::String& address) { opened = address; };
    dialog.onClose = [&] { ++closes; };
    dialog.setDownloadUrl("https://example.invalid/get");
    EXPECT_TRUE(download.isVisible());
    EXPECT_EQ(download.getBounds(), juce::Rectangle<int>(380 - 24 - 110, h - 24 - 28, 110, 28));
    EXPECT_EQ(close.getBounds(), juce::Rectangle<int>(380 - 24 - 110 - 4 - 70, h - 24 - 28, 70, 28));

    download.triggerClick();
    close.triggerClick();
    runPendingMessages();
    EXPECT_EQ(opened, "https://example.invalid/get");
    EXPECT_EQ(closes, 1);

    dialog.setDownloadUrl({});
    EXPECT_FALSE(download.isVisible());
    EXPECT_EQ(close.getBounds().getRight(), 380 - 24);

    dialog.setSize(380, 60);
    EXPECT_EQ(close.getBounds(), juce::Rectangle<int>(380 - 24 - 70, 24, 70, 12)) << "shorter in a small dialog";
}

TEST_F(UpdateDialogTest, OverlayCentresAnswersAndKeepsTheCornerForFailures)
{
    Scene scene;
    auto& overlay = scene.overlay;
    auto& dialog = overlay.getDialog();
    EXPECT_EQ(dialog.getBounds(), juce::Rectangle<int>(160, 195, 380, 160)) << "380 x 160 for a start";

    dialog.setMessage("Checking for updates...");
    overlay.centreDialog();
    const auto checking = dialog.getBounds();
    EXPECT_EQ(checking, scene.getLocalBounds().withSizeKeepingCentre(380, expectedHeight("Checking for updates...", {})));

    UpdateCheckOutcome failure = UpdateVersionCheck::evaluate(juce::String(), "1.1.6");
    overlay.showOutcome(failure);
    EXPECT_EQ(dialog.getPosition(), checking.getPosition()) << "top-left corner kept";
    EXPECT_EQ(dialog.getHeight(), expectedHeight(kNoConnection, {}));

    const juce::StringArray changes { "Faster fit", "Bigger plot", "Sharper glow" };
    overlay.showOutcome(UpdateVersionCheck::evaluate(R"({"version":"1.2","changes":["Faster fit","Bigger plot","Sharper glow"]})", "1.1.6"));
    EXPECT_EQ(dialog.getChanges(), changes);
    EXPECT_EQ(dialog.getHeight(), expectedHeight("A new version is available: v1.2\nYou have: v1.1.6", changes));
    EXPECT_EQ(dialog.getBounds(), scene.getLocalBounds().withSizeKeepingCentre(380, dialog.getHeight()));
    EXPECT_FALSE(dialog.getDownloadButton().isVisible());
    EXPECT_TRUE(dialog.onDownload != nullptr);

    overlay.showOutcome(UpdateVersionCheck::evaluate(R"({"version":"1.1.6"})", "1.1.6"));
    EXPECT_EQ(dialog.getChanges(), changes) << "an up-to-date answer leaves the list as it was";
}

TEST_F(UpdateDialogTest, PressBesideTheDialogCloses)
{
    Scene scene;
    auto& overlay = scene.overlay;
    int closes = 0;
    overlay.getDialog().onClose = [&] { ++closes; };
    const auto press = [&](juce::Point<int> where) {
        auto* target = overlay.getComponentAt(where);
        ASSERT_NE(target, nullptr);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto local = target->getLocalPoint(&overlay, where).toFloat();
        const auto now = juce::Time::getCurrentTime();
        target->mouseDown(juce::MouseEvent(source, local, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f,
                                           0.0f, 0.0f, target, target, now, local, now, 1, false));
    };

    press(overlay.getDialog().getBounds().getCentre());
    EXPECT_EQ(closes, 0) << "inside the dialog";
    EXPECT_EQ(overlay.getComponentAt(10, 10), &overlay) << "the overlay covers the editor";
    press({ 10, 10 });
    EXPECT_EQ(closes, 1);
    press({ 690, 540 });
    EXPECT_EQ(closes, 2);
}

TEST_F(UpdateDialogTest, PaintsEachStateAsAUserSeesIt)
{
    const auto& colours = DesignTokens::Semantic::color();
    struct State
    {
        const char* name;
        std::function<void(UpdateCheckOverlay&)> show;
        int bullets;
    };
    const State states[] = {
        { "checking", [](UpdateCheckOverlay& o) { o.getDialog().setMessage("Checking for updates..."); }, 0 },
        { "up-to-date", [](UpdateCheckOverlay& o) { o.showOutcome(UpdateVersionCheck::evaluate(R"({"version":"1.1.6"})", "1.1.6")); }, 0 },
        { "update-available",
          [](UpdateCheckOverlay& o) {
              o.showOutcome(UpdateVersionCheck::evaluate(
                  R"({"version":"1.2","changes":["Faster ODR fit on long captures","A larger plot at 2x scale","Sharper glow"]})",
                  "1.1.6"));
          },
          3 },
        { "error", [](UpdateCheckOverlay& o) { o.showOutcome(UpdateVersionCheck::evaluate(juce::String(), "1.1.6")); }, 0 },
    };

    for (const auto& state : states)
    {
        SCOPED_TRACE(state.name);
        Scene scene;
        state.show(scene.overlay);
        scene.overlay.centreDialog();
        const auto image = render(scene, state.name);
        const auto d = scene.overlay.getDialog().getBounds();

        EXPECT_TRUE(near(image.getPixelAt(d.getX() + 12, d.getBottom() - 12), colours[1])) << "surface inside";
        EXPECT_TRUE(near(image.getPixelAt(d.getX() - 3, d.getCentreY()), colours[0])) << "backdrop beside it";
        EXPECT_TRUE(near(image.getPixelAt(d.getX() + 60, d.getY()), colours[17])) << "outline";
        EXPECT_GT(inkRows(image, { d.getX() + 24, d.getY() + 24, 200, 20 }), 8) << "title";

        // Bullets sit at the left edge of the text column, one block per change, below the message.
        const auto message = scene.overlay.getDialog().getMessage();
        const int listTop = d.getY() + 24 + (int) std::ceil(titleFont().getHeight() + 8.0f + wrappedHeight(message));
        const juce::Rectangle<int> bulletColumn { d.getX() + 24, listTop, 8, d.getBottom() - 24 - 36 - listTop };
        int blocks = 0;
        bool inBlock = false;
        for (int y = bulletColumn.getY(); y < bulletColumn.getBottom(); ++y)
        {
            const bool ink = inkRows(image, bulletColumn.withY(y).withHeight(1)) > 0;
            blocks += ink && ! inBlock ? 1 : 0;
            inBlock = ink;
        }
        EXPECT_EQ(blocks, state.bullets);
    }
}
} // namespace
