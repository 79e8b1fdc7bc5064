#include "presets/ValueTreeReader.h"

#include <cstdint>
#include <cstring>

namespace Service
{
namespace
{
// Deeper than any tree or array this plug-in writes; bounds the recursion of both walkers.
constexpr int kMaxDepth = 64;

// Mirrors the layout juce::ValueTree::writeToStream and juce::var::writeToStream produce.
class StreamWalker
{
public:
    StreamWalker(const std::uint8_t* bytes, size_t size) : data(bytes), end(bytes + size) {}

    bool walkTree(int depth)
    {
        if (depth > kMaxDepth)
            return false;

        std::size_t typeLength = 0;
        if (! skipString(typeLength))
            return false;
        if (typeLength == 0)
            return true; // an empty type ends the tree here, as JUCE's reader treats it

        std::int64_t properties = 0;
        if (! readCount(properties))
            return false;
        // Each property needs at least a one-character name, its terminator and a size byte.
        if (properties > static_cast<std::int64_t>(remaining() / 3))
            return false;
        for (std::int64_t i = 0; i < properties; ++i)
        {
            std::size_t nameLength = 0;
            if (! skipString(nameLength) || ! walkVar(depth + 1))
                return false;
        }

        std::int64_t children = 0;
        if (! readCount(children))
            return false;
        if (children > static_cast<std::int64_t>(remaining() / 2))
            return false;
        for (std::int64_t i = 0; i < children; ++i)
            if (! walkTree(depth + 1))
                return false;
        return true;
    }

private:
    size_t remaining() const { return static_cast<size_t>(end - data); }

    // Negative counts are allowed through: JUCE's reader stops at them without reserving anything.
    bool readCount(std::int64_t& value)
    {
        if (data == end)
        {
            value = 0;
            return true;
        }
        const std::uint8_t sizeByte = *data++;
        const int numBytes = sizeByte & 0x7f;
        if (numBytes > 4 || remaining() < static_cast<size_t>(numBytes))
            return false;
        std::uint32_t magnitude = 0;
        for (int i = 0; i < numBytes; ++i)
            magnitude |= static_cast<std::uint32_t>(data[i]) << (8 * i);
        data += numBytes;
        // INT_MIN cannot be negated by JUCE's reader without overflow; no writer produces it.
        if (magnitude > 0x7fffffffu)
            return false;
        value = (sizeByte & 0x80) != 0 ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
        return true;
    }

    bool skipString(std::size_t& length)
    {
        const void* terminator = std::memchr(data, 0, remaining());
        if (terminator == nullptr)
            return false;
        length = static_cast<size_t>(static_cast<const std::uint8_t*>(terminator) - data);
        data += length + 1;
        return true;
    }

    bool walkVar(int depth)
    {
        if (depth > kMaxDepth)
            return false;
        std::int64_t numBytes = 0;
        if (! readCount(numBytes))
            return false;
        if (numBytes <= 0)
            return true;
        if (static_cast<std::uint64_t>(numBytes) > remaining())
            return false;

        const std::uint8_t marker = *data++;
        constexpr std::uint8_t kArrayMarker = 7;
        if (marker != kArrayMarker)
        {
            data += numBytes - 1;
            return true;
        }

        std::int64_t elements = 0;
        if (! readCount(elements))
            return false;
        if (elements > static_cast<std::int64_t>(remaining()))
            return false;
        for (std::int64_t i = 0; i < elements; ++i)
            if (! walkVar(depth + 1))
                return false;
        return true;
    }

    const std::uint8_t* data;
    const std::uint8_t* end;
};
} // namespace

juce::ValueTree readValueTreeSafely(const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes == 0)
        return {};

    StreamWalker walker(static_cast<const std::uint8_t*>(data), sizeInBytes);
    if (! walker.walkTree(0))
        return {};

    return juce::ValueTree::readFromData(data, sizeInBytes);
}
} // namespace Service
