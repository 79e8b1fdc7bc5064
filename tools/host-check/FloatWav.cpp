/*
 * Reads and writes 32-bit float WAV files by walking the RIFF chunks by hand. read loads the whole
 * file and checks the RIFF and WAVE tags. It then steps from chunk to chunk: a fmt chunk sets the
 * format, channels, rate and bit depth, and the first data chunk after it is decoded. write emits
 * one channel behind a fixed 44-byte header that read accepts.
 */
#include "FloatWav.h"

#include <cstring>

namespace
{
constexpr int kFormatFloat = 3;
constexpr int kFormatExtensible = 0xfffe;
} // namespace

FloatWav FloatWav::read(const juce::File& file)
{
    FloatWav wav;
    juce::MemoryBlock bytes;
    // Files over 64 MiB are refused before loading; under 12 bytes there is no room for the RIFF
    // header.
    if (file.getSize() > 64 * 1024 * 1024 || ! file.loadFileAsData(bytes) || bytes.getSize() < 12)
    {
        wav.error = "missing, empty or too large";
        return wav;
    }
    const auto* data = static_cast<const char*>(bytes.getData());
    const size_t size = bytes.getSize();
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    {
        wav.error = "not a RIFF WAVE file";
        return wav;
    }
    int format = 0, bits = 0;
    for (size_t at = 12; at + 8 <= size;)
    {
        const auto length = static_cast<size_t>(juce::ByteOrder::littleEndianInt(data + at + 4));
        const char* body = data + at + 8;
        // A chunk claiming more bytes than remain ends the walk, which then reports that no data
        // chunk was found.
        if (length > size - at - 8)
            break;
        if (std::memcmp(data + at, "fmt ", 4) == 0 && length >= 16)
        {
            format = juce::ByteOrder::littleEndianShort(body);
            wav.channels = juce::ByteOrder::littleEndianShort(body + 2);
            wav.rate = static_cast<double>(juce::ByteOrder::littleEndianInt(body + 4));
            bits = juce::ByteOrder::littleEndianShort(body + 14);
            // The extensible format keeps the real format code in the first two bytes of the
            // sub-format GUID, 24 bytes into the chunk.
            if (format == kFormatExtensible && length >= 26)
                format = juce::ByteOrder::littleEndianShort(body + 24); // the sub-format GUID's first two bytes
        }
        else if (std::memcmp(data + at, "data", 4) == 0)
        {
            if (format != kFormatFloat || bits != 32 || wav.channels < 1)
            {
                wav.error = "format " + juce::String(format) + ", " + juce::String(bits) + " bits: not 32-bit float";
                return wav;
            }
            // With 2 channels, an 800-byte chunk gives 800 / 8 = 100 frames; any partial frame at
            // the end is dropped.
            const size_t frames = length / (4 * static_cast<size_t>(wav.channels));
            wav.samples.resize(frames);
            for (size_t i = 0; i < frames; ++i)
            {
                // Only the first channel is read, stepping one whole frame (4 bytes per channel)
                // at a time; memcpy turns the integer's bits into the float.
                const auto bitsOfSample = juce::ByteOrder::littleEndianInt(body + 4 * i * static_cast<size_t>(wav.channels));
                std::memcpy(&wav.samples[i], &bitsOfSample, sizeof(float));
            }
            wav.valid = true;
            return wav;
        }
        // Odd-length chunks carry a pad byte, so a 25-byte chunk moves the walk on by 8 + 25 + 1 =
        // 34 bytes.
        at += 8 + length + (length & 1);
    }
    wav.error = "no data chunk after a fmt chunk";
    return wav;
}

bool FloatWav::write(const juce::File& file, const std::vector<float>& samples, double rate)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = static_cast<juce::uint32>(samples.size() * 4);
    out.write("RIFF", 4);
    // 36 header bytes after the size field, plus the data.
    out.writeInt(static_cast<int>(4 + 8 + 16 + 8 + dataBytes));
    out.write("WAVEfmt ", 8);
    out.writeInt(16);
    out.writeShort(kFormatFloat);
    out.writeShort(1);
    out.writeInt(juce::roundToInt(rate));
    // Byte rate and block align (4) are for a single 4-byte channel.
    out.writeInt(juce::roundToInt(rate) * 4);
    out.writeShort(4);
    out.writeShort(32);
    out.write("data", 4);
    out.writeInt(static_cast<int>(dataBytes));
    for (const float v : samples)
        out.writeFloat(v);
    return file.replaceWithData(out.getData(), out.getDataSize());
}
