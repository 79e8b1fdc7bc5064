/*
 * Reads a preset file through a chain of checks: the file exists, is not oversized, can be read,
 * is not empty, holds a value tree and deserialises. At the first failure it returns a report
 * carrying only the reason. On success it fills in the metadata, the stored point count, the
 * range, monotony, the reach on each side of zero and the harmonics. describe turns a successful
 * report into aligned console text.
 */
#include "Inspection.h"

#include "Monotony.h"

#include "presets/PresetSerializationService.h"
#include "presets/ValueTreeReader.h"
#include "presets/ZlibPayload.h"
#include "reports/DiagnosticsReport.h"

#include <cmath>

namespace ondrel_cli
{
namespace
{
PresetReport failed(const juce::String& message)
{
    PresetReport report;
    report.error = message;
    return report;
}

// The number of values in the base layer, read the way the preset reader reads it.
int storedPointCount(const juce::ValueTree& tree)
{
    // A dataF32 property means 4-byte floats; otherwise the data property holds 8-byte doubles. A
    // missing block counts as 0 points.
    const auto layer = tree.getChildWithName("transferFunction").getChildWithName("baseLayer");
    const bool isFloat = layer.hasProperty("dataF32");
    const auto* block = layer.getProperty(isFloat ? "dataF32" : "data").getBinaryData();
    if (block == nullptr)
        return 0;
    size_t bytes = block->getSize();
    // A compressed block's size says nothing about the count, so it is inflated first, capped at
    // the reader's payload limit. For example, 65536 inflated float bytes give 16384 points.
    if (layer.getProperty("compression", "none").toString() == "zlib")
        bytes = Service::ZlibPayload::inflate(block->getData(), block->getSize(),
                                              Service::PresetSerializationService::kMaxPayloadBytes)
                    .bytes.getSize();
    return static_cast<int>(bytes / (isFloat ? 4 : 8));
}
} // namespace

PresetReport Inspection::inspect(const juce::File& file)
{
    const auto name = file.getFullPathName();
    if (! file.existsAsFile())
        return failed(file.isDirectory() ? "is a folder, not a preset file: " + name : "no such file: " + name);
    // The size is checked before loading, so an oversized file is never read into memory.
    if (file.getSize() > kMaxFileBytes)
        return failed("too large to be a tfunc preset: " + name);

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData(bytes))
        return failed("cannot read " + name);
    if (bytes.isEmpty())
        return failed("empty file, not a tfunc preset: " + name);

    const auto tree = Service::readValueTreeSafely(bytes.getData(), bytes.getSize());
    if (! tree.isValid())
        return failed("not a tfunc preset (no value tree inside): " + name);

    const auto read = Service::PresetSerializationService::deserializeV3FromTree(tree);
    if (! read.success)
        return failed("not a usable tfunc preset (" + read.errorMessage + "): " + name);

    PresetReport report;
    report.formatVersion = static_cast<int>(tree.getProperty("formatVersion"));
    report.artist = tree.getChildWithName("metadata").getProperty("artist").toString();
    report.storedPoints = storedPointCount(tree);
    report.table = read.table;
    // A successful read is taken to deliver at least one value, which seeds the minimum and
    // maximum.
    report.minimum = report.maximum = report.table.front();
    for (const double v : report.table)
    {
        report.minimum = std::fmin(report.minimum, v);
        report.maximum = std::fmax(report.maximum, v);
    }
    const auto monotony = Monotony::of(report.table, kReversalTolerance);
    report.direction = monotony.direction;
    report.firstReversal = monotony.firstReversal;
    report.largestIgnoredReversal = monotony.largestIgnoredReversal;
    // Reach is measured against the larger magnitude. With minimum -0.5 and maximum 1.0 the peak
    // is 1, so the negative reach is 0.5 and the positive reach is 1. An all-zero curve leaves
    // both reaches at 0.
    const double peak = std::fmax(std::fabs(report.minimum), std::fabs(report.maximum));
    if (peak > 0.0)
    {
        report.negativeReach = std::fmax(0.0, -report.minimum) / peak;
        report.positiveReach = std::fmax(0.0, report.maximum) / peak;
    }
    report.harmonics = Service::CaptureDiagnostics::harmonics(report.table);
    report.success = true;
    return report;
}

juce::String Inspection::describe(const PresetReport& report, const juce::File& file)
{
    juce::String text;
    text << "File:            " << file.getFullPathName() << "\n"
         << "Format version:  " << report.formatVersion << "\n"
         << "Artist:          " << (report.artist.isEmpty() ? juce::String("(none)") : report.artist) << "\n"
         << "Table size:      " << report.storedPoints << " points";
    // The read count is shown only when it differs from the stored one, for example "4096 points
    // (read as 16384)".
    if (report.storedPoints != static_cast<int>(report.table.size()))
        text << " (read as " << static_cast<int>(report.table.size()) << ")";
    text << "\n"
         << "Minimum:         " << juce::String(report.minimum, 6) << "\n"
         << "Maximum:         " << juce::String(report.maximum, 6) << "\n"
         << "Coverage:        negative side " << juce::String(100.0 * report.negativeReach, 1) << " %, positive side "
         << juce::String(100.0 * report.positiveReach, 1) << " % of the output peak\n"
         << "Monotonic:       ";
    if (report.direction != 0)
    {
        text << "yes (" << (report.direction > 0 ? "rising" : "falling");
        // The tolerance note appears only when some reversal was actually ignored.
        if (report.largestIgnoredReversal > 0.0)
            text << "; reversals up to " << juce::String(report.largestIgnoredReversal, 1, true)
                 << " of the peak ignored, under the tolerance of " << juce::String(kReversalTolerance, 1, true)
                 << " that float rounding and the smoothing stay below";
        text << ")";
    }
    else
    {
        // Converts the reversal index to its input on the -1..+1 grid. With 16384 points, index
        // 8192 gives 16384 / 16383 - 1, which prints as "0.0001".
        const double input = report.firstReversal * 2.0 / static_cast<double>(report.table.size() - 1) - 1.0;
        text << "no (first reversal at input " << juce::String(input, 4) << ")";
    }
    return text << "\n"
                << "Harmonics:       " << Service::DiagnosticsReport::harmonicsText(report.harmonics) << "\n";
}
} // namespace ondrel_cli
