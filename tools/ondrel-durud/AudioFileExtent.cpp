#include "AudioFileExtent.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace ondrel_cli
{
namespace
{
bool isId(const char* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

// The offset of the first sample byte: the "data" chunk's body (RIFF little-endian sizes).
std::optional<std::int64_t> wavDataStart(juce::InputStream& in)
{
    in.setPosition(12);
    while (! in.isExhausted())
    {
        char id[4];
        if (in.read(id, 4) != 4)
            return std::nullopt;
        const auto size = static_cast<std::uint32_t>(in.readInt());
        const auto body = in.getPosition();
        if (isId(id, "data"))
            return body;
        // Chunks are padded to an even length.
        if (! in.setPosition(body + static_cast<std::int64_t>(size) + (size & 1u)))
            return std::nullopt;
    }
    return std::nullopt;
}

// The offset of the first sample byte: the "SSND" chunk's body after its offset and block size fields (big-endian).
std::optional<std::int64_t> aiffDataStart(juce::InputStream& in)
{
    in.setPosition(12);
    while (! in.isExhausted())
    {
        char id[4];
        if (in.read(id, 4) != 4)
            return std::nullopt;
        const auto size = static_cast<std::uint32_t>(in.readIntBigEndian());
        const auto body = in.getPosition();
        if (isId(id, "SSND"))
        {
            const auto offset = static_cast<std::uint32_t>(in.readIntBigEndian());
            return body + 8 + static_cast<std::int64_t>(offset);
        }
        if (! in.setPosition(body + static_cast<std::int64_t>(size) + (size & 1u)))
            return std::nullopt;
    }
    return std::nullopt;
}
} // namespace

std::optional<std::int64_t> AudioFileExtent::framesHeld(const juce::File& file, int bytesPerFrame)
{
    if (bytesPerFrame <= 0)
        return std::nullopt;
    std::unique_ptr<juce::FileInputStream> in(file.createInputStream());
    if (in == nullptr)
        return std::nullopt;
    char riff[12];
    if (in->read(riff, 12) != 12)
        return std::nullopt;
    std::optional<std::int64_t> start;
    if ((isId(riff, "RIFF") || isId(riff, "RF64")) && isId(riff + 8, "WAVE"))
        start = wavDataStart(*in);
    else if (isId(riff, "FORM") && (isId(riff + 8, "AIFF") || isId(riff + 8, "AIFC")))
        start = aiffDataStart(*in);
    if (! start)
        return std::nullopt;
    return std::max<std::int64_t>(0, (in->getTotalLength() - *start) / bytesPerFrame);
}
} // namespace ondrel_cli
