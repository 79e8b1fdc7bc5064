/*
 * Turns a located marker and a test-signal analysis into the tool's printed lines and its JSON
 * report. Both outputs start from referenceDiagnosis, which takes the reference step's capture
 * diagnosis and puts the marker's latency in place of its own, so the reused DiagnosticsReport
 * text and JSON describe the reference step as an ordinary capture aligned by that latency.
 * lines() adds latency, jump, step and harmonic lines around the diagnostics lines it rewords.
 * json() parses the diagnostics JSON back into a var and attaches a test_signal object to it. The
 * unnamed helpers build JSON objects and format figures, mapping non-finite values to null or "-".
 */
#include "reports/TestSignalReport.h"

#include "reports/DiagnosticsReport.h"

#include <algorithm>
#include <cmath>

namespace Service
{
namespace
{
// Builds a JSON object from name/value pairs in the given order; a repeated name keeps the last
// value because setProperty overwrites. The returned var holds the DynamicObject by reference
// count, so it owns the object allocated here.
juce::var object(std::initializer_list<std::pair<const char*, juce::var>> fields)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [name, value] : fields)
        o->setProperty(name, value);
    return juce::var(o);
}

// JSON has no NaN: a figure that does not apply is null.
juce::var number(double value) { return std::isfinite(value) ? juce::var(value) : juce::var(); }

// One decimal and a unit, or "-" for NaN or infinity; for example -3.14 prints "-3.1 dB".
juce::String db(double value) { return std::isfinite(value) ? juce::String(value, 1) + " dB" : juce::String("-"); }

// Names a step by its frequency and level for the start of each step line in lines().
juce::String stepLabel(const TestSignalStep& step)
{
    return juce::String(step.frequency, 0) + " Hz at " + juce::String(step.dbfs, 0) + " dBFS";
}

// One entry of the levels or frequencies arrays: the parameter that varies under the given key,
// then the step's invariance (null when not finite) and its memory gap.
juce::var stepEntry(const TestSignalStepResult& step, const char* key, double value)
{
    return object({ { key, value },
                    { "invariance_db", number(step.invarianceDb) },
                    { "memory_gap", step.diagnosis.memory.gap } });
}

// The four harmonic levels as a JSON array; non-finite levels become null, so the array keeps four
// slots in order.
juce::Array<juce::var> levelsDb(const std::array<double, 4>& values)
{
    juce::Array<juce::var> out;
    for (const double v : values)
        out.add(number(v));
    return out;
}
} // namespace

// Copies the reference step's diagnosis and replaces only its latency check, which is built from
// the marker with found set and the estimated and applied values equal.
CaptureDiagnosis TestSignalReport::referenceDiagnosis(const TestSignalLocation& location,
                                                      const TestSignalAnalysis& analysis)
{
    auto d = analysis.reference().diagnosis;
    LatencyCheckInput latency;
    latency.found = true;
    // A signed latency is split between the two sides: 2.6 gives X 2.6 and Y 0, while -2.6 gives X
    // 0 and Y 2.6. std::max keeps the unused side at zero rather than negative.
    latency.estimatedX = latency.appliedX = std::max(0.0, location.latency);
    latency.estimatedY = latency.appliedY = std::max(0.0, -location.latency);
    latency.inverted = location.inverted;
    d.latency = CaptureDiagnostics::latency(latency);
    return d;
}

// Prints the magnitude with three decimals and lets the sign choose the late side; -1.5 reads
// "1.500 samples (X late, used as latency Y)", and zero counts as Y late. Optional clauses follow
// for an inverting device and for a latency read from harmonic order 2 or above, with " (an even
// curve)" added when that order is even.
juce::String TestSignalReport::latencyLine(const TestSignalLocation& location)
{
    return "Latency from the marker: " + juce::String(std::fabs(location.latency), 3) + " samples ("
           + (location.latency >= 0.0 ? "Y late, used as latency X" : "X late, used as latency Y") + "), uncertainty "
           + juce::String(location.uncertainty, 3) + " samples" + (location.inverted ? "; the device inverts" : "")
           + (location.latencyOrder > 1 ? "; read from the response's harmonic " + juce::String(location.latencyOrder)
                                              + ", which carries more of it than the fundamental"
                                              + (location.latencyOrder % 2 == 0 ? " (an even curve)" : "")
                                        : juce::String());
}

// Uses the same sign rule as latencyLine, so the side named in the sentence and in "Set as
// Latency" always agree; zero is set as X.
juce::String TestSignalReport::appliedLatencyLine(const TestSignalLocation& location)
{
    return latencyLine(location) + ". Set as Latency " + (location.latency >= 0.0 ? "X" : "Y") + " = "
           + juce::String(std::fabs(location.latency), 3) + ".";
}

// Each analysis verdict as a String, in order; json() builds its verdict array from the same list.
juce::StringArray TestSignalReport::verdicts(const TestSignalAnalysis& analysis)
{
    juce::StringArray out;
    for (const auto& verdict : analysis.verdicts)
        out.add(juce::String(verdict));
    return out;
}

// The order is fixed: the latency line, an optional jump line, one line per step, one per sweep
// harmonic band, the reference's diagnostics lines, then the verdicts.
juce::StringArray TestSignalReport::lines(const TestSignalLocation& location, const TestSignalAnalysis& a)
{
    juce::StringArray out;
    out.add(latencyLine(location));
    // Only when the reference curve has jumps; jump inputs and the excluded band print with four
    // decimals.
    if (! a.jumps.empty())
    {
        juce::StringArray inputs;
        for (const double jump : a.jumps)
            inputs.add(juce::String(jump, 4));
        out.add("The reference curve jumps at input " + inputs.joinIntoString(", ")
                + ": each step's fit smears a jump over its own bins, so the comparisons leave out +-"
                + juce::String(a.jumpBand, 4) + " around it");
    }
    // s indexes from 0 while the printed step number starts at 1.
    for (std::size_t s = 0; s < a.steps.size(); ++s)
    {
        const auto& step = a.steps[s];
        juce::String text = "Step " + juce::String(static_cast<int>(s) + 1) + ", " + stepLabel(step.step) + ": ";
        // The reference step has nothing to compare with, the repeat step reports the analysis's
        // drift, and every other step reports its own invariance.
        if (s == TestSignal::kReferenceStep)
            text << "the reference (the preset's curve)";
        else if (s == TestSignal::kRepeatStep)
            text << "drift " << db(a.driftDb) << " from the reference";
        else
            text << "invariance " << db(step.invarianceDb) << " from the reference";
        // The memory gap prints as a percentage: a gap of 0.034 prints "3.4 %".
        text << ", memory " << juce::String(100.0 * step.diagnosis.memory.gap, 1) << " %"
             << ", step-fit residual " << juce::String(step.stepFitSnrDb, 1) << " dB";
        // Only the count and the first capture verdict fit on the step line; three verdicts read
        // "3 capture verdicts: " followed by the first.
        if (! step.diagnosis.verdicts.empty())
            text << "; " << juce::String(step.diagnosis.verdicts.size()) << " capture verdict"
                 << (step.diagnosis.verdicts.size() > 1 ? "s" : "") << ": " << juce::String(step.diagnosis.verdicts.front());
        out.add(text);
    }
    for (const auto& band : a.harmonics)
    {
        juce::StringArray parts;
        // Index h is harmonic h + 2, so index 0 prints as H2, each measured level paired with its
        // static prediction.
        for (std::size_t h = 0; h < band.measuredDb.size(); ++h)
            parts.add("H" + juce::String(static_cast<int>(h) + 2) + " " + db(band.measuredDb[h]) + " (static "
                      + db(band.predictedDb[h]) + ")");
        out.add("Sweep harmonics at " + juce::String(band.frequency, 0) + " Hz: " + parts.joinIntoString(", "));
    }
    // Reuses the ordinary capture report for the reference step and drops its "Verdict: " lines,
    // since the analysis verdicts close the list instead. Every other line gets the "Reference
    // step " prefix with its first character lowered to fit after it.
    for (const auto& line : DiagnosticsReport::lines(referenceDiagnosis(location, a)))
        if (! line.startsWith("Verdict: "))
            out.add(line.startsWith("Residual: ")
                        // The preset's own fit, not the step fit the step lines above report.
                        ? "Reference step residual of the preset's fit: " + line.fromFirstOccurrenceOf(": ", false, false)
                        : "Reference step " + line.substring(0, 1).toLowerCase() + line.substring(1));
    for (const auto& verdict : verdicts(a))
        out.add("Verdict: " + verdict);
    return out;
}

// The diagnostics JSON is produced as text, so it is parsed back into a var before the test_signal
// section can be added to it.
juce::String TestSignalReport::json(const TestSignalLocation& location, const TestSignalAnalysis& a)
{
    auto report = juce::JSON::parse(DiagnosticsReport::json(referenceDiagnosis(location, a)));

    juce::Array<juce::var> levels, frequencies, verdicts, harmonics, steps;
    // The first kLevelSteps steps form the levels array, keyed by dBFS; a.steps must hold at least
    // that many entries, since the index is not checked.
    for (std::size_t s = 0; s < TestSignal::kLevelSteps; ++s)
        levels.add(stepEntry(a.steps[s], "dbfs", a.steps[s].step.dbfs));
    // Three entries in rising order of position: the first frequency step, the reference step,
    // then the second frequency step, each keyed by Hz.
    for (const std::size_t s : { TestSignal::kFrequencySteps[0], TestSignal::kReferenceStep, TestSignal::kFrequencySteps[1] })
        frequencies.add(stepEntry(a.steps[s], "hz", a.steps[s].step.frequency));
    for (const auto& verdict : a.verdicts)
        verdicts.add(juce::String(verdict));
    juce::Array<juce::var> jumps;
    for (const double jump : a.jumps)
        jumps.add(jump);
    for (const auto& band : a.harmonics)
        harmonics.add(object({ { "hz", band.frequency },
                               { "measured_db", levelsDb(band.measuredDb) },
                               { "predicted_db", levelsDb(band.predictedDb) } }));
    // Every step, the reference and repeat steps included, with its step-fit SNR and all of its
    // capture verdicts, not only the first one the text line shows.
    for (const auto& step : a.steps)
    {
        juce::Array<juce::var> stepVerdicts;
        for (const auto& verdict : step.diagnosis.verdicts)
            stepVerdicts.add(juce::String(verdict));
        steps.add(object({ { "hz", step.step.frequency },
                           { "dbfs", step.step.dbfs },
                           { "memory_gap", step.diagnosis.memory.gap },
                           { "step_fit_snr_db", step.stepFitSnrDb },
                           { "verdicts", stepVerdicts } }));
    }

    // The latency is stored as a magnitude and a side, the same split latencyLine prints: "x" for
    // zero or positive, "y" for negative.
    const auto section = object({
        { "version", TestSignal::kVersion },
        { "latency", object({ { "samples", std::fabs(location.latency) },
                              { "uncertainty", location.uncertainty },
                              { "order", location.latencyOrder },
                              { "side", location.latency >= 0.0 ? "x" : "y" } }) },
        { "levels", levels },
        { "frequencies", frequencies },
        { "drift_db", a.driftDb },
        { "jumps", jumps },
        { "jump_band", a.jumpBand },
        { "static", a.isStatic },
        { "level_dependent", a.levelDependent },
        { "frequency_dependent", a.frequencyDependent },
        { "drifting", a.drifting },
        { "memory", a.memory },
        { "verdicts", verdicts },
        { "sweep_harmonics", harmonics },
        { "steps", steps },
    });
    // Only when the parsed report is an object; otherwise the section is not attached and the
    // diagnostics JSON is returned without it.
    if (auto* o = report.getDynamicObject())
        o->setProperty("test_signal", section);
    // Multi-line output with at most six decimal places, ending in a newline.
    return juce::JSON::toString(report, false, 6) + "\n";
}
} // namespace Service
