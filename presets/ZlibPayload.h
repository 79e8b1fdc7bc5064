// zlib-format (RFC 1950) compression of preset payloads, and inflation bounded so that a damaged or hostile file
// cannot make the reader allocate without limit.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace Service
{
struct InflateResult
{
    // False when the stream would inflate to more than the allowed size; bytes is then empty.
    bool withinLimit = true;
    // Everything inflated before the stream ended or reported an error.
    juce::MemoryBlock bytes;
};

class ZlibPayload
{
public:
    // Level 9, window bits 15, memory level 8, default strategy: the block starts with 78 DA.
    static juce::MemoryBlock compress(const void* data, size_t size);

    static InflateResult inflate(const void* data, size_t size, size_t maxInflatedBytes);
};
} // namespace Service
