// Checks of what came back from a device before any analysis: a return that stays silent (a cable not plugged in),
// one that clips at the interface's input, and the whole-sample bulk of the round trip, which may be far longer than
// the marker's latency search reaches (hundreds to thousands of samples through an interface's buffers).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace Measuring
{
class ReturnChecks
{
public:
    // A return whose peak stays below this (-60 dBFS) carries nothing: an unplugged input reads its own noise,
    // far lower, and the test signal's quietest step through a device 30 dB down still reads far higher.
    static constexpr double kSilentPeak = 0.001;
    // Envelope blocks of the bulk-delay search: the marker's search then refines within a block.
    static constexpr int kEnvelopeBlock = 32;

    static bool silent(const std::vector<float>& returned);

    // The first sample of the first run of samples held at full scale (Service::RecordingChecks' level and run
    // length), or nothing when the return never clips.
    static std::optional<std::int64_t> firstClip(const std::vector<float>& returned);

    // The delay of returned against played, in whole samples from 0 to maxDelay, read from the correlation of their
    // envelopes: it does not depend on the device's curve (a rectifier) or filter, only on where the sound starts and
    // stops. Nothing when the envelopes do not correlate.
    static std::optional<int> bulkDelay(const std::vector<float>& played, const std::vector<float>& returned,
                                        int maxDelay);
};
} // namespace Measuring
