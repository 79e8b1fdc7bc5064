// Whether a pair of recordings can be a measurement at all, before any curve is trusted: a signal held at digital
// full scale (the recording clipped), X and Y the same signal (nothing measured), and X looking like the device's
// output rather than its input (the files swapped). Plain C++, any thread.
#pragma once

#include <string>
#include <vector>

namespace Service
{
struct RecordingDiagnosis
{
    struct Clipping
    {
        long samples = 0;     // samples in runs of at least kHeldRun equal values at the level: held there
        long runs = 0;        // such runs
        long longest = 0;     // the longest run
        bool clipped = false; // at least RecordingChecks::kClippedSamples samples held
    };
    struct Tone
    {
        double frequency = 0.0;     // cycles per sample of the strongest sinusoid; 0 when the signal is no tone
        double distortionDb = 0.0;  // what is left after the best sinusoid, relative to the signal, dB
    };

    Clipping x, y;          // held at digital full scale
    Clipping flatX, flatY;  // held at the signal's own peak, whatever it is
    // Largest |X - Y| relative to the larger peak; 0 for copies.
    double difference = 1.0;
    bool identical = false;
    Tone toneX, toneY;
    // Harmonics or clipping on X that Y lacks: X looks like the device's output.
    bool swapped = false;
    std::vector<std::string> verdicts; // most consequential first
};

class RecordingChecks
{
public:
    // |sample| at or above this is digital full scale (a 16-bit file's largest positive value is 0.99997).
    static constexpr double kFullScale = 0.999;
    // Equal samples in a row at a level that make a clip: an unclipped signal's peak is curved, so at most two
    // samples (a peak midway between them) are equal there. A sine at exactly full scale below about 25 Hz holds one
    // 16-bit value for a few samples per peak and is taken for clipped.
    static constexpr long kHeldRun = 3;
    static constexpr long kClippedSamples = 8;
    // The signal's own peak, less float rounding: a clipper's output sits exactly on it.
    static constexpr double kPeakShare = 1.0 - 1e-6;
    // X and Y equal to this share of the larger peak: float rounding, no device.
    static constexpr double kIdenticalShare = 1e-6;
    // A signal whose best sinusoid leaves less than this is a pure tone; the other signal, carrying this much more,
    // has the harmonics.
    static constexpr double kPureToneDb = -50.0;
    static constexpr double kSwapMarginDb = 20.0;

    // x, y: the capture as recorded (full scale 1), equal lengths.
    static RecordingDiagnosis check(const std::vector<double>& x, const std::vector<double>& y);

    // Samples with |value| >= level held over runs.
    static RecordingDiagnosis::Clipping clipping(const std::vector<double>& values, double level);
    static RecordingDiagnosis::Tone tone(const std::vector<double>& values);
    // The verdicts, most consequential first: those that make the pair no measurement at all (the same signal, the
    // files swapped), then those about clipped recordings, which spoil only the curve's ends.
    static std::vector<std::string> verdicts(const RecordingDiagnosis& diagnosis);
    static std::vector<std::string> pairVerdicts(const RecordingDiagnosis& diagnosis);
    static std::vector<std::string> clippingVerdicts(const RecordingDiagnosis& diagnosis);
};
} // namespace Service
