/*
 * Screens both capture windows, silences their bad samples and drops from the aligned capture
 * every pair that alignedPairsTouching links to a marked sample of either signal. Its report holds
 * the per-side counts and the pair totals. enoughLeft decides whether a fit goes ahead, and
 * describe turns the same counts into the status sentence. Both only make sense on a report that
 * leaveOutBadSamples has filled.
 */
#include "processor/CaptureScreening.h"

#include "estimation/SampleScreening.h"

using Service::SampleScreening;

namespace
{
// marked starts all false, markBad sets its flags from the screen result, and each flagged sample
// is then zeroed in place, so the caller's window changes too.
std::vector<bool> markAndSilence(std::vector<double>& window, std::size_t& nonFinite, std::size_t& glitches)
{
    const auto screen = SampleScreening::screen(window);
    nonFinite = screen.nonFinite;
    glitches = screen.glitches;
    std::vector<bool> marked(window.size(), false);
    SampleScreening::markBad(window.data(), window.size(), screen, 0, marked);
    for (std::size_t i = 0; i < window.size(); ++i)
        if (marked[i])
            window[i] = 0.0;
    return marked;
}

juce::String plural(std::size_t count, const char* one, const char* many)
{
    return juce::String(static_cast<juce::int64>(count)) + " " + (count == 1 ? one : many);
}

juce::String sideFindings(const char* side, std::size_t nonFinite, std::size_t glitches)
{
    juce::StringArray findings;
    if (nonFinite > 0)
        findings.add(plural(nonFinite, "NaN or infinite sample", "NaN or infinite samples"));
    if (glitches > 0)
        findings.add(plural(glitches, "glitch", "glitches") + " (over 100 times the signal's usual peak)");
    return findings.isEmpty() ? juce::String() : juce::String(side) + " held " + findings.joinIntoString(" and ");
}
} // namespace

bool CaptureScreenReport::enoughLeft() const
{
    // With 1000 pairs, leaving 500 out keeps 500 >= 500 and passes, while 501 fails; the second
    // clause rejects pairsBefore == 0, where 0 >= 0 alone would pass.
    return static_cast<double>(pairsBefore - pairsLeftOut) >= kMinimumShareKept * static_cast<double>(pairsBefore)
           && pairsBefore > pairsLeftOut;
}

juce::String CaptureScreenReport::describe() const
{
    if (sound())
        return {};
    juce::StringArray sides;
    // Each side's findings are built first; empty ones are dropped so the join never shows a stray
    // "; ".
    for (const auto& side : { sideFindings("X", nonFiniteX, glitchesX), sideFindings("Y", nonFiniteY, glitchesY) })
        if (side.isNotEmpty())
            sides.add(side);
    const auto findings = sides.joinIntoString("; ");
    if (! enoughLeft())
        return "Nothing was fitted: " + findings + ", which spoils " + juce::String(static_cast<juce::int64>(pairsLeftOut))
               + " of the " + juce::String(static_cast<juce::int64>(pairsBefore)) + " pairs.";
    return "Left out " + plural(pairsLeftOut, "pair", "pairs") + " of " + juce::String(static_cast<juce::int64>(pairsBefore))
           + ": " + findings + ".";
}

CaptureScreenReport leaveOutBadSamples(std::vector<double>& windowX, std::vector<double>& windowY,
                                       AlignedCapture& aligned, int captureLength, double latencyX, double latencyY)
{
    CaptureScreenReport report;
    report.pairsBefore = aligned.x.size();
    const auto markedX = markAndSilence(windowX, report.nonFiniteX, report.glitchesX);
    const auto markedY = markAndSilence(windowY, report.nonFiniteY, report.glitchesY);
    // With nothing marked, aligned stays as it is and pairsLeftOut stays 0, so sound() is true.
    if (report.nonFiniteX + report.glitchesX + report.nonFiniteY + report.glitchesY == 0)
        return report;

    const auto touching = alignedPairsTouching(markedX, markedY, captureLength, latencyX, latencyY);
    std::size_t kept = 0;
    // This compacts the pairs in place and keeps their order. Pairs past the end of touching are
    // never copied, so the resize drops them and they count as left out.
    for (std::size_t i = 0; i < aligned.x.size() && i < touching.size(); ++i)
    {
        if (touching[i])
            continue;
        aligned.x[kept] = aligned.x[i];
        aligned.y[kept] = aligned.y[i];
        ++kept;
    }
    // This is counted before the resize, while aligned.x.size() is still the original count.
    report.pairsLeftOut = aligned.x.size() - kept;
    aligned.x.resize(kept);
    aligned.y.resize(kept);
    return report;
}
