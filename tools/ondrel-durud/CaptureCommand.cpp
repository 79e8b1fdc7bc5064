// capture: the test signal played through an audio interface into a device, its return recorded and measured as
// measure --test-signal measures a recording.
#include "Commands.h"

#include "TestSignalMeasurement.h"

#include "measurement/HardwareCapture.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ostream>
#include <thread>

namespace ondrel_cli
{
namespace
{
// Shared between the signal handler and the wait loop in play; it is atomic so that the handler's
// store and the loop's loads do not race.
std::atomic<bool> interrupted { false };

// Only sets the flag; play notices it within one poll of kPollMilliseconds and stops the capture
// itself.
extern "C" void onInterrupt(int) { interrupted.store(true); }

// Ctrl+C sets a flag for the wait loop instead of ending the program, for as long as this lives.
class InterruptCatcher
{
public:
    InterruptCatcher()
    {
        // Clears a flag left set by an earlier catcher, so a Ctrl+C from an earlier capture in the
        // same process does not stop this one at once.
        interrupted.store(false);
        previous = std::signal(SIGINT, onInterrupt);
    }
    // Puts back whatever handler was installed before, so Ctrl+C ends the program again once play
    // returns.
    ~InterruptCatcher() { std::signal(SIGINT, previous); }

private:
    void (*previous)(int) = SIG_DFL;
};

// A device that has delivered nothing for this long has stopped (a JACK server gone, an unplugged USB interface).
constexpr double kStallSeconds = 5.0;
constexpr int kPollMilliseconds = 100;

// Rounds up to whole seconds and prints minutes:seconds, so the countdown reaches 0:00 only at the
// end: 125.2 s becomes 126, shown as "2:06"; a negative remainder shows as "0:00".
juce::String clock(double seconds)
{
    const int whole = static_cast<int>(std::ceil(std::max(0.0, seconds)));
    return juce::String(whole / 60) + ":" + juce::String(whole % 60).paddedLeft('0', 2);
}

// Copies the capture options field by field into the type that HardwareCapture::openForSignal
// takes.
Measuring::CaptureChoice choiceOf(const ParsedCommandLine& parsed)
{
    const auto& c = parsed.capture;
    Measuring::CaptureChoice choice;
    choice.device = c.device;
    choice.rate = c.rate;
    choice.bufferSize = c.bufferSize;
    choice.outputChannel = c.outputChannel;
    choice.inputChannel = c.inputChannel;
    choice.xInputChannel = c.xInputChannel;
    choice.levelDb = c.levelDb;
    choice.stepSeconds = c.stepSeconds;
    return choice;
}

enum class Played
{
    Finished,
    Interrupted,
    Stalled
};

// Waits for the signal's end, drawing the progress line on a terminal.
Played play(Measuring::HardwareCapture& capture, CommandContext& context)
{
    // Lives until play returns, so every return path restores the previous SIGINT handler.
    InterruptCatcher catcher;
    capture.start();
    double lastDone = -1.0;
    int stalledPolls = 0;
    while (! capture.isFinished())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
        if (interrupted.load())
        {
            capture.stop(); // fades out before the device closes
            // Gives the fade-out at most five more polls, about half a second, and returns
            // Interrupted whether or not it has finished.
            for (int i = 0; i < 5 && ! capture.isFinished(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
            // Ends the progress line so that the error line printed by runCapture starts on a line
            // of its own.
            if (context.progressEnabled)
                context.err << std::endl;
            return Played::Interrupted;
        }
        const auto p = capture.progress();
        // Counts consecutive polls on which secondsDone did not move; any change resets the count.
        // lastDone starts at -1, so the first poll never counts as stalled.
        stalledPolls = p.secondsDone == lastDone ? stalledPolls + 1 : 0;
        lastDone = p.secondsDone;
        // With 100 ms polls, 51 unchanged polls (5.1 s) exceed kStallSeconds of 5 s; 50 polls
        // (exactly 5 s) do not.
        if (stalledPolls * kPollMilliseconds > kStallSeconds * 1000.0)
            return Played::Stalled;
        // The carriage return redraws in place; padding the part's name to 34 columns lets a
        // shorter name overwrite a longer one drawn before it.
        if (context.progressEnabled)
            context.err << "\r" << p.part.paddedRight(' ', 34).toStdString() << " "
                        << clock(p.secondsTotal - p.secondsDone).toStdString() << " left " << std::flush;
    }
    // Blanks the drawn line with 50 spaces and returns to its start, so the next output does not
    // mix with the progress text.
    if (context.progressEnabled)
        context.err << "\r" << juce::String().paddedRight(' ', 50).toStdString() << "\r" << std::flush;
    return Played::Finished;
}
} // namespace

int runCapture(const ParsedCommandLine& parsed, CommandContext& context)
{
    Measuring::HardwareCapture capture;
    // Listing prints the devices and returns without opening any device or playing anything.
    if (parsed.capture.listDevices)
    {
        const auto devices = capture.listDevices();
        if (devices.isEmpty())
            context.out << "No audio devices found" << std::endl;
        for (const auto& line : devices)
            context.out << line.toStdString() << std::endl;
        return kExitOk;
    }

    const auto choice = choiceOf(parsed);
    if (const auto error = capture.openForSignal(choice); error.isNotEmpty())
        return fail(context, error);
    context.out << "Playing the test signal on output " << choice.outputChannel << " of "
                << capture.deviceDescription().toStdString() << ", recording input " << choice.inputChannel
                << (choice.xInputChannel > 0 ? " (X from input " + juce::String(choice.xInputChannel) + ")" : juce::String())
                       .toStdString()
                << "; Ctrl+C stops" << std::endl;

    // Interrupted and stalled plays close the device and write nothing; only an interrupt exits
    // with kExitInterrupted, a stall with the default failure status.
    switch (play(capture, context))
    {
        case Played::Interrupted:
            capture.close();
            return fail(context, "stopped by Ctrl+C: nothing written", kExitInterrupted);
        case Played::Stalled:
            capture.close();
            return fail(context, capture.deviceDescription() + " stopped delivering audio: nothing written");
        case Played::Finished: break;
    }

    const auto pair = capture.finish();
    if (! pair.success)
        return fail(context, pair.error);

    // Wraps the captured pair as a Recording so that the screening and test-signal measurement
    // used by measure apply unchanged; totalLength is Y's length, and the two names are what
    // screen's messages cite in place of file names.
    Recording recording;
    recording.success = true;
    recording.x = pair.x;
    recording.y = pair.y;
    recording.sampleRate = pair.rate;
    recording.totalLength = static_cast<std::int64_t>(pair.y.size());
    recording.xFileName = choice.xInputChannel > 0 ? "input " + juce::String(choice.xInputChannel) : "the signal played";
    recording.yFileName = "input " + juce::String(choice.inputChannel);
    if (const auto error = AudioInput::screen(recording); error.isNotEmpty())
        return fail(context, error);

    const auto& options = parsed.measure;
    ProgressLine progress(context.err, context.progressEnabled);
    auto result = TestSignalMeasurement::measure(recording, options.settings, progress);
    if (! result.success)
        return fail(context, "test signal: " + result.error);
    // The report gives the whole round trip: the whole samples taken out before the analysis and the marker's rest.
    // The analysis's memory verdict names the latency it aligned with, printed as it prints it.
    const auto printed = [](double latency) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", latency);
        return juce::String(text);
    };
    // Keeps the latency as the analysis printed it, to two decimals, before bulkDelay is added,
    // because the verdict texts contain that exact text.
    const auto residual = printed(result.location.latency);
    // Adds the whole samples removed before the analysis: a residual of 3.25 with a bulkDelay of
    // 512 gives a round trip of 515.25 samples.
    result.location.latency += pair.bulkDelay;
    result.markerLatency += pair.bulkDelay;
    const juce::String before = "At the marker's latency of " + residual + " samples";
    // Only verdicts that begin with the old latency text are rewritten, keeping their remainder;
    // all other verdicts stay as the analysis wrote them.
    for (auto& verdict : result.analysis.verdicts)
        if (juce::String(verdict).startsWith(before))
            verdict = ("At the marker's latency of " + printed(result.location.latency) + " samples"
                       + juce::String(verdict).substring(before.length()))
                          .toStdString();

    juce::StringArray preamble;
    preamble.add("Measured " + capture.deviceDescription() + ", output " + juce::String(choice.outputChannel)
                 + " to input " + juce::String(choice.inputChannel) + " (test signal version "
                 + juce::String(Service::TestSignal::kVersion) + ", peak " + juce::String(choice.levelDb, 1) + " dBFS, "
                 + juce::String(choice.stepSeconds, 1) + " s per step): " + options.settings.algorithmName
                 + ", smoothing " + juce::String(options.settings.smoothing));
    // Milliseconds are samples divided by the rate times 1000: 515.25 samples at 48000 Hz print as
    // 10.73 ms.
    preamble.add("Round trip: " + juce::String(result.location.latency, 3) + " samples ("
                 + juce::String(result.location.latency / pair.rate * 1000.0, 2) + " ms"
                 + (choice.xInputChannel > 0 ? ", from the loop-back input to the return)" : ")"));
    // capture.tfunc names the picture when no --output preset is given.
    return writeTestSignalResult(result, options, context, juce::File("capture.tfunc"), preamble);
}
} // namespace ondrel_cli
