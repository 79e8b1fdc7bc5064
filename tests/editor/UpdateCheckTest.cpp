// The update check against servers on 127.0.0.1 (this program's version address points there): what each kind of
// reply ends as, over http and over https, the fetch's limits and cancel, the thread's single hand-off, and the
// dialog's layout, place and painting, alone and in the editor.
#include "EditorFixture.h"

#include "design/DesignTokens.h"
#include "design/ThemeOverrides.h"
#include "editor/UpdateCheckDialog.h"
#include "update/UpdateCheckThread.h"
#include "update/UpdateServer.h"
#include "update/UpdateVersionCheck.h"
#include "widgets/DisplayScale.h"
#include "support/LocalHttpServer.h"
#include "support/LocalTlsServer.h"
#include "support/LocalUpdateServerAddress.h"
#include "support/MessagePump.h"
#include "support/ReviewImages.h"
#include "support/TestEnvironment.h"

#include <OndrelVersion.h>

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
    // The name is picked by the enumerator's underlying value, so this list must keep the
    // declaration order of UpdateReplyFetch::Status; an enumerator added there needs its name at
    // the same position here.
    const char* const names[] = { "ok", "noConnection", "tooLarge", "cancelled" };
    *os << names[(int) status];
}

// Indexed the same way as the status names, so these five strings must follow the declaration
// order of UpdateCheckOutcome::Kind.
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

// The texts an outcome carries for a failed connection and for a reply that is not a usable
// version record; the cases below compare messages to these character for character.
const char* const kNoConnection = "Unable to check for updates.\nPlease check your internet connection.";
// Shared by every case that expects an unusable reply, whether the body is malformed, has the
// wrong shape or is too large.
const char* const kUnusable = "Unable to parse update information from server.";

// The running version and versions around it, so that every case holds whatever the project's version is.
const juce::String kCurrent = ondrel::kProductVersion;

// Gives the index-th dot-separated part of the running version, passed through getIntValue, so
// "07" becomes "7" and a missing or non-numeric part becomes "0"; with 3.4.7, currentPart(1) is
// "4".
juce::String currentPart(int index)
{
    return juce::String(juce::StringArray::fromTokens(kCurrent, ".", "")[index].getIntValue());
}

// a.b.c -> a.(b+1): a newer second part and no third.
juce::String newerMinor()
{
    // With 3.4.7 this is "3.5", so the comparison has to rank a version with fewer parts above the
    // running one.
    return currentPart(0) + "." + juce::String(currentPart(1).getIntValue() + 1);
}

// a.b.c -> a.b.(c-1): the last part that is not 0 one lower.
juce::String older()
{
    // Walks the parts from the last back to the first: 3.4.7 gives 3.4.6, and 3.4.0 skips the
    // trailing 0 and gives 3.3.0.
    auto parts = juce::StringArray::fromTokens(kCurrent, ".", "");
    for (int i = parts.size(); --i >= 0;)
        if (parts[i].getIntValue() > 0)
        {
            parts.set(i, juce::String(parts[i].getIntValue() - 1));
            return parts.joinIntoString(".");
        }
    // Reached only when every part is 0; the test fails instead of carrying on with a version that
    // is not older.
    ADD_FAILURE() << "no version is older than " << kCurrent;
    return kCurrent;
}

// Expected text of the up-to-date outcome, built from the running version so it holds for any
// project version.
juce::String upToDateMessage() { return "You are running the latest version. (v" + kCurrent + ")"; }

// Expected text of an available update; latest is whatever the server reported, exactly as the
// record spelled it.
juce::String availableMessage(const juce::String& latest)
{
    return "A new version is available: v" + latest + "\nYou have: v" + kCurrent;
}

// Builds {"version":"<version>"} with the version pasted in unescaped, so callers pass plain
// dotted versions only.
std::string record(const juce::String& version) { return R"({"version":")" + version.toStdString() + R"("})"; }

// A port on 127.0.0.1 that was free a moment ago and has no listener, so a connection there is refused.
int refusingPort()
{
    // A TCP socket that is bound but never listens; its only use is to learn a port number.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where {};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname needs the buffer size in and writes the real size back, so it is a variable, not
    // a constant.
    socklen_t length = sizeof(where);
    // sin_port is zero from the value-initialisation, so the kernel picks a free ephemeral port on
    // the loopback address.
    bind(s, reinterpret_cast<sockaddr*>(&where), sizeof(where));
    // Reads back the port the kernel chose, since the bind call does not report it.
    getsockname(s, reinterpret_cast<sockaddr*>(&where), &length);
    // Closing before any listen leaves nothing on the port, so a connection there is refused until
    // some other socket takes it.
    close(s);
    // The port comes back in network byte order and has to be converted before it is used as a
    // number.
    return ntohs(where.sin_port);
}

// What one check through the thread delivered on the message thread. Shared with the delivery, which may in
// principle still run after the test has given up waiting.
struct Delivered
{
    // Number of deliveries; every check must end in exactly one, so 0 means none arrived and 2
    // means a duplicate.
    int count = 0;
    // The fetch result exactly as the thread handed it over, before any evaluation.
    UpdateReplyFetch::Result reply;
    // The running version the thread passed along with the reply, checked against the one it was
    // given.
    juce::String version;
};

// One check through the thread, against the server the version address points at now.
std::shared_ptr<Delivered> runCheckOnce(const juce::String& version, std::chrono::milliseconds limit)
{
    // Held by a shared_ptr because the lambda keeps its own copy, so a delivery that runs after
    // this function returns still writes into a live object.
    auto delivered = std::make_shared<Delivered>();
    // The thread is handed the callback, the version to report and the fetch's time limit, and
    // posts the callback to the message thread once.
    UpdateCheckThread thread(
        [delivered](const UpdateReplyFetch::Result& reply, const juce::String& v) {
            ++delivered->count;
            delivered->reply = reply;
            delivered->version = v;
        },
        version, limit);
    // Starts the background check; the callback runs only when the message loop below is pumped.
    thread.start();
    // The result is not asserted here; a missing delivery shows up later as a count of 0 in the
    // caller's ASSERT_EQ.
    pumpMessagesUntil([&] { return delivered->count > 0; }, 15s);
    // Stopping must finish within a second even if the fetch were still pending.
    EXPECT_TRUE(thread.stopAndWait(1000));
    // Drains anything posted after the first delivery, so a second delivery would raise the count
    // to 2 before the caller looks.
    runPendingMessages();
    // Points the version address back at the unused port so that a later check cannot reach this
    // test's server.
    test_support::setUpdateServerPort(test_support::kUnusedUpdateServerPort);
    // Returns the shared record; the thread object is destroyed on return, after it has been
    // stopped.
    return delivered;
}

// Plain-http variant: aims the version address at the given loopback port before the check.
std::shared_ptr<Delivered> runCheck(int port, const juce::String& version = kCurrent,
                                    std::chrono::milliseconds limit = 5s)
{
    test_support::setUpdateServerPort(port);
    return runCheckOnce(version, limit);
}

// Https variant: the port and the file of certificates to trust are handed over together; the
// version and limit are the defaults.
std::shared_ptr<Delivered> runHttpsCheck(int port, const juce::File& trusted)
{
    // Sets up an https address with its trust file, as opposed to the plain-http address that
    // setUpdateServerPort configures.
    test_support::setHttpsUpdateServer(port, trusted);
    // Runs the same single check and reset as the plain-http path.
    return runCheckOnce(kCurrent, 5s);
}

// One server behaviour and the outcome its reply must end as; the last three fields have defaults,
// so most cases list only the first five.
struct ReplyCase
{
    // Shown through SCOPED_TRACE, so a failure names its case.
    const char* name;
    // When empty, the check is aimed at refusingPort, where a connection is refused.
    std::optional<LocalHttpServer::Behaviour> server; // none: nobody listens
    // The outcome kind UpdateVersionCheck::evaluate must produce from the delivered reply.
    Kind kind;
    // Dialog title expected together with the kind.
    juce::String title;
    // Full expected message, compared exactly.
    juce::String message;
    // Change lines expected after evaluation, in order; most cases expect none.
    juce::StringArray changes = {};
    // The version the thread reports and the evaluation compares against; only the
    // development-build case overrides it.
    juce::String currentVersion = kCurrent;
    // Fetch time limit; a case below one second is also timed.
    std::chrono::milliseconds limit = 5s;
};

// Runs each reply through the real thread and fetch and then the evaluation, so both halves are
// checked together for every case.
TEST(UpdateCheck, EachReplyEndsAsItsOutcome)
{
    // Computed once because several cases share the newer version and its message.
    const auto newer = newerMinor();
    const auto available = availableMessage(newer);
    // Major part plus one, such as 4 for 3.4.7, sent as a bare JSON number to show numeric
    // versions are accepted.
    const auto nextMajor = juce::String(currentPart(0).getIntValue() + 1);
    const auto newerRecord = record(newer);
    // Notable rules: an empty body counts as no connection while a malformed one is unusable;
    // exactly 64 KiB streamed is accepted but several MB is not; 5 redirects are followed and 6
    // are not; a 500 status with a valid record still counts; non-string change entries keep
    // numbers as text and drop objects; a non-array changes field leaves the list empty; a version
    // that does not compare as a release yields the development-build outcome.
    const ReplyCase cases[] = {
        { "same version", LocalHttpServer::reply(record(kCurrent)), Kind::upToDate, "You're Up to Date",
          upToDateMessage() },
        { "newer minor", LocalHttpServer::reply(newerRecord), Kind::updateAvailable, "Update Available", available },
        { "extra part", LocalHttpServer::reply(record(kCurrent + ".1")), Kind::updateAvailable, "Update Available",
          availableMessage(kCurrent + ".1") },
        { "older on the server", LocalHttpServer::reply(record(older())), Kind::upToDate, "You're Up to Date",
          upToDateMessage() },
        { "version as a number", LocalHttpServer::reply(R"({"version":)" + nextMajor.toStdString() + "}"),
          Kind::updateAvailable, "Update Available", availableMessage(nextMajor) },
        { "array", LocalHttpServer::reply("[\"" + newer.toStdString() + "\"]"), Kind::unusableReply, "Update Check", kUnusable },
        { "object without version", LocalHttpServer::reply(R"({"latest":"9.0"})"), Kind::unusableReply,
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
          "Update Available", availableMessage("9.0") },
        { "never answers", LocalHttpServer::neverAnswer(), Kind::noConnection, "Update Check",
          kNoConnection, {}, kCurrent, 300ms },
        { "5 redirects", LocalHttpServer::redirects(5, newerRecord), Kind::updateAvailable, "Update Available",
          available },
        { "6 redirects", LocalHttpServer::redirects(6, newerRecord), Kind::noConnection, "Update Check",
          kNoConnection },
        { "error status with a record", LocalHttpServer::reply(newerRecord, 500), Kind::updateAvailable,
          "Update Available", available },
        { "changes",
          LocalHttpServer::reply(R"({"version":")" + newer.toStdString()
                                 + R"(","changes":["Faster fit",3,{"a":1},"Bigger plot"]})"),
          Kind::updateAvailable, "Update Available", available, { "Faster fit", "3", "Bigger plot" } },
        { "changes not an array",
          LocalHttpServer::reply(R"({"version":")" + newer.toStdString() + R"(","changes":"Faster fit"})"),
          Kind::updateAvailable, "Update Available", available },
        { "development build",
          LocalHttpServer::reply(R"({"version":")" + older().toStdString() + R"(","changes":["Fix"]})"),
          Kind::developmentBuild, "Development Build",
          "You are running a development build.\n\nLatest release: v" + older(), { "Fix" }, "dev-7f3a" },
    };

    // Each case gets a fresh server, so the request counts and behaviours never carry over from
    // the case before.
    for (const auto& c : cases)
    {
        // Scopes failure messages to the case name until the end of this iteration.
        SCOPED_TRACE(c.name);
        // Left empty for the refused-connection case, which has no server to own.
        std::unique_ptr<LocalHttpServer> server;
        if (c.server)
            server = std::make_unique<LocalHttpServer>(*c.server);
        const auto started = Clock::now();
        // With no server the check goes to a port that refuses, which the evaluation reports as no
        // connection.
        const auto delivered = runCheck(server ? server->port() : refusingPort(), c.currentVersion, c.limit);
        // Exactly one hand-off per check, whatever the reply; this is the thread's single-delivery
        // rule.
        ASSERT_EQ(delivered->count, 1);
        // The thread passes back the version it was constructed with, unchanged.
        EXPECT_EQ(delivered->version, c.currentVersion);
        // Only the never-answers case has a sub-second limit; with 300 ms the whole check must end
        // before 800 ms.
        if (c.limit < 1s)
        {
            EXPECT_LT(Clock::now() - started, c.limit + 500ms) << "the time limit ends the wait";
        }

        // The evaluation takes the reply and the version separately, so the outcome is computed
        // the same way the editor would compute it.
        const auto outcome = UpdateVersionCheck::evaluate(delivered->reply, c.currentVersion);
        // Kind, title, message and changes are checked together, so a right kind with a wrong text
        // still fails.
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.title, c.title);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.changes, c.changes);
        // Changes are shown only for an answer with something new: updateAvailable or
        // developmentBuild, not upToDate and not either failure.
        const bool answered = c.kind != Kind::noConnection && c.kind != Kind::unusableReply;
        EXPECT_EQ(outcome.showsChanges, answered && c.kind != Kind::upToDate);
    }
}

// Checks the request itself: one request line, one path, and no headers beyond the minimum.
TEST(UpdateCheck, AsksWithOneBareGetOfTheVersionPath)
{
    LocalHttpServer server(LocalHttpServer::reply(record(kCurrent)));
    runCheck(server.port());
    // A single request line shows that the fetch made no retry and no second request.
    const auto lines = server.requestLines();
    ASSERT_EQ(lines.size(), 1u);
    // The version path is asked with HTTP/1.1 and nothing appended to the path, such as a query.
    EXPECT_EQ(lines[0], "GET /api/plugins/ondrel-durud/version HTTP/1.1");
    // headers[0] holds the names sent with the first, and here only, request.
    const auto headers = server.requestHeaderNames();
    for (const auto& name : headers[0])
        EXPECT_TRUE(name == "Host" || name == "Accept") << name << " is more than the request needs";

    // runCheck has reset the address to the unused port, which appears in the address as port 1.
    EXPECT_EQ(UpdateServer::versionAddress().toString(true),
              "http://127.0.0.1:1/api/plugins/ondrel-durud/version") << "back on the unused port";
    // The manual address is fixed https and is not moved by the test's port override.
    EXPECT_EQ(UpdateServer::manualAddress().toString(true),
              "https://www.korvath-instruments.com/plugins/ondrel-durud/manual/");
}

// A redirect to another scheme ends as no connection, even when its target would give a newer
// version.
TEST(UpdateCheck, RedirectsStayOnTheStartingScheme)
{
    // Each target would answer with a newer version if the redirect were followed.
    LocalHttpServer other(LocalHttpServer::reply(R"({"version":"9.0"})"));
    const test_support::ScratchFolder folder;
    const auto record = folder.get().getChildFile("version.json");
    // Fails the test at once if the record file could not be written, since the file target would
    // then prove nothing.
    ASSERT_TRUE(record.replaceWithText(R"({"version":"9.0"})"));
    // One https target on a live plain server and one file target; both differ from the starting
    // scheme, http.
    const std::string targets[] = { "https://127.0.0.1:" + std::to_string(other.port()) + "/",
                                    "file://" + record.getFullPathName().toStdString() };

    for (const auto& target : targets)
    {
        SCOPED_TRACE(target);
        // A fresh redirecting server per target, so its request count covers only this target.
        LocalHttpServer server(LocalHttpServer::redirectTo(target));
        const auto delivered = runCheck(server.port());
        ASSERT_EQ(delivered->count, 1);
        // The status stays noConnection, not ok, so no record from the target got through.
        EXPECT_EQ(delivered->reply.status, UpdateReplyFetch::Status::noConnection);
        // The redirecting server saw one request only, so the fetch did not retry after refusing
        // the redirect.
        EXPECT_EQ(server.requestLines().size(), 1u);
    }
    // The https target is a plain http server, so even a TLS handshake attempt would have been
    // counted as an accepted connection.
    EXPECT_EQ(other.connectionsAccepted(), 0) << "no connection, not even a TLS handshake, reached the https target";
}

// Over https, the scheme the product asks with: a server the fetch does not trust is no connection, and a trusted
// one may not send the check on to plain http.
std::string httpResponse(const std::string& head, const std::string& body = {})
{
    // HTTP/1.0 without Content-Length, so the body ends when the connection closes; head may carry
    // extra header lines after the status, such as Location.
    return "HTTP/1.0 " + head + "\r\nContent-Type: application/json\r\n\r\n" + body;
}

// Over https a server is accepted only with a trusted certificate, and a redirect counts only when
// it stays on https.
TEST(UpdateCheck, OverHttpsOnlyATrustedServerOnTheSameSchemeAnswers)
{
    // The same path the fetch asks for, so each TLS server answers at the address the check uses.
    const std::string path = UpdateServer::kVersionPath;
    const auto newer = newerMinor();
    // The plain server a downgrade redirect would reach; it must see no connection at all.
    LocalHttpServer plain(LocalHttpServer::reply(record("9.0"))); // would answer if a redirect reached it
    // Serves a newer record over https; the redirect cases below send the check on to this server.
    test_support::LocalTlsServer answering(path, httpResponse("200 OK", record(newer)));
    // These servers are separate processes, so their logs are printed when one fails to start.
    ASSERT_TRUE(answering.isRunning()) << "openssl s_server did not start: " << answering.log();
    // Redirects to the answering https server and must be followed.
    test_support::LocalTlsServer toHttps(path, httpResponse("302 Found\r\nLocation: " + answering.address(path)));
    // Redirects from https to plain http and must not be followed.
    test_support::LocalTlsServer toHttp(path, httpResponse("302 Found\r\nLocation: " + plain.address(path)));
    ASSERT_TRUE(toHttps.isRunning()) << toHttps.log();
    ASSERT_TRUE(toHttp.isRunning()) << toHttp.log();

    // Each server has a self-signed certificate of its own; trusting them means naming all three.
    const test_support::ScratchFolder folder;
    // All three certificates go into one file, since each server signed its own and an https
    // redirect needs both hops trusted.
    const auto authorities = folder.get().getChildFile("trusted.pem");
    // appendText adds each certificate in turn to the one file.
    for (const auto* server : { &answering, &toHttps, &toHttp })
        ASSERT_TRUE(authorities.appendText(server->certificate().loadFileAsString()));

    // The server to ask, whether its certificates are handed over, and the outcome expected.
    struct Case
    {
        const char* name;
        // A reference is enough because the servers outlive the case array.
        const test_support::LocalTlsServer& server;
        bool trusted;
        Kind kind;
        juce::String message;
    };
    // Only the trusted answer and the trusted https redirect reach a newer version; the other two
    // end as no connection.
    const Case cases[] = {
        { "trusted", answering, true, Kind::updateAvailable, availableMessage(newer) },
        { "redirect to https", toHttps, true, Kind::updateAvailable, availableMessage(newer) },
        { "redirect to http", toHttp, true, Kind::noConnection, kNoConnection },
        { "untrusted certificate", answering, false, Kind::noConnection, kNoConnection },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int servedBefore = c.server.responsesServed();
        // The untrusted case passes an empty File in place of the certificate file.
        const auto delivered = runHttpsCheck(c.server.port(), c.trusted ? authorities : juce::File());
        ASSERT_EQ(delivered->count, 1);
        const auto outcome = UpdateVersionCheck::evaluate(delivered->reply, kCurrent);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.message, c.message);
        // s_server logs a response once it is sent; the check may be back before the line is written.
        pumpMessagesUntil([&] { return c.server.responsesServed() > servedBefore || ! c.trusted; }, 2s);
        // A trusted case yields exactly one served response; an untrusted handshake yields none.
        EXPECT_EQ(c.server.responsesServed() - servedBefore, c.trusted ? 1 : 0) << c.server.log();
    }

    // Checked after every case so it covers the redirect-to-http case however the cases are
    // ordered.
    EXPECT_EQ(plain.connectionsAccepted(), 0) << "the redirect to http was not followed";
    // The server log has to show the handshake was refused for an unknown certificate authority,
    // so the no-connection result came from trust and not from an unreachable server.
    EXPECT_TRUE(pumpMessagesUntil([&] { return juce::String(answering.log()).contains("unknown ca"); }, 2s))
        << "the untrusted handshake reached the server and was refused for its certificate: " << answering.log();
}

// Parts are compared as numbers: missing parts count as 0, trailing letters are ignored, a part
// without leading digits counts as 0, a sign does not make a part negative, and long digit runs
// keep their order.
TEST(UpdateCheck, VersionsCompareByTheirLeadingDigits)
{
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        { "3.4.7", "3.4.7", 0 },    { "3.4.7", "3.5", -1 },        { "3.4.7", "3.4.7.1", -1 },
        { "3.4.7", "3.4.6", 1 },    { "3.4.7.0", "3.4.7", 0 },     { "1.10", "1.9", 1 },
        { "1.1a", "1.1", 0 },       { "x.1", "0.1", 0 },           { "1.01", "1.1", 0 },
        { "1.-2", "1.0", 0 },       { "2", "1.99", 1 },            { "", "0.0.0", 0 },
        { "1.99999999999999999999999", "1.99999999999999999999998", 1 },
    };
    for (const auto& c : cases)
    {
        // Each pair is checked both ways, so the result must be antisymmetric as well as correct.
        EXPECT_EQ(UpdateVersionCheck::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(UpdateVersionCheck::compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

// A fetch kept waiting by the server, on a thread of its own.
class PendingFetch
{
public:
    // The server is created in the initialiser list so it listens before the worker starts asking
    // it.
    PendingFetch() : server(LocalHttpServer::neverAnswer())
    {
        // The fetch blocks, so it runs on its own thread while the test thread cancels it.
        worker = std::thread([this] {
            // result and returned are written only by the worker and are read only after it is
            // joined, so no lock is used.
            result = fetch.get(juce::URL(server.address(UpdateServer::kVersionPath)));
            returned = Clock::now();
        });
        // Waits until the server has received the request, so the cancel below hits a fetch that
        // is really waiting on a reply.
        EXPECT_TRUE(pumpMessagesUntil([this] { return server.requestLines().size() == 1; }, 5s));
    }

    // Joins the worker if the test has not; joining waits until the fetch returns.
    ~PendingFetch()
    {
        if (worker.joinable())
            worker.join();
    }

    // Declared before the fetch and the worker, so it is built first and destroyed last, outliving
    // the connection the fetch holds.
    LocalHttpServer server;
    UpdateReplyFetch fetch;
    UpdateReplyFetch::Result result;
    Clock::time_point returned;
    // Last member, so it is constructed only after everything the worker lambda touches.
    std::thread worker;
};

// A cancel from another thread must end a fetch that is blocked on a silent server, promptly and
// with the cancelled status.
TEST(UpdateCheck, CancelEndsAPendingFetchAtOnce)
{
    PendingFetch pending;
    // Lets the fetch settle into its wait, so the cancel is not simply landing before the request.
    std::this_thread::sleep_for(50ms); // well into its wait
    const auto cancelledAt = Clock::now();
    pending.fetch.cancel();
    pending.worker.join();
    // Within 50 ms of the cancel, far shorter than the limit the fetch would otherwise wait out.
    EXPECT_LT(pending.returned - cancelledAt, 50ms);
    EXPECT_EQ(pending.result.status, UpdateReplyFetch::Status::cancelled);

    // The same fetch object stays cancelled, so a later get returns cancelled at once without a
    // request.
    EXPECT_EQ(pending.fetch.get(juce::URL(pending.server.address("/"))).status, UpdateReplyFetch::Status::cancelled)
        << "a cancel holds for later fetches, so one that lands before the fetch starts is not lost";
}

// Stopping the thread while its fetch waits must end quickly and deliver nothing afterwards.
TEST(UpdateCheck, StoppedThreadPostsNothing)
{
    LocalHttpServer server(LocalHttpServer::neverAnswer());
    test_support::setUpdateServerPort(server.port());
    int deliveries = 0;
    // Constructed without a version or limit, so the defaults are what the next two lines check.
    UpdateCheckThread thread([&deliveries](const UpdateReplyFetch::Result&, const juce::String&) { ++deliveries; });
    // The thread name the thread gives itself.
    EXPECT_EQ(thread.getThreadName(), "UpdateCheck");
    // With no version given, the thread reports the project's version.
    EXPECT_EQ(thread.currentVersion, kCurrent) << "the project's version";
    thread.start();
    // Waits until the request has reached the server, so the stop interrupts a pending fetch.
    ASSERT_TRUE(pumpMessagesUntil([&] { return server.requestLines().size() == 1; }, 5s));

    const auto asked = Clock::now();
    // Stopping has to end the pending fetch itself, since the silent server never does.
    EXPECT_TRUE(thread.stopAndWait(50));
    // The stop returns within its 50 ms allowance.
    EXPECT_LT(Clock::now() - asked, 50ms);
    // Gives a late posted delivery 100 ms to arrive, so a count of 0 means nothing was posted.
    pumpMessagesFor(100ms);
    EXPECT_EQ(deliveries, 0);
    // This test has no fixture, so it resets the address itself.
    test_support::setUpdateServerPort(test_support::kUnusedUpdateServerPort);
}

//==============================================================================
// The dialog, judged by what a user can see rather than by the formulas that size it: every text inside the dialog
// and clear of the others and of the buttons, the pixels drawn where the dialog says its texts are, at most the
// capped number of change lines, and the dialog centred inside the editor.

const juce::String kEllipsis = juce::String::charToString((juce::juce_wchar) 0x2026);

// The bullet character and a space; each shown change line starts with this prefix.
juce::String bullet(const juce::String& line) { return juce::String::charToString((juce::juce_wchar) 0x2022) + " " + line; }

// Change lines "1" to "count", each short enough to take one line, so the shown count equals the
// number of entries.
juce::StringArray numberedChanges(int count)
{
    juce::StringArray lines;
    for (int i = 1; i <= count; ++i)
        lines.add(juce::String(i));
    return lines;
}

// Counts a pixel as ink when its brightness differs from colour token 1, which the painting test
// checks as the dialog's surface, by more than 0.25.
bool isInk(juce::Colour pixel)
{
    return std::abs(pixel.getBrightness() - DesignTokens::Semantic::color()[1].getBrightness()) > 0.25f;
}

// Collects only the visible buttons, since Download is hidden when there is no download address.
std::vector<juce::Rectangle<int>> visibleButtons(UpdateCheckDialog& dialog)
{
    // Empty when neither button is visible; expectReadableLayout asserts it is not.
    std::vector<juce::Rectangle<int>> buttons;
    for (auto* button : { &dialog.getDownloadButton(), &dialog.getCloseButton() })
        if (button->isVisible())
            buttons.push_back(button->getBounds());
    // Close comes after Download when both are shown; the margin check below relies on the front
    // entry.
    return buttons;
}

// The change lines the dialog shows ("…" not counted).
int shownChangeLines(const UpdateCheckDialog& dialog)
{
    // The ellipsis line does not start with the bullet prefix, so it is not counted.
    int lines = 0;
    for (const auto& shown : dialog.getShownTexts())
        lines += shown.text.startsWith(bullet({})) ? 1 : 0;
    return lines;
}

// What the user can check by eye: texts and buttons inside the dialog and apart, in reading order, the title
// first, the margins alike on every side, and ink only where the dialog says a text or a button is.
void expectReadableLayout(UpdateCheckDialog& dialog)
{
    // All positions are in the dialog's own coordinates, so the snapshot pixels and text bounds
    // line up.
    const auto local = dialog.getLocalBounds();
    // The texts in the order the dialog lays them out: title first, then message, then change
    // lines and the ellipsis.
    const auto texts = dialog.getShownTexts();
    const auto buttons = visibleButtons(dialog);
    ASSERT_FALSE(texts.empty());
    // The title has to be the first text shown.
    EXPECT_EQ(texts.front().text, dialog.getTitle());
    ASSERT_FALSE(buttons.empty());

    for (size_t i = 0; i < texts.size(); ++i)
    {
        // Rounded outwards to whole pixels, so a text reaching into a fraction of a pixel past the
        // edge fails containment.
        const auto box = texts[i].bounds.getSmallestIntegerContainer();
        SCOPED_TRACE(texts[i].text.substring(0, 40));
        // Every text has to lie wholly inside the dialog.
        EXPECT_TRUE(local.contains(box)) << box.toString() << " in " << local.toString();
        if (i > 0)
        {
            // Each text starts at or below the bottom of the one before, which also rules out
            // vertical overlap.
            EXPECT_GE(texts[i].bounds.getY(), texts[i - 1].bounds.getBottom()) << "below the text before it";
        }
        // No text may touch any visible button.
        for (const auto& button : buttons)
            EXPECT_FALSE(box.intersects(button)) << box.toString() << " on a button at " << button.toString();
    }
    // Buttons have to fit inside the dialog and must not overlap each other.
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // Containment is checked for every visible button, not only the first.
        EXPECT_TRUE(local.contains(buttons[i]));
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(buttons[i].intersects(buttons[j]));
    }

    // Margins alike: the title's left, the buttons' right and bottom; the buttons share one row.
    const int margin = (int) texts.front().bounds.getX();
    // The title's left offset serves as the margin; for example a title at x = 24 means the first
    // button ends 24 pixels from the right edge.
    EXPECT_EQ(local.getRight() - buttons.front().getRight(), margin);
    // The same margin below the first button.
    EXPECT_EQ(local.getBottom() - buttons.front().getBottom(), margin);
    // The same margin above the title.
    EXPECT_EQ((int) texts.front().bounds.getY(), margin);
    // All visible buttons sit on one row.
    for (const auto& button : buttons)
        EXPECT_EQ(button.getY(), buttons.front().getY());

    // However long the list, no more change lines are shown than the dialog's cap.
    EXPECT_LE(shownChangeLines(dialog), UpdateCheckDialog::kMaxChangeLines);

    // Ink inside the card (its outline aside) lies in a text's or a button's place, and every text left ink.
    const auto image = dialog.createComponentSnapshot(local, true, 1.0f);
    // One flag per text, set once ink is found in that text's place; a text left unflagged drew
    // nothing.
    std::vector<bool> inked(texts.size(), false);
    // Counts ink pixels that lie in no text's or button's place.
    int strayPixels = 0;
    // The scan skips 8 pixels on every side so the outline and its rounded corners are not counted
    // as stray ink.
    constexpr int kOutline = 8; // the outline and its rounded corners; texts keep a wider margin
    // A full pixel scan of the card interior; cost grows with the dialog's area.
    for (int y = kOutline; y < local.getHeight() - kOutline; ++y)
        for (int x = kOutline; x < local.getWidth() - kOutline; ++x)
        {
            // Pixels close to the surface colour are background and are skipped.
            if (! isInk(image.getPixelAt(x, y)))
                continue;
            bool placed = false;
            for (size_t i = 0; i < texts.size(); ++i)
                if (texts[i].bounds.expanded(1.0f).contains((float) x, (float) y))
                    placed = inked[i] = true;
            for (const auto& button : buttons)
                placed = placed || button.contains(x, y);
            // Anything unplaced is stray ink, such as a text drawn away from the bounds the dialog
            // reports.
            strayPixels += placed ? 0 : 1;
        }
    // Zero stray pixels means the layout the dialog reports matches what it paints.
    EXPECT_EQ(strayPixels, 0) << "ink outside every text's and button's place";
    // Each text has to have left some ink, so a text that drew nothing is caught too.
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(inked[i]) << "nothing drawn for " << texts[i].text.substring(0, 40);
}

// Fixture for the dialog on its own and inside an overlay.
class UpdateDialogTest : public ::testing::Test
{
protected:
    // Restores the default theme so the colour tokens the pixel checks compare against are the
    // defaults.
    UpdateDialogTest() { ThemeOverrides::instance().restoreDefaults(); }

    // The overlay over an editor-sized backdrop, as a user sees it.
    struct Scene : juce::Component
    {
        // The default size matches the editor's default of 700 by 550.
        explicit Scene(int width = 700, int height = 550)
        {
            setSize(width, height);
            // The overlay fills the scene the way it fills the editor, so the dialog is centred in
            // it.
            overlay.setBounds(getLocalBounds());
            addAndMakeVisible(overlay);
        }
        // Fills with colour token 0, which the painting test expects beside the dialog as the
        // backdrop.
        void paint(juce::Graphics& g) override { g.fillAll(DesignTokens::Semantic::color()[0]); }
        // Declared last so it is built after the Scene's base and can be sized in the constructor
        // body.
        UpdateCheckOverlay overlay;
    };

    // Writes the render out as a PNG under the update-renders folder and also returns it for pixel
    // checks.
    static juce::Image render(Scene& scene, const juce::String& name)
    {
        // Scale 1, so image pixels match component coordinates.
        auto image = scene.createComponentSnapshot(scene.getLocalBounds(), true, 1.0f);
        test_support::saveReviewPng(image, "update-renders", name);
        return image;
    }

    // Allows up to 2 per colour channel, for rounding when colours are blended.
    static bool near(juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2
            && std::abs(a.getBlue() - b.getBlue()) <= 2;
    }
};

// Covers lists up to, at and past the cap, height caps that cut the list short, and single lines
// too long for the dialog.
TEST_F(UpdateDialogTest, EveryTextFitsAndTheListStopsAtItsCap)
{
    // Long enough to wrap, so a message spanning several lines is checked.
    const juce::String longMessage = "A new version is available: v9.0\nYou have: v" + kCurrent
                                   + " and this sentence runs on long enough to wrap onto another line.";
    // The middle change wraps once, so a change can take more than one line.
    const juce::StringArray three { "Faster fit", "A change note long enough that it wraps once at the width of "
                                                  "the dialog's text column", "Bigger plot" };
    struct Case
    {
        const char* name;
        juce::String message;
        juce::StringArray changes;
        // A cap of 0 means no maximum height.
        int maximumHeight; // 0: none
        bool download;
        // -1 stands for cases where the height cap, not the line cap, decides how many lines fit.
        int lines;         // change lines shown; -1: some, but fewer than the list and the cap
        // Refers to a separate ellipsis line, not one added to the end of a cut line.
        bool ellipsis;     // "…" after them
    };
    // "One huge line" expects no separate ellipsis line because the cut line carries its own; the
    // 400 and 150 high cases show fewer lines than both the list and the cap.
    const Case cases[] = {
        { "title only", {}, {}, 0, false, 0, false },
        { "checking", "Checking for updates...", {}, 0, false, 0, false },
        { "wrapped message and changes", longMessage, three, 0, true, 3, false },
        { "changes only", {}, three, 0, false, 3, false },
        { "as many changes as shown", longMessage, numberedChanges(UpdateCheckDialog::kMaxChangeLines), 0, false,
          UpdateCheckDialog::kMaxChangeLines, false },
        { "one more", longMessage, numberedChanges(UpdateCheckDialog::kMaxChangeLines + 1), 0, false,
          UpdateCheckDialog::kMaxChangeLines, true },
        { "10 000 changes", longMessage, numberedChanges(10000), 0, true, UpdateCheckDialog::kMaxChangeLines, true },
        { "10 000 changes, 550 high", longMessage, numberedChanges(10000), 550, false,
          UpdateCheckDialog::kMaxChangeLines, true },
        { "10 000 changes, 400 high", longMessage, numberedChanges(10000), 400, true, -1, true },
        { "one huge line", longMessage, { juce::String::repeatedString("word ", 12000) }, 0, false, 1, false },
        { "three changes, 150 high", {}, three, 150, false, -1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh dialog per case so nothing is kept from the previous one.
        UpdateCheckDialog dialog;
        // The height cap is set before the texts, so the layout uses it from the first change.
        dialog.setMaximumHeight(c.maximumHeight);
        dialog.setMessage(c.message);
        dialog.setChanges(c.changes);
        // An empty address hides Download, leaving Close alone on the right.
        dialog.setDownloadUrl(c.download ? "https://example.invalid/get" : "");
        if (c.maximumHeight > 0)
        {
            // With a cap, the dialog grows no taller than allowed.
            EXPECT_LE(dialog.getHeight(), c.maximumHeight);
        }
        // The width is fixed whatever the content.
        EXPECT_EQ(dialog.getWidth(), UpdateCheckDialog::kWidth);
        expectReadableLayout(dialog);

        const auto texts = dialog.getShownTexts();
        // Cases with a known count check it exactly.
        if (c.lines >= 0)
        {
            EXPECT_EQ(shownChangeLines(dialog), c.lines);
        }
        else
        {
            // A short dialog still shows at least one change line.
            EXPECT_GE(shownChangeLines(dialog), 1) << "a short dialog still shows what fits";
            // Fewer than the list and the cap, so the height cap did the cutting.
            EXPECT_LT(shownChangeLines(dialog), juce::jmin(c.changes.size(), UpdateCheckDialog::kMaxChangeLines));
        }
        // The ellipsis line, when shown, is the last text.
        EXPECT_EQ(texts.back().text == kEllipsis, c.ellipsis);
        // Change lines follow the title and, if present, the message, so they start at index 1 or
        // 2; only the first 40 characters are compared because long lines are cut or wrapped.
        for (int i = 0; i < shownChangeLines(dialog); ++i) // the first lines, in order
            EXPECT_TRUE(texts[(size_t) i + (c.message.isEmpty() ? 1 : 2)].text.startsWith(
                bullet(c.changes[i].substring(0, 40))));
        if (c.message.isNotEmpty())
        {
            // The message is shown however the list is cut.
            EXPECT_EQ(texts[1].text, c.message) << "the message is always shown";
        }

        // Checked only without a height cap, since a capped dialog may be short of room.
        if (c.maximumHeight == 0)
        {
            // Without a cap the dialog is no taller than its texts need.
            const int gap = dialog.getCloseButton().getY() - (int) std::ceil(texts.back().bounds.getBottom());
            // Negative would mean the last text runs under the buttons.
            EXPECT_GE(gap, 0);
            // More than 16 pixels would mean height is added beyond what the texts need.
            EXPECT_LE(gap, 16);
        }
    }

    // An overlong single change is cut to kMaxChangeLength characters with an ellipsis added to
    // its own line.
    UpdateCheckDialog dialog;
    // 5000 characters with no spaces, so it cannot be wrapped at a word break.
    dialog.setChanges({ juce::String::repeatedString("x", 5000) });
    EXPECT_EQ(dialog.getShownTexts().back().text,
              bullet(juce::String::repeatedString("x", UpdateCheckDialog::kMaxChangeLength)) + kEllipsis)
        << "an overlong line is cut";
}

// Height must grow with each added text and stop growing with the list once the cap is passed.
TEST_F(UpdateDialogTest, MoreTextMakesATallerDialog)
{
    UpdateCheckDialog dialog;
    // The bare dialog shows only the title.
    const int titleOnly = dialog.getHeight();
    dialog.setMessage("Checking for updates...");
    const int oneLine = dialog.getHeight();
    dialog.setMessage("Checking for updates...\nand a second line");
    const int twoLines = dialog.getHeight();
    dialog.setChanges({ "Faster fit" });
    const int oneChange = dialog.getHeight();
    // The list at exactly the cap.
    dialog.setChanges(numberedChanges(UpdateCheckDialog::kMaxChangeLines));
    const int fullList = dialog.getHeight();
    // Well past the cap, so only the ellipsis line should be added.
    dialog.setChanges(numberedChanges(500));
    EXPECT_LT(titleOnly, oneLine);
    EXPECT_LT(oneLine, twoLines);
    EXPECT_LT(twoLines, oneChange);
    EXPECT_LT(oneChange, fullList);
    // Allows room for one more line, the ellipsis, and no more.
    EXPECT_LE(dialog.getHeight() - fullList, 30) << "past the cap only the \"…\" line is added";
}

// Also checks IDs, labels, visibility, placement and containment at a small height.
TEST_F(UpdateDialogTest, ButtonsCallTheirHandlers)
{
    UpdateCheckDialog dialog;
    dialog.setMessage("Checking for updates...");
    auto& close = dialog.getCloseButton();
    auto& download = dialog.getDownloadButton();
    // Component IDs, which let other code find the buttons by name.
    EXPECT_EQ(close.getComponentID(), "closeBtn");
    EXPECT_EQ(download.getComponentID(), "downloadBtn");
    EXPECT_EQ(close.getText(), "Close");
    EXPECT_EQ(download.getText(), "Download");
    // Hidden until a download address is set.
    EXPECT_FALSE(download.isVisible());

    juce::String opened;
    int closes = 0;
    dialog.onDownload = [&](const juce::String& address) { opened = address; };
    dialog.onClose = [&] { ++closes; };
    // Setting an address shows Download and moves Close to its left.
    dialog.setDownloadUrl("https://example.invalid/get");
    EXPECT_TRUE(download.isVisible());
    // Close ends before Download begins.
    EXPECT_LT(close.getRight(), download.getX()) << "Download at the right, Close before it";
    // Download's right edge keeps the same margin as the title's left.
    EXPECT_EQ(download.getRight(), dialog.getWidth() - (int) dialog.getShownTexts().front().bounds.getX());

    // triggerClick delivers the click through the message loop, so the handlers run only after
    // runPendingMessages.
    download.triggerClick();
    close.triggerClick();
    runPendingMessages();
    // The handler receives the address that was set, not a copy rebuilt from the button.
    EXPECT_EQ(opened, "https://example.invalid/get");
    // One click, one close.
    EXPECT_EQ(closes, 1);

    // Clearing the address hides Download again.
    dialog.setDownloadUrl({});
    EXPECT_FALSE(download.isVisible());
    // Alone, Close takes the right-margin position Download held.
    EXPECT_EQ(close.getRight(), dialog.getWidth() - (int) dialog.getShownTexts().front().bounds.getX())
        << "Close takes the right edge alone";

    // Forced to 60 pixels high, below what the texts need.
    dialog.setSize(UpdateCheckDialog::kWidth, 60);
    // Even squeezed, the button stays inside the dialog.
    EXPECT_TRUE(dialog.getLocalBounds().contains(close.getBounds())) << "a small dialog keeps its button inside";
    // A positive height shows the button was not squeezed away to nothing.
    EXPECT_GT(close.getHeight(), 0);
}

// A press on the overlay outside the dialog closes it; a press on the dialog does not.
TEST_F(UpdateDialogTest, PressBesideTheDialogCloses)
{
    Scene scene;
    auto& overlay = scene.overlay;
    int closes = 0;
    overlay.getDialog().onClose = [&] { ++closes; };
    // Sends a left-button mouseDown straight to the component under the point, skipping the
    // desktop's event dispatch.
    const auto press = [&](juce::Point<int> where) {
        auto* target = overlay.getComponentAt(where);
        ASSERT_NE(target, nullptr);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        // The event position has to be in the target's own coordinates, so the overlay point is
        // converted.
        const auto local = target->getLocalPoint(&overlay, where).toFloat();
        const auto now = juce::Time::getCurrentTime();
        target->mouseDown(juce::MouseEvent(source, local, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f,
                                           0.0f, 0.0f, target, target, now, local, now, 1, false));
    };

    // The dialog's centre, which hits the dialog or one of its children.
    press(overlay.getDialog().getBounds().getCentre());
    EXPECT_EQ(closes, 0) << "inside the dialog";
    // Near the top-left corner the hit component is the overlay itself, not the dialog.
    EXPECT_EQ(overlay.getComponentAt(10, 10), &overlay) << "the overlay covers the editor";
    // A press at that spot lies outside the dialog.
    press({ 10, 10 });
    EXPECT_EQ(closes, 1);
    // Near the bottom-right corner of the 700 by 550 scene, also outside the dialog.
    press({ 690, 540 });
    EXPECT_EQ(closes, 2);
}

// Renders the overlay in four states and checks colours and bullet marks in the pixels.
TEST_F(UpdateDialogTest, PaintsEachStateAsAUserSeesIt)
{
    // Colour tokens: index 0 as backdrop, 1 as surface, 17 as the outline colour the test expects.
    const auto& colours = DesignTokens::Semantic::color();
    // Builds a state that evaluates a reply text against the running version and shows the
    // outcome, as the editor would.
    const auto answer = [](const juce::String& reply) {
        return [reply](UpdateCheckOverlay& o) { o.showOutcome(UpdateVersionCheck::evaluate(reply, kCurrent)); };
    };
    struct State
    {
        const char* name;
        std::function<void(UpdateCheckOverlay&)> show;
        // The number of bullet marks expected in the image.
        int bullets;
    };
    // The error state evaluates an empty reply.
    const State states[] = {
        { "checking", [](UpdateCheckOverlay& o) { o.getDialog().setMessage("Checking for updates..."); }, 0 },
        { "up-to-date", answer(record(kCurrent)), 0 },
        { "update-available",
          answer(R"({"version":"9.0","changes":["Faster ODR fit on long captures","A larger plot at 2x scale","Sharper glow"]})"),
          3 },
        { "error", answer({}), 0 },
    };

    for (const auto& state : states)
    {
        SCOPED_TRACE(state.name);
        Scene scene;
        state.show(scene.overlay);
        const auto image = render(scene, state.name);
        // Dialog bounds in scene coordinates, used to sample pixels around it.
        const auto d = scene.overlay.getDialog().getBounds();

        // 12 pixels in from the bottom-left corner, clear of the outline and of any text.
        EXPECT_TRUE(near(image.getPixelAt(d.getX() + 12, d.getBottom() - 12), colours[1])) << "surface inside";
        // 3 pixels left of the dialog lies on the backdrop.
        EXPECT_TRUE(near(image.getPixelAt(d.getX() - 3, d.getCentreY()), colours[0])) << "backdrop beside it";
        // 60 pixels along the top edge lies on the outline, away from the rounded corner.
        EXPECT_TRUE(near(image.getPixelAt(d.getX() + 60, d.getY()), colours[17])) << "outline";

        // Bullets: one ink block per change at the left edge of the text column, between message and buttons.
        const auto texts = scene.overlay.getDialog().getShownTexts();
        // Left edge of the text column in scene coordinates, taken from the title's offset.
        const int left = d.getX() + (int) texts.front().bounds.getX();
        // The list starts below the message; jmin falls back to the title when it is the only
        // text.
        const int listTop = d.getY() + (int) std::ceil(texts[juce::jmin((size_t) 1, texts.size() - 1)].bounds.getBottom());
        // The list ends where the Close button starts.
        const int listBottom = d.getY() + scene.overlay.getDialog().getCloseButton().getY();
        int blocks = 0;
        bool inBlock = false;
        // One row at a time, scanning down an 8-pixel strip at the text column's left edge.
        for (int y = listTop; y < listBottom; ++y)
        {
            bool ink = false;
            for (int x = left; x < left + 8; ++x)
                ink = ink || isInk(image.getPixelAt(x, y));
            // A new block begins at each row with ink after a row without, so one bullet counts
            // once whatever its height.
            blocks += ink && ! inBlock ? 1 : 0;
            inBlock = ink;
        }
        // Ink blocks must match the change count, with no bullets in states without changes.
        EXPECT_EQ(blocks, state.bullets);
    }
}

//==============================================================================
// In the editor, as the logo menu opens it: the dialog inside the editor and centred for every outcome, at the
// default size and at the smallest the editor allows.
class EditorUpdateDialogTest : public EditorFixture
{
protected:
    // Runs the editor fixture's teardown first, then resets the address so later tests cannot
    // reach a server from this one.
    void TearDown() override
    {
        EditorFixture::TearDown();
        test_support::setUpdateServerPort(test_support::kUnusedUpdateServerPort);
    }
};

// Each outcome is checked both while checking and once answered, at the default size and at the
// smallest size allowed.
TEST_F(EditorUpdateDialogTest, TheDialogIsCentredInsideTheEditorForEveryOutcome)
{
    // Ten thousand numeric entries, well past the line cap.
    std::string manyChanges = R"({"version":"9.0","changes":[)";
    for (int i = 1; i <= 10000; ++i)
        manyChanges += (i > 1 ? "," : "") + std::to_string(i); // numbers keep the reply under the 64 KiB limit
    manyChanges += "]}";
    // Numbers keep the body below the fetch's byte limit, so the reply is evaluated rather than
    // rejected.
    ASSERT_LT(manyChanges.size(), UpdateReplyFetch::kMaxReplyBytes);

    struct Outcome
    {
        const char* name;
        std::optional<std::string> reply; // none: nobody listens
        juce::String message;
        int changes;
    };
    // The no-connection outcome aims the check at a refusing port; unusable sends an array where
    // an object is needed.
    const Outcome outcomes[] = {
        { "available", record(newerMinor()), availableMessage(newerMinor()), 0 },
        { "available with changes", R"({"version":"9.0","changes":["Faster fit","Bigger plot"]})",
          availableMessage("9.0"), 2 },
        { "10 000 changes", manyChanges, availableMessage("9.0"), 10000 },
        { "up to date", record(kCurrent), upToDateMessage(), 0 },
        { "no connection", std::nullopt, kNoConnection, 0 },
        { "unusable", "[1]", kUnusable, 0 },
    };

    // Centring is checked by comparing opposite gaps: with a 700 pixel overlay and an odd leftover
    // width the two sides differ by 1, so 1 is allowed.
    const auto expectCentredInside = [](PluginProcessorEditor& ed, const char* what) {
        SCOPED_TRACE(what);
        // getOverlay returns null when no dialog is open.
        auto* overlay = ed.getUpdateCheck().getOverlay();
        ASSERT_NE(overlay, nullptr);
        // The overlay covers the whole editor.
        EXPECT_EQ(overlay->getBounds(), ed.getLocalBounds());
        auto& dialog = overlay->getDialog();
        const auto d = dialog.getBounds();
        EXPECT_TRUE(overlay->getLocalBounds().contains(d)) << d.toString() << " in " << ed.getLocalBounds().toString();
        EXPECT_LE(std::abs(d.getX() - (overlay->getWidth() - d.getRight())), 1) << "centred across: " << d.toString();
        EXPECT_LE(std::abs(d.getY() - (overlay->getHeight() - d.getBottom())), 1) << "centred down: " << d.toString();
        expectReadableLayout(dialog);
    };

    // The default size and the editor's minimum, so the dialog fits the smallest allowed editor
    // too.
    for (const auto size : { juce::Point<int>(700, 550),
                             juce::Point<int>(ui_core::display_scale::kMinWidth, ui_core::display_scale::kMinHeight) })
    {
        SCOPED_TRACE(size.toString());
        // A fresh editor per size; it is closed at the end of the size's loop.
        auto& ed = openEditor();
        ed.setSize(size.x, size.y);
        // Confirms the editor took the size, so the minimum is not clamped by the editor.
        ASSERT_EQ(ed.getLocalBounds(), juce::Rectangle<int>(0, 0, size.x, size.y));

        for (const auto& outcome : outcomes)
        {
            SCOPED_TRACE(outcome.name);
            std::unique_ptr<LocalHttpServer> server;
            if (outcome.reply)
                server = std::make_unique<LocalHttpServer>(LocalHttpServer::reply(*outcome.reply));
            // A refusing port stands in for a missing server.
            test_support::setUpdateServerPort(server ? server->port() : refusingPort());

            // The dialog opens at once showing the checking message.
            ed.getUpdateCheck().start();
            ASSERT_NE(ed.getUpdateCheck().getOverlay(), nullptr);
            auto& dialog = ed.getUpdateCheck().getOverlay()->getDialog();
            // The answer arrives only through the message loop, so right after start the message
            // has not changed.
            EXPECT_EQ(dialog.getMessage(), "Checking for updates..."); // the answer waits for the message loop
            expectCentredInside(ed, "checking");

            // The message changes once the answer is delivered, within 10 seconds.
            ASSERT_TRUE(pumpMessagesUntil([&] { return dialog.getMessage() != "Checking for updates..."; }, 10s));
            EXPECT_EQ(dialog.getMessage(), outcome.message);
            expectCentredInside(ed, "answered");
            // Change lines appear only for outcomes that carry changes.
            EXPECT_EQ(shownChangeLines(dialog) > 0, outcome.changes > 0);
            // The separate ellipsis line appears only when the changes exceed the cap.
            EXPECT_EQ(dialog.getShownTexts().back().text == kEllipsis, outcome.changes > UpdateCheckDialog::kMaxChangeLines);
            if (outcome.changes == 10000)
                test_support::saveReviewPng(ed.createComponentSnapshot(ed.getLocalBounds(), true, 1.0f),
                                            "update-renders", "editor-10000-changes-" + size.toString().replace(", ", "x"));

            // Waits for the check to finish before dismissing, so the next outcome starts fresh.
            ASSERT_TRUE(pumpMessagesUntil([&] { return ! ed.getUpdateCheck().isRunning(); }));
            // Dismissing closes the dialog; pending messages are drained before the next start.
            ed.getUpdateCheck().dismiss();
            runPendingMessages();
        }

        // A resized editor keeps the open dialog inside and centred.
        test_support::setUpdateServerPort(refusingPort());
        // A quick refused check leaves a dialog open for the resize check.
        ed.getUpdateCheck().start();
        ASSERT_TRUE(pumpMessagesUntil([&] { return ! ed.getUpdateCheck().isRunning(); }));
        runPendingMessages();
        // A resize with the dialog open has to re-centre it.
        ed.setSize(size.x + 100, size.y + 60);
        expectCentredInside(ed, "after a resize");
        // Closes this editor before the next size opens a new one.
        closeEditor();
    }
}
} // namespace
