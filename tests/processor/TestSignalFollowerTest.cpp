// The test signal followed as it plays through the processor's own audio callback: recognised on the sidechain,
// recorded, analysed; and every way it can go wrong ends the capture with one line and no answer.
#include "ProcessorFixture.h"
#include "processor/TestSignalFollower.h"
#include "support/TestSignalPlayback.h"

#include <cmath>

using Service::TestSignal;
using test_signal_playback::Recording;

namespace
{
constexpr double kLatency = 3.4;

double device(double x) { return std::tanh(3.0 * x); }

class TestSignalFollowerTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        processor->setRateAndBufferSizeDetails(kSampleRate, kBlockSize);
        prepare(makeLayout(juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
        processor->testSignalRecorder.open(kSampleRate);
        follower = std::make_unique<TestSignalFollower>(
            processor->testSignalRecorder, [this] { return processor->sidechainActive.load(); },
            [this] { return transportStopped; }, [] { return TestSignalFollower::Settings { 0, 1 }; });
        follower->onStarted = [this] { ++started; };
        follower->onStopped = [this](const juce::String& message) { stops.add(message); };
        follower->onNotice = [this](const juce::String& message) { notices.add(message); };
        follower->onAnalysed = [this](const TestSignalOutcome& outcome) { outcomes.push_back(outcome); };
        player = std::make_unique<test_signal_playback::Player>(
            *processor, [this](double ms) { follower->tick(ms); }, [this] { return follower->isWaitingForWorker(); });
    }

    void TearDown() override
    {
        player.reset();
        follower.reset();
        ProcessorFixture::TearDown();
    }

    // Samples of the signal (at kSampleRate, 2 s per step) at which step s starts.
    static size_t stepStart(size_t s) { return TestSignal::layout(kSampleRate).stepStart[s]; }

    std::unique_ptr<TestSignalFollower> follower;
    std::unique_ptr<test_signal_playback::Player> player;
    bool transportStopped = false;
    int started = 0;
    juce::StringArray stops, notices;
    std::vector<TestSignalOutcome> outcomes;
};

Recording staticDevice() { return test_signal_playback::throughDevice(48000.0, 2.0, kLatency, device); }
} // namespace

TEST_F(TestSignalFollowerTest, RecognisesRecordsAndAnalysesTheSignalAsItPlays)
{
    const auto r = staticDevice();
    player->play(r, 0, r.x.size() + 24000); // and half a second after it
    ASSERT_EQ(started, 1);
    ASSERT_TRUE(stops.isEmpty()) << stops.joinIntoString("\n");
    ASSERT_EQ(outcomes.size(), 1u);
    const auto& outcome = outcomes.front();
    ASSERT_TRUE(outcome.success) << outcome.error;
    EXPECT_NEAR(outcome.location.latency, kLatency, 0.01);
    EXPECT_TRUE(outcome.analysis.isStatic) << outcome.analysis.verdicts.front();

    // The reference step's curve, peak-normalised: tanh(3x) / tanh(3) over the grid.
    const auto& curve = outcome.analysis.presetCurve;
    ASSERT_EQ(curve.size(), 16384u);
    double worst = 0.0;
    for (size_t i = 0; i < curve.size(); i += 7)
    {
        const double x = static_cast<double>(i) * 2.0 / 16383.0 - 1.0;
        worst = std::max(worst, std::fabs(curve[i] - device(x) / device(1.0)));
    }
    EXPECT_LT(worst, 0.01);
    EXPECT_EQ(outcome.snapshotX.size(), static_cast<size_t>(StereoHistoryBuffer::kCapacity));
}

// A short sound shortly before the signal (a click, a count-in beat, a note) is checked as a marker and is not one;
// the marker that begins while that check waits for a marker's length of audio is still heard.
TEST_F(TestSignalFollowerTest, HearsTheSignalThatBeginsSoonAfterAShortSound)
{
    const auto signal = staticDevice();
    // From the sound's end to the signal's first sample (the marker begins 0.5 s later): the marker begins before the
    // sound's check, while it runs, right after it, and long after it.
    for (const double gapSeconds : { 0.3, 1.0, 1.6, 1.75, 1.8, 1.85, 1.9, 2.0, 3.0 })
    {
        SCOPED_TRACE(gapSeconds);
        constexpr std::size_t kBurst = 2400; // 50 ms of 440 Hz at -12 dBFS
        const auto gap = static_cast<std::size_t>(gapSeconds * kSampleRate);
        Recording r;
        r.x.assign(48000, 0.0f);
        for (std::size_t n = 0; n < kBurst; ++n)
            r.x.push_back(static_cast<float>(0.25 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(n) / kSampleRate)));
        r.x.resize(r.x.size() + gap, 0.0f);
        r.y = r.x;
        r.x.insert(r.x.end(), signal.x.begin(), signal.x.end());
        r.y.insert(r.y.end(), signal.y.begin(), signal.y.end());
        started = 0;
        outcomes.clear();
        player->play(r, 0, r.x.size() + 24000);
        EXPECT_EQ(started, 1);
        EXPECT_TRUE(stops.isEmpty()) << stops.joinIntoString("\n");
        ASSERT_EQ(outcomes.size(), 1u);
        ASSERT_TRUE(outcomes.front().success) << outcomes.front().error;
        EXPECT_NEAR(outcomes.front().location.latency, kLatency, 0.01);
        player->play({}, 0, 24000); // quiet again before the next case
    }
}

TEST_F(TestSignalFollowerTest, PlayingTheSignalTwiceGivesTwoCaptures)
{
    const auto r = staticDevice();
    player->play(r, 0, r.x.size());
    player->play(r, 0, r.x.size() + 24000);
    EXPECT_EQ(started, 2);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].success && outcomes[1].success);
}

namespace
{
struct Interruption
{
    const char* name;
    std::function<void(Recording&)> alter; // the recording as it arrives
    size_t playUntil;                      // samples played, then time passes without audio
    bool stopTransport;
    const char* message;
};

void silence(std::vector<float>& samples, size_t from)
{
    std::fill(samples.begin() + static_cast<std::ptrdiff_t>(from), samples.end(), 0.0f);
}

size_t start(size_t s) { return TestSignal::layout(48000.0).stepStart[s]; }

const Interruption kInterruptions[] = {
    { "the host stops during step 6", nullptr, start(5) + 48000, false,
      "The test signal stopped during step 6 of 9: nothing was changed." },
    { "the transport stops during step 3", nullptr, start(2) + 30000, true,
      "The test signal stopped during step 3 of 9: nothing was changed." },
    { "both signals go silent during step 6", [](Recording& r) { silence(r.x, start(5) + 48000); silence(r.y, start(5) + 48000); },
      0, false, "The test signal stopped during step 6 of 9: nothing was changed." },
    { "the sidechain goes silent during step 4", [](Recording& r) { silence(r.x, start(3) + 20000); }, 0, false,
      "The sidechain went silent during step 4 of 9: nothing was changed." },
    { "the signal stops during the first step, whose duration is not known yet",
      [](Recording& r) { silence(r.x, start(0) + 30000); silence(r.y, start(0) + 30000); }, 0, false,
      "The test signal stopped during step 1 of 9: nothing was changed." },
    { "steps 2 and 7 swapped",
      [](Recording& r) {
          const auto length = TestSignal::layout(48000.0).stepLength;
          for (auto* samples : { &r.x, &r.y })
              std::swap_ranges(samples->begin() + static_cast<std::ptrdiff_t>(start(1)),
                               samples->begin() + static_cast<std::ptrdiff_t>(start(1) + length),
                               samples->begin() + static_cast<std::ptrdiff_t>(start(6)));
      },
      0, false, "The test signal's steps are out of order: step 2 of 9 was not 997 Hz at -18 dBFS: nothing was changed." },
};

class TestSignalInterruptionTest : public TestSignalFollowerTest, public ::testing::WithParamInterface<Interruption>
{
};

void PrintTo(const Interruption& c, std::ostream* out) { *out << c.name; }
} // namespace

TEST_P(TestSignalInterruptionTest, EndsWithOneLineAndNoAnswer)
{
    const auto& c = GetParam();
    auto r = staticDevice();
    if (c.alter)
        c.alter(r);
    const auto until = c.playUntil > 0 ? c.playUntil : r.x.size() + 24000;
    if (c.stopTransport)
    {
        // The host reports its transport as playing, then stopped, while it keeps calling the process.
        player->play(r, 0, 1);
        processor->transport.store(PluginAudioProcessor::Transport::playing);
    }
    player->play(r, c.stopTransport ? 1 : 0, until);
    if (c.stopTransport)
    {
        transportStopped = true;
        player->play({}, 0, 4800);
    }
    player->idle(1000.0);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(outcomes.empty());
    ASSERT_EQ(stops.size(), 1) << stops.joinIntoString("\n");
    EXPECT_EQ(stops[0], c.message);
    EXPECT_FALSE(follower->isCapturing());
}

INSTANTIATE_TEST_SUITE_P(Interruptions, TestSignalInterruptionTest, ::testing::ValuesIn(kInterruptions));

TEST_F(TestSignalFollowerTest, SaysWhyASignalItCannotCaptureIsNotCaptured)
{
    // Written for 44.1 kHz, played in a 48 kHz session without resampling.
    const auto slow = test_signal_playback::throughDevice(44100.0, 2.0, kLatency, device);
    player->play(slow, 0, 8 * 48000);
    // The marker on the main input only: the sidechain is not fed.
    auto yOnly = staticDevice();
    std::fill(yOnly.x.begin(), yOnly.x.end(), 0.0f);
    player->play(yOnly, 0, 8 * 48000);

    EXPECT_EQ(started, 0);
    EXPECT_TRUE(outcomes.empty());
    ASSERT_EQ(notices.size(), 2) << notices.joinIntoString("\n");
    EXPECT_TRUE(notices[0].startsWith("This test signal was written for 44100 Hz but the session runs at 48000 Hz"))
        << notices[0];
    EXPECT_TRUE(notices[1].contains("the sidechain is not fed")) << notices[1];
}

TEST_F(TestSignalFollowerTest, CancelEndsTheCaptureAndDropsTheAnswer)
{
    const auto r = staticDevice();
    player->play(r, 0, start(4));
    ASSERT_TRUE(follower->isCapturing());
    EXPECT_EQ(follower->getProgress().step, 3);
    EXPECT_EQ(follower->getProgress().text, "Step 4 of 9: 997 Hz at -6 dBFS");
    EXPECT_GT(follower->getProgress().secondsLeft, 0.0);
    follower->cancel();
    player->play(r, start(4), r.x.size() + 24000);
    EXPECT_TRUE(outcomes.empty());
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(stops[0], "The test signal's capture was cancelled: nothing was changed.");
}
