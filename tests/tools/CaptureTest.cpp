// ondrel-durud capture on the user's path: each test starts its own JACK server on the dummy backend (a name of its
// own, so that tests run side by side) and a device under test as a JACK client (a fractional delay and a static
// curve; one that returns nothing, one that clips, one that makes the server drop out), then runs the built program
// between them. The dummy backend keeps the server's time, not real time: the tests assert results, never durations.
#include "JackTestDeviceCurve.h"

#include "Inspection.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr int kPeriod = 1024; // the server's buffer: JACK adds one period to a round trip through a client
constexpr double kDeviceDelay = 300.37; // the device's own delay, samples
constexpr double kLatencyTolerance = 0.05;
constexpr double kCaptureTimeoutSeconds = 120.0; // the 2 s-per-step signal plays for about 24 s of server time

using Clock = std::chrono::steady_clock;

// A child process with its standard output and error in files, ended (SIGTERM, then SIGKILL) when it goes.
class Child
{
public:
    Child(const std::vector<std::string>& args, const juce::File& out, const juce::File& err)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~Child()
    {
        if (pid <= 0 || exited)
            return;
        kill(pid, SIGTERM);
        if (! wait(5.0))
        {
            kill(pid, SIGKILL);
            wait(5.0);
        }
    }

    bool started() const { return pid > 0; }
    void signal(int number) const { kill(pid, number); }

    // True once the child has exited (its status then in status()), false after the timeout.
    bool wait(double seconds)
    {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (! exited && Clock::now() < end)
        {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid)
            {
                exited = true;
                exitStatus = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return exited;
    }
    int status() const { return exitStatus; }

    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

private:
    pid_t pid = -1;
    bool exited = false;
    int exitStatus = -1;
};

bool waitForText(const juce::File& file, const juce::String& text, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end)
    {
        if (file.loadFileAsString().contains(text))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

struct CaptureRun
{
    int status = -1;
    juce::String out, err;
};

// A JACK server of this test's own with one device client, and the program run against them in a scratch folder
// (its output files beside, not in it, so that the folder holds only what the program wrote).
class CaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::atomic<int> counter { 0 };
        serverName = "ondrel-capture-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        setenv("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        server = std::make_unique<Child>(std::vector<std::string> { "jackd", "-n", serverName, "-d", "dummy", "-r",
                                                                    "48000", "-p", std::to_string(kPeriod) },
                                         logs.get().getChildFile("jackd.out"), logs.get().getChildFile("jackd.err"));
        ASSERT_TRUE(server->started()) << "jackd did not start";
        // The server is up once a client sees its ports.
        const auto end = Clock::now() + std::chrono::seconds(15);
        bool ready = false;
        while (! ready && Clock::now() < end)
        {
            Child list({ "jack_lsp", "-s", serverName }, logs.get().getChildFile("lsp.out"), logs.get().getChildFile("lsp.err"));
            ready = list.wait(5.0) && list.status() == 0
                    && logs.get().getChildFile("lsp.out").loadFileAsString().contains("system:playback_1");
            if (! ready)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(ready) << "the JACK server " << serverName << " did not come up: "
                           << logs.get().getChildFile("jackd.err").loadFileAsString();
    }

    void TearDown() override
    {
        devices.clear(); // before their server
        server.reset();
    }

    void startDevice(const std::string& name, const char* mode, double delay = kDeviceDelay)
    {
        const auto out = logs.get().getChildFile(name + ".out");
        devices.push_back(std::make_unique<Child>(
            std::vector<std::string> { JACK_TEST_DEVICE_PROGRAM, name, mode, std::to_string(delay), "300" }, out,
            logs.get().getChildFile(name + ".err")));
        ASSERT_TRUE(waitForText(out, "ready", 15.0)) << logs.get().getChildFile(name + ".err").loadFileAsString();
    }

    std::vector<std::string> command(const std::vector<std::string>& args) const
    {
        std::vector<std::string> full { ONDREL_DURUD_PROGRAM, "capture" };
        full.insert(full.end(), args.begin(), args.end());
        return full;
    }

    // A measurement that must succeed: the server is not real time, and on a loaded machine it may drop out, which
    // the program rightly refuses; such a run is repeated, up to four times. A long period (1024) leaves the server's
    // threads the most slack.
    CaptureRun captureWithoutDropouts(const std::vector<std::string>& args)
    {
        auto run = capture(args);
        for (int retry = 0; retry < 4 && run.err.contains("the audio dropped out"); ++retry)
        {
            std::cout << "the server dropped out, measuring again: " << run.err << std::endl;
            run = capture(args);
        }
        return run;
    }

    CaptureRun capture(const std::vector<std::string>& args)
    {
        const auto out = logs.get().getChildFile("capture.out"), err = logs.get().getChildFile("capture.err");
        CaptureRun run;
        {
            const juce::File previous = juce::File::getCurrentWorkingDirectory();
            folder.get().setAsCurrentWorkingDirectory();
            Child program(command(args), out, err);
            previous.setAsCurrentWorkingDirectory();
            EXPECT_TRUE(program.wait(kCaptureTimeoutSeconds)) << "capture did not end";
            run.status = program.status();
        }
        run.out = out.loadFileAsString();
        run.err = err.loadFileAsString();
        return run;
    }

    juce::File file(const char* name) const { return folder.get().getChildFile(name); }

    juce::var report(const char* name) const { return juce::JSON::parse(file(name)); }

    // The largest distance of the preset's curve from the device's. The estimation stores the curve on the scale
    // of both peaks (X and Y divided by theirs): played at peak p, the device's curve there is f(p x) / f(p).
    double curveError(const char* preset, double levelDb) const
    {
        const double peak = std::pow(10.0, levelDb / 20.0);
        const auto table = ondrel_cli::Inspection::inspect(file(preset)).table;
        if (table.size() < 2)
            return 1e9;
        double worst = 0.0;
        for (std::size_t i = 0; i < table.size(); ++i)
        {
            const double x = -1.0 + 2.0 * static_cast<double>(i) / static_cast<double>(table.size() - 1);
            worst = std::max(worst, std::fabs(table[i] - jack_test_device::curve(peak * x) / jack_test_device::curve(peak)));
        }
        return worst;
    }

    std::string serverName;
    test_support::ScratchFolder logs, folder;
    std::unique_ptr<Child> server;
    std::vector<std::unique_ptr<Child>> devices;
};

TEST_F(CaptureTest, MeasuresTheDevicesCurveAndTheWholeRoundTrip)
{
    startDevice("device", "curve");
    const auto run = captureWithoutDropouts({ "--device=JACK: device", "--output-channel=1", "--input-channel=1", "-o", "c.tfunc",
                               "--report=r.json", "--png=c.png" });
    ASSERT_EQ(run.status, 0) << run.err;

    // The round trip: the device's delay and one JACK period, far beyond the marker's own search of 512 samples.
    const double latency = report("r.json")["test_signal"]["latency"]["samples"];
    EXPECT_NEAR(latency, kPeriod + kDeviceDelay, kLatencyTolerance);
    EXPECT_EQ(report("r.json")["test_signal"]["latency"]["side"].toString(), "x");
    EXPECT_TRUE(static_cast<bool>(report("r.json")["test_signal"]["static"]));
    EXPECT_TRUE(run.out.contains("Round trip: " + juce::String(kPeriod + kDeviceDelay, 3) + " samples")) << run.out;
    EXPECT_TRUE(run.out.contains("Verdict: The device is static")) << run.out;

    const double error = curveError("c.tfunc", 0.0);
    std::cout << "round trip found " << latency << " samples (true " << kPeriod + kDeviceDelay
              << "), curve error " << error << std::endl;
    EXPECT_LT(error, 2e-3);
    EXPECT_TRUE(file("c.png").existsAsFile());
}

TEST_F(CaptureTest, LoopBackInputGivesTheDevicesOwnLatencyAndALevelBelowFullScaleKeepsTheCurve)
{
    startDevice("device", "curve");
    const auto run = captureWithoutDropouts({ "--device=device", "--output-channel=1", "--input-channel=1", "--x-input-channel=2",
                               "--level=-6", "-o", "c.tfunc", "--report=r.json" });
    ASSERT_EQ(run.status, 0) << run.err;
    // X is the loop-back, recorded through the same JACK period as the return: only the device's delay is left.
    const double latency = report("r.json")["test_signal"]["latency"]["samples"];
    EXPECT_NEAR(latency, kDeviceDelay, kLatencyTolerance);
    EXPECT_TRUE(static_cast<bool>(report("r.json")["test_signal"]["static"]));
    const double error = curveError("c.tfunc", -6.0);
    std::cout << "loop-back latency found " << latency << " samples (true " << kDeviceDelay << "), curve error "
              << error << std::endl;
    EXPECT_LT(error, 2e-3);
}

// ALSA's path: the jack PCM of libasound2-plugins, declared in the test's own HOME, carries the device's ports as an
// ALSA device. Only what is deterministic is asserted: the bridge between ALSA's and the dummy server's periods can slip
// by whole buffers without an xrun, and the analysis then (rightly) calls the device not static.
TEST_F(CaptureTest, SeesTheDeviceAsAnAlsaDeviceWithItsChannels)
{
    startDevice("device", "curve");
    const auto asoundrc = test_support::testHome().getChildFile(".asoundrc");
    ASSERT_TRUE(asoundrc.replaceWithText(R"(pcm.ondreltest {
    type jack
    playback_ports { 0 device:in_1 }
    capture_ports { 0 device:out_1 1 device:out_2 }
    hint { show on description "Ondrel test device through JACK" }
}
)"));
    const auto list = capture({ "--list-devices" });
    const auto missing = capture({ "--device=ALSA: Ondrel test device through JACK", "--output-channel=2",
                                   "--input-channel=1", "-o", "c.tfunc" });
    asoundrc.deleteFile();
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_TRUE(list.out.contains("ALSA: Ondrel test device through JACK (2 inputs, 1 output)")) << list.out;
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(
        "output 2 does not exist on ALSA: Ondrel test device through JACK (it has 1 output)")) << missing.err;
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
}

TEST_F(CaptureTest, ADeviceWithMemoryIsCalledSoAtTheWholeRoundTrip)
{
    startDevice("device", "backlash");
    const auto run = captureWithoutDropouts({ "--device=device", "--output-channel=1", "--input-channel=1", "-o",
                                              "c.tfunc", "--report=r.json" });
    ASSERT_EQ(run.status, 0) << run.err;
    const auto section = report("r.json")["test_signal"];
    EXPECT_TRUE(static_cast<bool>(section["memory"]));
    EXPECT_FALSE(static_cast<bool>(section["static"]));
    // The memory verdict names the latency the pair was aligned with: the whole round trip, not what the marker found
    // after the tool took out its whole samples.
    const auto verdict = run.out.fromFirstOccurrenceOf("Verdict: At the marker's latency of ", false, false);
    ASSERT_TRUE(verdict.isNotEmpty()) << run.out;
    const double named = verdict.upToFirstOccurrenceOf(" ", false, false).getDoubleValue();
    EXPECT_NEAR(named, static_cast<double>(section["latency"]["samples"]), 0.01);
    EXPECT_GT(named, kPeriod + kDeviceDelay - 5.0) << run.out;
    std::cout << "backlash: latency " << named << " samples, verdict " << verdict.upToFirstOccurrenceOf("\n", false, false)
              << std::endl;
}

struct FailingCase
{
    const char* name;
    const char* mode;
    std::vector<std::string> args;
    const char* error;
};

class CaptureFailureTest : public CaptureTest, public ::testing::WithParamInterface<FailingCase>
{
};

TEST_P(CaptureFailureTest, SaysWhyAndWritesNothing)
{
    const auto& c = GetParam();
    startDevice("device", c.mode);
    auto args = c.args;
    args.insert(args.end(), { "-o", "c.tfunc", "--report=r.json" });
    const auto run = capture(args);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(run.err.contains(juce::String("ondrel-durud: error: ") + c.error)) << run.err;
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Capture, CaptureFailureTest,
    ::testing::Values(
        FailingCase { "SilentReturn", "silent", { "--device=device", "--output-channel=1", "--input-channel=1" },
                      "no signal came back on input 1: check the cable" },
        FailingCase { "ClippingReturn", "clip", { "--device=device", "--output-channel=1", "--input-channel=1" },
                      "the return on input 1 clips" },
        FailingCase { "Dropout", "stall", { "--device=device", "--output-channel=1", "--input-channel=1" },
                      "the audio dropped out" },
        FailingCase { "MissingOutput", "curve", { "--device=device", "--output-channel=2", "--input-channel=1" },
                      "output 2 does not exist on JACK: device (it has 1 output)" },
        FailingCase { "MissingInput", "curve", { "--device=device", "--output-channel=1", "--input-channel=3" },
                      "input 3 does not exist on JACK: device (it has 2 inputs)" },
        FailingCase { "MissingLoopBackInput", "curve",
                      { "--device=device", "--output-channel=1", "--input-channel=1", "--x-input-channel=4" },
                      "input 4 does not exist on JACK: device (it has 2 inputs)" },
        FailingCase { "RateTheServerDoesNotRun", "curve",
                      { "--device=device", "--output-channel=1", "--input-channel=1", "--rate=96000" },
                      "JACK: device runs at 48000 Hz, not the 96000 Hz asked for" },
        FailingCase { "MissingDevice", "curve", { "--device=nowhere", "--output-channel=1", "--input-channel=1" },
                      "no audio device named \"nowhere\"" }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(CaptureTest, CtrlCStopsThePlayAndWritesNothing)
{
    startDevice("device", "curve");
    const auto out = logs.get().getChildFile("capture.out"), err = logs.get().getChildFile("capture.err");
    const juce::File previous = juce::File::getCurrentWorkingDirectory();
    folder.get().setAsCurrentWorkingDirectory();
    Child program(command({ "--device=device", "--output-channel=1", "--input-channel=1", "-o", "c.tfunc",
                            "--report=r.json" }),
                  out, err);
    previous.setAsCurrentWorkingDirectory();
    ASSERT_TRUE(waitForText(out, "Ctrl+C stops", 30.0)) << err.loadFileAsString();
    std::this_thread::sleep_for(std::chrono::seconds(2)); // into the marker
    program.signal(SIGINT);
    ASSERT_TRUE(program.wait(15.0)) << "capture did not stop on SIGINT";
    EXPECT_EQ(program.status(), 130);
    EXPECT_TRUE(err.loadFileAsString().contains("stopped by Ctrl+C: nothing written")) << err.loadFileAsString();
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
}

TEST_F(CaptureTest, ListsTheServersDevicesWithTheirChannels)
{
    startDevice("device", "curve");
    const auto run = capture({ "--list-devices" });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.contains("JACK: device (2 inputs, 1 output)")) << run.out;
    EXPECT_TRUE(run.out.contains("JACK: system (2 inputs, 2 outputs)")) << run.out;
}
} // namespace
