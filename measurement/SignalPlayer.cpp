/*
 * Plays and records from the device's audio callback, following what prepareSignal or prepareTone
 * set up on the message thread. The prepare calls size every buffer in advance, so the callback
 * only indexes into them. audioDeviceAboutToStart then supplies the real rate, which sets the fade
 * step and the tone's phase increment. The callback does nothing until start(), advances position
 * one sample at a time, and sets finished either when recordLength samples are in or when a stop
 * has faded the gain to zero.
 */
#include "measurement/SignalPlayer.h"

#include <algorithm>
#include <cmath>

namespace Measuring
{
void SignalPlayer::prepareSignal(std::vector<float> samples, std::int64_t length, double peak, PlayerRouting r)
{
    signal = std::move(samples);
    // Never shorter than the signal, so every played sample has a recorded slot: 48000 samples
    // with a length of 60000 record 12000 more samples of return after the signal ends.
    recordLength = std::max<std::int64_t>(length, static_cast<std::int64_t>(signal.size()));
    y.assign(static_cast<std::size_t>(recordLength), 0.0f);
    // x stays empty when routing.x is -1, and the callback tests that emptiness to skip the
    // loop-back.
    x.assign(r.x >= 0 ? static_cast<std::size_t>(recordLength) : 0u, 0.0f);
    tone = false;
    limit = static_cast<float>(peak);
    routing = r;
    gain = 1.0f; // the signal carries its own fades; only a stop fades it
}

void SignalPlayer::prepareTone(double frequency, double peak, PlayerRouting r)
{
    signal.clear();
    y.clear();
    x.clear();
    recordLength = 0;
    tone = true;
    toneFrequency = frequency;
    // The rate may still be 0 before the device starts; the floor of 1 avoids a division by zero,
    // and audioDeviceAboutToStart recomputes this. At 997 Hz and 48000 Hz the increment is about
    // 0.1305 radians per sample.
    toneIncrement = 2.0 * juce::MathConstants<double>::pi * toneFrequency / std::max(1.0, rate.load());
    tonePhase = 0.0;
    limit = static_cast<float>(peak);
    routing = r;
    // The tone starts silent and rises by fadeStep each sample up to 1.
    gain = 0.0f;
}

void SignalPlayer::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    const double r = device->getCurrentSampleRate();
    rate.store(r);
    // A full fade takes kFadeSeconds times the rate in samples: 480 samples at 48000 Hz, a step of
    // about 0.00208.
    fadeStep = static_cast<float>(1.0 / std::max(1.0, kFadeSeconds * r));
    toneIncrement = 2.0 * juce::MathConstants<double>::pi * toneFrequency / std::max(1.0, r);
}

float SignalPlayer::nextSample(std::int64_t at)
{
    if (tone)
    {
        const auto value = static_cast<float>(std::sin(tonePhase));
        // Wrapping keeps the phase below 2π, so sin keeps its precision over a long tone.
        tonePhase = std::fmod(tonePhase + toneIncrement, 2.0 * juce::MathConstants<double>::pi);
        return limit * value;
    }
    // Past the end of the signal it plays silence while recording continues up to recordLength.
    return at < static_cast<std::int64_t>(signal.size()) ? signal[static_cast<std::size_t>(at)] : 0.0f;
}

void SignalPlayer::audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                                    int numOutputs, int numSamples,
                                                    const juce::AudioIODeviceCallbackContext&)
{
    // Every output is cleared first, so all channels but the chosen one stay silent, and so do all
    // of them before start and after finish.
    for (int c = 0; c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::clear(outputs[c], numSamples);
    if (! started.load() || finished.load())
        return;

    // The routing holds positions among the active channels; an index beyond the count gives a
    // null pointer, so nothing is played there or zeros are recorded.
    float* out = routing.output < numOutputs ? outputs[routing.output] : nullptr;
    const float* inY = routing.y < numInputs ? inputs[routing.y] : nullptr;
    const float* inX = routing.x >= 0 && routing.x < numInputs ? inputs[routing.x] : nullptr;
    const bool stopping = stopRequested.load();
    auto at = position.load(std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        if (! tone && at >= recordLength)
            break;
        // The tone fades in; a stop fades whatever plays out.
        gain = stopping ? std::max(0.0f, gain - fadeStep) : std::min(1.0f, gain + fadeStep);
        // The clamp comes after the gain, so neither the signal nor the tone ever exceeds the
        // given peak.
        const float value = juce::jlimit(-limit, limit, gain * nextSample(at));
        if (out != nullptr)
            out[i] = value;
        if (! tone)
        {
            const auto k = static_cast<std::size_t>(at);
            y[k] = inY != nullptr ? inY[i] : 0.0f;
            if (! x.empty())
                x[k] = inX != nullptr ? inX[i] : 0.0f;
        }
        ++at;
        // The rest of the block stays at the silence written by the clear above.
        if (stopping && gain <= 0.0f)
            break;
    }
    position.store(at);
    // position is stored before finished, so a reader that sees finished also reads the final
    // count.
    if ((! tone && at >= recordLength) || (stopping && gain <= 0.0f))
        finished.store(true);
}
} // namespace Measuring
