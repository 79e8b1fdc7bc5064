#include "AudioFileExtent.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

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
// The frames a FLAC file's audio frames hold, decoded to the end: its header's total and JUCE's reader (which pads
// with zeros) cannot tell. A frame cut short fails its checksum and is not counted.
std::optional<std::int64_t> flacFramesHeld(const juce::File& file)
{
    struct Counter
    {
        static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                   const FLAC__int32* const[], void* counted)
        {
            *static_cast<std::int64_t*>(counted) += frame->header.blocksize;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }
        static void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
    };
    std::unique_ptr<FLAC__StreamDecoder, decltype(&FLAC__stream_decoder_delete)> decoder(FLAC__stream_decoder_new(),
                                                                                          &FLAC__stream_decoder_delete);
    if (decoder == nullptr)
        return std::nullopt;
    std::int64_t counted = 0;
    if (FLAC__stream_decoder_init_file(decoder.get(), file.getFullPathName().toRawUTF8(), &Counter::write, nullptr,
                                       &Counter::error, &counted)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return std::nullopt;
    FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    FLAC__stream_decoder_finish(decoder.get());
    return counted;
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
    if (isId(riff, "fLaC"))
    {
        // A measurement opens each file more than once (recognising the test signal, then reading): decode it once.
        struct Decoded
        {
            juce::int64 size = -1, modified = 0;
            std::optional<std::int64_t> frames;
        };
        static std::mutex lock;
        static std::map<juce::String, Decoded> decoded;
        const auto size = file.getSize();
        const auto modified = file.getLastModificationTime().toMilliseconds();
        const std::scoped_lock guard(lock);
        auto& entry = decoded[file.getFullPathName()];
        if (entry.size != size || entry.modified != modified)
            entry = { size, modified, flacFramesHeld(file) };
        return entry.frames;
    }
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
