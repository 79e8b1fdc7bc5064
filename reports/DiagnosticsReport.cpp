/*
 * Turns a CaptureDiagnosis into the printed summary lines and into the JSON report. lines() builds
 * one line per section with numbers at fixed decimal places, and uses harmonicsText() for the
 * harmonics. json() builds nested juce::DynamicObject values through the object() helper, turning
 * figures that do not apply into null. It adds a band summary when half-widths are given. Both
 * read the same diagnosis fields, so a field added to one output appears in the other only if
 * added there as well.
 */
#include "reports/DiagnosticsReport.h"

#include <algorithm>
#include <cmath>

namespace Service
{
namespace
{
// A fraction of 0.1234 prints as "12.3 %".
juce::String percent(double fraction) { return juce::String(100.0 * fraction, 1) + " %"; }

juce::var object(std::initializer_list<std::pair<const char*, juce::var>> fields)
{
    // The object is handed to the returned juce::var, which holds it by reference count, so it is
    // not deleted here.
    auto* o = new juce::DynamicObject();
    // setProperty replaces an existing name, so a repeated field name keeps its last value.
    for (const auto& [name, value] : fields)
        o->setProperty(name, value);
    return juce::var(o);
}

// JSON has no NaN or infinity: a figure that does not apply is null.
juce::var finiteOrNull(double value) { return std::isfinite(value) ? juce::var(value) : juce::var(); }

// The checks of whether the recordings can be a measurement; a tone's distortion is null when the signal is no tone.
juce::var recordingObject(const RecordingDiagnosis& r)
{
    // A frequency of zero or less means no tone was found, so there is no distortion to report.
    const auto distortion = [](const RecordingDiagnosis::Tone& t) {
        return t.frequency > 0.0 ? finiteOrNull(t.distortionDb) : juce::var();
    };
    // The counts are cast to juce::int64 so they are stored as 64-bit integers in the JSON.
    return object({ { "x_clipped_samples", static_cast<juce::int64>(r.x.samples) },
                    { "y_clipped_samples", static_cast<juce::int64>(r.y.samples) },
                    { "identical", r.identical },
                    { "swapped", r.swapped },
                    { "x_flat_samples", static_cast<juce::int64>(r.flatX.samples) },
                    { "y_flat_samples", static_cast<juce::int64>(r.flatY.samples) },
                    { "x_tone_distortion_db", distortion(r.toneX) },
                    { "y_tone_distortion_db", distortion(r.toneY) } });
}

// Latencies are reported when an estimate exists; null otherwise.
juce::var estimateOrNull(bool estimated, double value) { return estimated ? juce::var(value) : juce::var(); }
} // namespace

juce::String DiagnosticsReport::harmonicsText(const CaptureDiagnosis::Harmonics& harmonics)
{
    juce::StringArray parts;
    // With the fundamental absent, the levels and THD are left out entirely, since both are
    // relative to it.
    if (harmonics.fundamentalAbsent)
        return "the fundamental is nearly absent (" + juce::String(harmonics.fundamentalDb, 1)
               + " dB of H1 to H9 together; the strongest is H" + juce::String(harmonics.strongest)
               + "): the output does not follow the input's sign, as with an even curve such as a rectifier, so "
                 "levels relative to the fundamental and a THD would mean nothing";
    // Index 0 holds H2, so the text names each level h + 2.
    for (size_t h = 0; h < harmonics.levelsDb.size(); ++h)
        parts.add("H" + juce::String(static_cast<int>(h) + 2) + " " + juce::String(harmonics.levelsDb[h], 1) + " dB");
    // THD gets three places, so small figures such as 0.012 % still show.
    parts.add("THD " + juce::String(harmonics.thdPercent, 3) + " %");
    return parts.joinIntoString(", ");
}

juce::StringArray DiagnosticsReport::lines(const CaptureDiagnosis& d)
{
    juce::StringArray out;
    const auto& l = d.latency;
    // The applied latencies end the line in each of the three cases below.
    const auto applied = "applied X " + juce::String(l.appliedX, 2) + ", Y " + juce::String(l.appliedY, 2);
    // Exactly one latency line is written. An estimate takes precedence, then the no-correlation
    // case, then a plain "not estimated".
    if (l.estimated)
        out.add("Latency: estimated X " + juce::String(l.estimatedX, 2) + ", Y " + juce::String(l.estimatedY, 2)
                + (l.inverted ? ", inverted" : "")
                + (l.periodic ? ", periodic (only known modulo " + juce::String(l.periodSamples, 2) + " samples)" : "")
                + "; " + applied);
    else if (l.uncorrelated)
        out.add("Latency: not estimated, X and Y do not correlate at any lag (the output does not follow the input's "
                "sign, as with an even curve such as a rectifier); "
                + applied);
    else
        out.add("Latency: not estimated; " + applied);

    const auto& c = d.coverage;
    // The largest gap gets five places because it is a small span of the input range.
    out.add("Coverage: input peak " + juce::String(c.inputPeakDbfs, 1) + " dBFS, negative side " + percent(c.negative)
            + ", positive side " + percent(c.positive) + " of the peak, " + percent(c.binsFilled) + " of bins filled, "
            + juce::String(c.distinctLevels) + " distinct levels, largest gap " + juce::String(c.largestGap, 5));
    out.add("Memory: rising and falling curves " + percent(d.memory.gap) + " of the output range apart"
            + (d.memory.detected ? " (memory detected)" : " (none detected)"));
    const auto& split = d.residual.split;
    out.add("Residual: signal-to-residual " + juce::String(d.residual.snrDb, 1) + " dB (signal to noise "
            + juce::String(split.noiseDb, 1) + " dB, to variation over the capture " + juce::String(split.variationDb, 1)
            + " dB, to the fit's bias " + juce::String(split.biasDb, 1) + " dB)");
    out.add("Harmonics: " + harmonicsText(d.harmonics));
    // Each verdict gets its own line, in the diagnosis's order.
    for (const auto& verdict : d.verdicts)
        out.add("Verdict: " + juce::String(verdict));
    // The "looks sound" line appears only when there are no verdicts, so every report ends with at
    // least one Verdict line.
    if (d.verdicts.empty())
        out.add("Verdict: the capture looks sound");
    return out;
}

juce::String DiagnosticsReport::json(const CaptureDiagnosis& d, const std::vector<double>& band)
{
    const auto& l = d.latency;
    const auto& c = d.coverage;
    const auto& h = d.harmonics;
    juce::Array<juce::var> verdicts;
    for (const auto& verdict : d.verdicts)
        verdicts.add(juce::String(verdict));

    // levelsDb must hold at least eight levels, because indices 0 to 7 are read as h2_db to h9_db.
    // thd_percent is null when the fundamental is absent, matching harmonicsText().
    const auto report = object({
        { "latency", object({ { "estimated_x", estimateOrNull(l.estimated, l.estimatedX) },
                              { "estimated_y", estimateOrNull(l.estimated, l.estimatedY) },
                              { "inverted", l.inverted },
                              { "periodic", l.periodic },
                              { "uncorrelated", l.uncorrelated },
                              { "applied_x", l.appliedX },
                              { "applied_y", l.appliedY } }) },
        { "coverage", object({ { "input_peak_dbfs", c.inputPeakDbfs },
                               { "negative", c.negative },
                               { "positive", c.positive },
                               { "bins_filled", c.binsFilled },
                               { "distinct_levels", c.distinctLevels },
                               { "largest_gap", c.largestGap } }) },
        { "memory", object({ { "gap", d.memory.gap }, { "detected", d.memory.detected } }) },
        { "residual", object({ { "snr_db", d.residual.snrDb },
                               { "noise_db", d.residual.split.noiseDb },
                               { "variation_db", d.residual.split.variationDb },
                               { "bias_db", d.residual.split.biasDb } }) },
        { "harmonics", object({ { "h2_db", h.levelsDb[0] },
                                { "h3_db", h.levelsDb[1] },
                                { "h4_db", h.levelsDb[2] },
                                { "h5_db", h.levelsDb[3] },
                                { "h6_db", h.levelsDb[4] },
                                { "h7_db", h.levelsDb[5] },
                                { "h8_db", h.levelsDb[6] },
                                { "h9_db", h.levelsDb[7] },
                                { "thd_percent", h.fundamentalAbsent ? juce::var() : juce::var(h.thdPercent) },
                                { "fundamental_db", h.fundamentalDb },
                                { "fundamental_absent", h.fundamentalAbsent },
                                { "strongest_order", h.strongest } }) },
        { "recording", recordingObject(d.recording) },
        { "verdicts", verdicts },
    });
    // An empty band means the curve has no confidence band, and the "band" key is then left out.
    if (! band.empty())
    {
        double largest = 0.0;
        double sum = 0.0;
        int known = 0;
        // Non-finite half-widths are skipped. For {0.1, NaN, 0.3} the maximum is 0.3 and the mean
        // 0.2. When none is finite, both are 0.
        for (const double halfWidth : band)
            if (std::isfinite(halfWidth))
            {
                largest = std::max(largest, halfWidth);
                sum += halfWidth;
                ++known;
            }
        // report is a const var, but it refers to a shared DynamicObject, so the property is added
        // to the object already built.
        report.getDynamicObject()->setProperty("band", object({ { "max_half_width", largest },
                                                                { "mean_half_width", known > 0 ? sum / known : 0.0 } }));
    }
    // Multi-line JSON with at most six decimal places, followed by a newline.
    return juce::JSON::toString(report, false, 6) + "\n";
}
} // namespace Service
