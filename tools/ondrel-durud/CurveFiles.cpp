/*
 * Turns a measured curve into file contents (a preset through the serialization service, or CSV
 * text) and writes groups of files through StagedFiles. Callers add each target with its bytes and
 * then call commit once. commit first writes every entry to a hidden temporary file beside its
 * target and renames the temporaries over the targets only after all of them were written in full.
 * It returns an empty string on success or one error line, and removes the temporaries that were
 * not renamed.
 */
#include "CurveFiles.h"

#include "presets/PresetSerializationService.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ondrel_cli
{
juce::MemoryBlock CurveFiles::presetBytes(const std::vector<double>& curve, const juce::String& artist)
{
    // Failure is reported as an empty block, which callers test with isEmpty.
    auto result = Service::PresetSerializationService::serializeV5(curve, artist);
    return result.success ? result.bytes : juce::MemoryBlock();
}

juce::String CurveFiles::csvText(const std::vector<double>& curve, const std::vector<double>& band)
{
    // An empty curve gives -1 here, so the loop writes no rows and only the header comes out.
    const int last = static_cast<int>(curve.size()) - 1;
    // The band is used only when it has one value per curve point; otherwise the CSV has two
    // columns.
    const bool banded = ! band.empty() && band.size() == curve.size();
    juce::MemoryOutputStream out;
    out << (banded ? "input,output,lower,upper\n" : "input,output\n");
    char line[128];
    for (int i = 0; i <= last; ++i)
    {
        const auto k = static_cast<size_t>(i);
        // Spreads the points evenly over -1 to 1: with 5 points (last = 4) the inputs are -1,
        // -0.5, 0, 0.5, 1; a single point gets 0.
        const double input = last > 0 ? i * 2.0 / last - 1.0 : 0.0;
        // %.9g gives every float back exactly.
        int length = std::snprintf(line, sizeof(line), "%.9g,%.9g", input,
                                   static_cast<double>(static_cast<float>(curve[k])));
        if (banded)
        {
            // A non-finite band leaves the lower and upper columns empty for that row.
            if (std::isfinite(band[k]))
                length += std::snprintf(line + length, sizeof(line) - static_cast<size_t>(length), ",%.9g,%.9g",
                                        static_cast<double>(static_cast<float>(curve[k] - band[k])),
                                        static_cast<double>(static_cast<float>(curve[k] + band[k])));
            else
                length += std::snprintf(line + length, sizeof(line) - static_cast<size_t>(length), ",,");
        }
        out << line << "\n";
    }
    return out.toString();
}

void StagedFiles::add(const juce::File& target, juce::MemoryBlock bytes)
{
    entries.push_back({ target, std::move(bytes), {} });
}

juce::String StagedFiles::commit()
{
    auto removeTemporaries = [this] {
        for (auto& entry : entries)
            if (entry.temporary != juce::File())
                entry.temporary.deleteFile();
    };

    for (auto& entry : entries)
    {
        // The temporary sits in the target's directory, so the later rename stays within one file
        // system; getNonexistentChildFile avoids reusing a name that is already taken.
        entry.temporary = entry.target.getParentDirectory().getNonexistentChildFile("." + entry.target.getFileName() + ".part", "");
        bool written = false;
        juce::String reason;
        {
            juce::FileOutputStream stream(entry.temporary);
            if (stream.openedOk())
                written = stream.write(entry.bytes.getData(), entry.bytes.getSize()) && (stream.flush(), stream.getStatus().wasOk());
            // The stream's status holds the system's reason (strerror) for a failed open, write or flush.
            reason = stream.getStatus().getErrorMessage();
        }
        // The size check catches a write that reported success but left the file shorter than the
        // bytes given.
        if (! written || entry.temporary.getSize() != static_cast<juce::int64>(entry.bytes.getSize()))
        {
            removeTemporaries();
            return "cannot write " + entry.target.getFullPathName() + ": "
                   + (reason.isNotEmpty() ? reason.toLowerCase() : juce::String("the file came out incomplete"));
        }
    }

    for (auto& entry : entries)
    {
        // rename() replaces the target in one step: a reader sees the old file or the new one.
        if (std::rename(entry.temporary.getFullPathName().toRawUTF8(), entry.target.getFullPathName().toRawUTF8()) != 0)
        {
            const juce::String reason(std::strerror(errno));
            // Only temporaries not yet renamed are deleted, since each renamed entry's temporary
            // is cleared below; targets already replaced stay replaced.
            removeTemporaries();
            return "cannot replace " + entry.target.getFullPathName() + ": " + reason.toLowerCase();
        }
        // Clearing the temporary marks this entry as renamed, so a later failure does not try to
        // delete the new target.
        entry.temporary = juce::File();
    }
    return {};
}
} // namespace ondrel_cli
