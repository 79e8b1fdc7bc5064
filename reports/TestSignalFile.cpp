#include "reports/TestSignalFile.h"

#include "estimation/TestSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace Service
{
namespace
{
// Longer steps give more settling and more samples for the same analysed window; these cover the range in a few
// steps a user can tell apart.
constexpr double kStepSecondsChoices[] = { 2.0, 3.0, 5.0, 10.0 };

static_assert(kStepSecondsChoices[0] == TestSignal::kDefaultStepSeconds, "the first choice is the default");
static_assert(kStepSecondsChoices[0] >= TestSignal::kMinStepSeconds
                  && kStepSecondsChoices[std::size(kStepSecondsChoices) - 1] <= TestSignal::kMaxStepSeconds,
              "every choice is a duration the signal allows");

// Tenths, the resolution the signal's step duration has: "2", "2.5".
juce::String stepText(double stepSeconds)
{
    const auto tenths = static_cast<int>(std::lround(stepSeconds * 10.0));
    return tenths % 10 == 0 ? juce::String(tenths / 10) : juce::String(tenths / 10.0, 1);
}
} // namespace

juce::MemoryBlock TestSignalFile::wavBytes(double rate, double stepSeconds)
{
    const auto samples = TestSignal::generate(TestSignal::layout(rate, stepSeconds));
    juce::MemoryBlock block;
    {
        auto* stream = new juce::MemoryOutputStream(block, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream, rate, 1, 32, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        const float* channels[] = { samples.data() };
        if (! writer->writeFromFloatArrays(channels, 1, static_cast<int>(samples.size())))
            return {};
    }
    return block;
}

std::vector<double> TestSignalFile::stepSecondsChoices()
{
    return { std::begin(kStepSecondsChoices), std::end(kStepSecondsChoices) };
}

juce::String TestSignalFile::choiceText(double rate, double stepSeconds)
{
    // juce::String(value, 0) would print every digit: the places are given.
    const auto layout = TestSignal::layout(rate, stepSeconds);
    return stepText(stepSeconds) + " s per step, " + juce::String(static_cast<double>(layout.total) / layout.rate, 1)
           + " s in all";
}

juce::String TestSignalFile::fileName(double rate, double stepSeconds)
{
    return "ondrel-test-signal-" + juce::String(static_cast<int>(std::lround(rate))) + "Hz-" + stepText(stepSeconds) + "s.wav";
}
} // namespace Service
