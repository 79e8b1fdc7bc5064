/*
 * Opens an audio interface through JUCE, plays the test signal or a steady tone on one output, and
 * records the device's return plus optionally a loop-back copy of what was played. The expected
 * order is openForSignal or openForTone, then start, polling progress while it runs, then finish,
 * which closes the device and turns the recording into an X-Y pair or an error. The choice, the
 * signal layout, the pre-roll, the played buffer, the record length and the dropout count at start
 * are kept between these calls. The player object, registered as the audio callback, does the
 * actual playing and recording.
 */
#include "measurement/HardwareCapture.h"

#include "measurement/ReturnChecks.h"

#include <algorithm>
#include <cmath>
#include <dlfcn.h>

namespace Measuring
{
namespace
{
using Service::TestSignal;

// A null type means no device matched.
struct DeviceName
{
    juce::AudioIODeviceType* type = nullptr;
    juce::String name;
};

// getDeviceNames(false) lists output devices and (true) input devices, so a name in either counts.
bool hasName(juce::AudioIODeviceType& type, const juce::String& name)
{
    return type.getDeviceNames(false).contains(name) || type.getDeviceNames(true).contains(name);
}

struct ChannelCounts
{
    int inputs = 0;
    int outputs = 0;
};

// A device is created just to read its channel counts and is destroyed on return; a device that
// cannot be created reports zero of each.
ChannelCounts channelsOf(juce::AudioIODeviceType& type, const juce::String& name)
{
    std::unique_ptr<juce::AudioIODevice> device(type.createDevice(name, name));
    return device != nullptr
               ? ChannelCounts { device->getInputChannelNames().size(), device->getOutputChannelNames().size() }
               : ChannelCounts {};
}

// Every name of a type, outputs first, each once.
juce::StringArray namesOf(juce::AudioIODeviceType& type)
{
    juce::StringArray names = type.getDeviceNames(false);
    // mergeArray adds only names not already present, which keeps outputs first and each name
    // once.
    names.mergeArray(type.getDeviceNames(true));
    return names;
}

// "TYPE: NAME" names one type's device; a bare name is looked for in every type, in the manager's order. Without a
// name, the first device that can both play and record (ALSA also lists plug-ins that have no channels).
DeviceName findDevice(juce::AudioDeviceManager& manager, const juce::String& wanted)
{
    const auto& types = manager.getAvailableDeviceTypes();
    if (wanted.isEmpty())
    {
        for (auto* type : types)
            for (const auto& name : namesOf(*type))
                if (const auto counts = channelsOf(*type, name); counts.inputs > 0 && counts.outputs > 0)
                    return { type, name };
        return {};
    }
    for (auto* type : types)
    {
        const auto prefix = type->getTypeName() + ":";
        // "ALSA: hw:1" matches the prefix "ALSA:" and looks up "hw:1" after trimming; if that type
        // lacks the name, the whole string is still tried as a bare name below.
        if (wanted.startsWith(prefix) && hasName(*type, wanted.fromFirstOccurrenceOf(prefix, false, false).trim()))
            return { type, wanted.fromFirstOccurrenceOf(prefix, false, false).trim() };
    }
    for (auto* type : types)
        if (hasName(*type, wanted))
            return { type, wanted };
    return {};
}

// plural(1, "input") gives "1 input"; plural(0, "output") gives "0 outputs".
juce::String plural(int count, const char* noun) { return juce::String(count) + " " + noun + (count == 1 ? "" : "s"); }

juce::String channelError(const char* kind, int channel, int available, const juce::String& device)
{
    // For example: "output 3 does not exist on ALSA: hw:1 (it has 2 outputs)".
    return juce::String(kind) + " " + juce::String(channel) + " does not exist on " + device + " (it has "
           + plural(available, kind) + ")";
}

// A device another program holds: ALSA says "busy", JACK cannot make a client.
bool looksBusy(const juce::String& error)
{
    return error.containsIgnoreCase("busy") || error.containsIgnoreCase("resource");
}
// Installed as libjack's error and info handler, so its messages are dropped.
void ignoreJackMessage(const char*) {}

// libjack prints to standard error whenever JUCE looks for a server that is not running; what matters comes back as
// JUCE's errors, which the messages here name. JUCE loads the same library, so its functions are the ones silenced.
void silenceJack()
{
    using Setter = void (*)(void (*)(const char*));
    // Without libjack installed, dlopen returns null and nothing is changed.
    if (auto* library = dlopen("libjack.so.0", RTLD_LAZY))
        for (const char* name : { "jack_set_error_function", "jack_set_info_function" })
            if (auto* set = reinterpret_cast<Setter>(dlsym(library, name)))
                set(ignoreJackMessage);
}
} // namespace

// Done before any device is looked up, since listing JACK devices is what makes libjack print.
HardwareCapture::HardwareCapture() { silenceJack(); }

HardwareCapture::~HardwareCapture() { close(); }

juce::StringArray HardwareCapture::listDevices()
{
    juce::StringArray lines;
    for (auto* type : manager.getAvailableDeviceTypes())
        for (const auto& name : namesOf(*type))
            if (const auto counts = channelsOf(*type, name); counts.inputs > 0 || counts.outputs > 0)
                lines.add(type->getTypeName() + ": " + name + " (" + plural(counts.inputs, "input") + ", "
                          + plural(counts.outputs, "output") + ")");
    return lines;
}

// Retries up to kOpenAttempts times with a pause between them; a success or any non-transient
// error returns at once, and after the last attempt its error is returned as it stands.
juce::String HardwareCapture::open(const CaptureChoice& choice, bool recordX)
{
    // A JACK server busy with other clients can refuse a new one for a moment (JUCE then says "No JACK client
    // running", and a device made to read its channels has none): such a failure is tried again.
    for (int attempt = 1;; ++attempt)
    {
        bool transient = false;
        auto error = attemptOpen(choice, recordX, transient);
        if (! transient || attempt == kOpenAttempts)
            return error;
        juce::Thread::sleep(kOpenRetryMilliseconds);
    }
}

juce::String HardwareCapture::attemptOpen(const CaptureChoice& choice, bool recordX, bool& transient)
{
    // Any earlier device and callback are dropped first, and current is set even when the open
    // then fails.
    close();
    current = choice;
    const auto found = findDevice(manager, choice.device);
    if (found.type == nullptr)
        return choice.device.isEmpty() ? juce::String("no audio device that can both play and record was found "
                                                      "(--list-devices shows what there is)")
                                       : "no audio device named \"" + choice.device
                                             + "\" (--list-devices shows what there is)";
    description = found.type->getTypeName() + ": " + found.name;

    const auto counts = channelsOf(*found.type, found.name);
    const int outputs = counts.outputs, inputs = counts.inputs;
    // Listed, so a JACK client had channels a moment ago.
    if (outputs == 0 && inputs == 0 && found.type->getTypeName() == "JACK")
        transient = true;
    // Channels are numbered from 1: channel 3 on a device with 2 outputs is refused here.
    if (choice.outputChannel < 1 || choice.outputChannel > outputs)
        return channelError("output", choice.outputChannel, outputs, description);
    if (choice.inputChannel < 1 || choice.inputChannel > inputs)
        return channelError("input", choice.inputChannel, inputs, description);
    if (recordX && (choice.xInputChannel < 1 || choice.xInputChannel > inputs))
        return channelError("input", choice.xInputChannel, inputs, description);

    manager.setCurrentAudioDeviceType(found.type->getTypeName(), false);
    manager.closeAudioDevice();
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = found.name;
    setup.inputDeviceName = found.name;
    setup.sampleRate = choice.rate;
    setup.bufferSize = choice.bufferSize;
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    // setBit takes the zero-based index, so channel 1 sets bit 0.
    setup.outputChannels.setBit(choice.outputChannel - 1);
    setup.inputChannels.setBit(choice.inputChannel - 1);
    if (recordX)
        setup.inputChannels.setBit(choice.xInputChannel - 1);

    if (const auto error = manager.setAudioDeviceSetup(setup, false); error.isNotEmpty())
    {
        manager.closeAudioDevice();
        const auto line = error.replace("\n", " ").trim();
        // This replaces the transient flag set above: only a failed setup naming a missing JACK
        // client is retried.
        transient = line.contains("No JACK client");
        return looksBusy(line) ? description + " is busy (another program is using it): " + line
                               : "cannot open " + description + ": " + line;
    }
    auto* device = manager.getCurrentAudioDevice();
    if (device == nullptr)
        return "cannot open " + description;
    const double rate = device->getCurrentSampleRate();
    // A requested rate of 0 accepts whatever the device runs at; otherwise it must match within
    // 0.5 Hz.
    if (choice.rate > 0.0 && std::fabs(rate - choice.rate) > 0.5)
    {
        manager.closeAudioDevice();
        return description + " runs at " + juce::String(rate, 0) + " Hz, not the " + juce::String(choice.rate, 0)
               + " Hz asked for";
    }
    // The rounded rate must be one the test signal is generated for, since the layout below is
    // built from it.
    if (std::find(TestSignal::kRates.begin(), TestSignal::kRates.end(), std::round(rate)) == TestSignal::kRates.end())
    {
        manager.closeAudioDevice();
        return description + " runs at " + juce::String(rate, 0)
               + " Hz; the test signal is played at 44100, 48000, 88200 or 96000 Hz (choose one with --rate)";
    }
    description << " at " << juce::String(rate, 0) << " Hz, " << device->getCurrentBufferSizeSamples()
                << " samples per buffer";
    return {};
}

juce::String HardwareCapture::openForSignal(const CaptureChoice& choice)
{
    // A positive X input channel asks for a loop-back recording of what was played.
    const bool loopBack = choice.xInputChannel > 0;
    if (auto error = open(choice, loopBack); error.isNotEmpty())
        return error;
    const double rate = std::round(manager.getCurrentAudioDevice()->getCurrentSampleRate());
    layout = TestSignal::layout(rate, choice.stepSeconds);
    const auto signal = TestSignal::generate(layout);
    // levelDb of -6 gives a peak of about 0.501 of full scale.
    const double limit = std::pow(10.0, choice.levelDb / 20.0);
    preroll = static_cast<std::int64_t>(kPrerollSeconds * rate);
    // The recording spans the pre-roll, the whole signal, and the longest round trip allowed, so a
    // return delayed that long still ends inside it.
    recordLength = preroll + static_cast<std::int64_t>(signal.size())
                   + static_cast<std::int64_t>(kMaxRoundTripSeconds * rate);
    played.assign(static_cast<std::size_t>(recordLength), 0.0f);
    for (std::size_t k = 0; k < signal.size(); ++k)
        played[static_cast<std::size_t>(preroll) + k] = static_cast<float>(limit * signal[k]);

    // JUCE passes the active inputs lowest channel first.
    PlayerRouting routing;
    // With Y on input 2 and X on input 1, X is active index 0 and Y index 1; with X on input 3 the
    // order flips; without loop-back X is -1 and Y is index 0.
    routing.x = loopBack ? (choice.xInputChannel < choice.inputChannel ? 0 : 1) : -1;
    routing.y = loopBack && choice.xInputChannel < choice.inputChannel ? 1 : 0;
    player.prepareSignal(played, recordLength, limit, routing);
    manager.addAudioCallback(&player);
    callbackAdded = true;
    return {};
}

juce::String HardwareCapture::openForTone(const CaptureChoice& choice)
{
    if (auto error = open(choice, false); error.isNotEmpty())
        return error;
    // A record length of zero is what progress reads as tone mode.
    recordLength = 0;
    player.prepareTone(TestSignal::kToneHz, std::pow(10.0, choice.levelDb / 20.0), {});
    manager.addAudioCallback(&player);
    callbackAdded = true;
    return {};
}

void HardwareCapture::start()
{
    if (auto* device = manager.getCurrentAudioDevice())
        xrunsAtStart = juce::jmax(0, device->getXRunCount());
    player.start();
}

CaptureProgress HardwareCapture::progress() const
{
    CaptureProgress p;
    // Before any signal layout exists, 48 kHz is used so that the division is defined.
    const double rate = layout.rate > 0.0 ? layout.rate : 48000.0;
    const auto done = player.samplesDone();
    p.secondsDone = static_cast<double>(done) / rate;
    p.secondsTotal = static_cast<double>(recordLength) / rate;
    // Time is counted from the signal's first sample, so during the pre-roll it is negative and
    // reads as silence.
    const auto at = done - preroll;
    if (recordLength == 0)
        p.part = "tone";
    else if (at < static_cast<std::int64_t>(layout.markerStart))
        p.part = "silence";
    else if (at < static_cast<std::int64_t>(layout.markerStart + layout.markerLength))
        p.part = "marker sweep";
    else if (at >= static_cast<std::int64_t>(layout.total))
        p.part = "waiting for the return";
    else
    {
        p.part = "marker done";
        // The loop keeps the last step whose start has passed, i.e. the step playing now.
        for (std::size_t s = 0; s < TestSignal::kSteps.size(); ++s)
            if (at >= static_cast<std::int64_t>(layout.stepStart[s]))
                p.part = "step " + juce::String(static_cast<int>(s) + 1) + " of "
                         + juce::String(static_cast<int>(TestSignal::kSteps.size())) + ": "
                         + juce::String(TestSignal::kSteps[s].frequency, 0) + " Hz at "
                         + juce::String(TestSignal::kSteps[s].dbfs + current.levelDb, 0) + " dBFS";
    }
    return p;
}

void HardwareCapture::close()
{
    // The callback flag makes close repeatable, as the destructor and attemptOpen both call it.
    if (callbackAdded)
        manager.removeAudioCallback(&player);
    callbackAdded = false;
    manager.closeAudioDevice();
}

CapturedPair HardwareCapture::finish()
{
    // A dropout loses or repeats samples of the return (or of the loop-back) but not of what X says was played: the
    // pair no longer lines up there, and the analysis would read it as memory or drift of the device.
    auto* device = manager.getCurrentAudioDevice();
    // Read before close, which drops the device and with it the count.
    const int dropouts = device != nullptr ? juce::jmax(0, device->getXRunCount()) - xrunsAtStart : 0;
    close();
    CapturedPair pair;
    pair.rate = layout.rate;
    const auto& returned = player.recordedY();
    const auto inputName = [](int channel) { return "input " + juce::String(channel); };
    // A recording shorter than planned, or a player that never reached its end, means playback was
    // stopped early.
    if (! player.isFinished() || static_cast<std::int64_t>(returned.size()) != recordLength)
        return (pair.error = "the measurement was stopped before the test signal's end"), pair;
    if (ReturnChecks::silent(returned))
        return (pair.error = "no signal came back on " + inputName(current.inputChannel) + ": check the cable"), pair;
    if (const auto clip = ReturnChecks::firstClip(returned))
        return (pair.error = "the return on " + inputName(current.inputChannel) + " clips at "
                             + juce::String(static_cast<double>(*clip - preroll) / layout.rate, 2)
                             + " s into the signal: lower the device's output, the interface's input gain or --level"),
               pair;

    // After silence and clipping, which a dropout does not explain away.
    if (dropouts > 0)
        return (pair.error = "the audio dropped out " + juce::String(dropouts) + (dropouts == 1 ? " time" : " times")
                             + " during the measurement (buffer under- or overruns), so the recording does not line up "
                               "with the signal: close other programs or choose a larger --buffer-size, and measure "
                               "again"),
               pair;

    const int maxDelay = static_cast<int>(kMaxRoundTripSeconds * layout.rate);
    // With a loop-back, X is the recorded copy, which passed through the same interface, so no
    // bulk delay is searched for.
    if (current.xInputChannel > 0)
    {
        const auto& loop = player.recordedX();
        if (ReturnChecks::silent(loop))
            return (pair.error = "no signal came back on the X " + inputName(current.xInputChannel)
                                 + ": check the loop-back cable"),
                   pair;
        if (const auto clip = ReturnChecks::firstClip(loop))
            return (pair.error = "the loop-back on " + inputName(current.xInputChannel)
                                 + " clips: lower the interface's input gain or --level"),
                   pair;
        pair.x = loop;
        pair.y = returned;
        pair.success = true;
        return pair;
    }

    // X is exactly what was played, moved by the whole samples of the round trip so that the marker's latency
    // search, which reaches a few hundred samples, finds only the rest.
    const auto delay = ReturnChecks::bulkDelay(played, returned, maxDelay);
    if (! delay)
        return (pair.error = "what came back on " + inputName(current.inputChannel)
                             + " does not follow the test signal within "
                             + juce::String(kMaxRoundTripSeconds, 0) + " s: check that output "
                             + juce::String(current.outputChannel) + " feeds the device and the device feeds "
                             + inputName(current.inputChannel)),
               pair;
    pair.bulkDelay = *delay;
    pair.x.assign(played.size(), 0.0f);
    // Shifting by d samples puts played[k] at x[k + d], leaves the first d zero and drops the last
    // d, so X keeps played's length: with d = 100, x[100] is played[0].
    std::copy(played.begin(), played.end() - pair.bulkDelay, pair.x.begin() + pair.bulkDelay);
    pair.y = returned;
    pair.success = true;
    return pair;
}
} // namespace Measuring
