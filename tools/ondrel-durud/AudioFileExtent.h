// How many sample frames a WAV, AIFF or FLAC file really holds: from the chunk layout and the size on disk, or for
// FLAC by decoding it. JUCE's readers take the frame count from the header and pad with zeros where the file ends
// early, so a file cut short in a copy or by a crashed recorder would otherwise be measured with silence appended.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace ondrel_cli
{
class AudioFileExtent
{
public:
    // The whole frames of bytesPerFrame bytes that lie in the file after the start of its sample data, or the frames
    // a FLAC file decodes to; nothing when the file is not an uncompressed WAV (RIFF, RF64), AIFF (AIFF, AIFC) or
    // FLAC file whose sample data can be found.
    static std::optional<std::int64_t> framesHeld(const juce::File& file, int bytesPerFrame);
};
} // namespace ondrel_cli
