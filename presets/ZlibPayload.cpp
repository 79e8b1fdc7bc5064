#include "presets/ZlibPayload.h"

namespace Service
{
juce::MemoryBlock ZlibPayload::compress(const void* data, size_t size)
{
    juce::MemoryBlock compressed;
    {
        juce::MemoryOutputStream sink(compressed, false);
        juce::GZIPCompressorOutputStream zlib(sink, 9);
        zlib.write(data, size);
        // Finishes the stream: the destructor would too, but the block must be complete before we leave.
        zlib.flush();
    }
    return compressed;
}

InflateResult ZlibPayload::inflate(const void* data, size_t size, size_t maxInflatedBytes)
{
    constexpr int kChunkSize = 8192;

    InflateResult result;
    juce::MemoryInputStream source(data, size, false);
    juce::GZIPDecompressorInputStream zlib(&source, false, juce::GZIPDecompressorInputStream::zlibFormat);

    {
        juce::MemoryOutputStream inflated(result.bytes, false);
        char chunk[kChunkSize];
        for (;;)
        {
            // A read of nothing means the stream ended or failed; JUCE reports both the same way.
            const int numRead = zlib.read(chunk, kChunkSize);
            if (numRead <= 0)
                break;
            if (inflated.getDataSize() + static_cast<size_t>(numRead) > maxInflatedBytes)
            {
                result.withinLimit = false;
                break;
            }
            inflated.write(chunk, static_cast<size_t>(numRead));
        }
    } // the stream trims the block to what was written when it goes

    if (! result.withinLimit)
        result.bytes.reset();
    return result;
}
} // namespace Service
