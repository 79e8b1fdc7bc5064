/*
 * Parses a saved curve file into a SavedCurve by reading a ValueTree, taking its transfer-function
 * table's compressed float block, inflating it and decoding 16384 little-endian floats plus the
 * artist name; any mismatch returns a curve with valid false and no values.
 */
#include "SavedCurve.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstring>

SavedCurve SavedCurve::read(const juce::File& file)
{
    constexpr int kPoints = 16384;
    SavedCurve curve;
    juce::FileInputStream in(file);
    if (! in.openedOk() || file.getSize() > 1024 * 1024)
        return curve;
    const auto preset = juce::ValueTree::readFromStream(in);
    const auto table = preset.getChildWithName("transferFunction");
    const auto* block = table.getChildWithName("baseLayer").getProperty("dataF32").getBinaryData();
    if (! preset.hasType("Preset") || (int) table.getProperty("tableSize") != kPoints || block == nullptr)
        return curve;

    juce::MemoryInputStream compressed(*block, false);
    juce::GZIPDecompressorInputStream unzipped(&compressed, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryBlock raw;
    // Asking for one byte more than expected makes an over-long stream fail the size check below,
    // just as a short one does.
    unzipped.readIntoMemoryBlock(raw, kPoints * 4 + 1);
    if (raw.getSize() != (size_t) kPoints * 4)
        return curve;

    curve.values.resize(kPoints);
    const auto* bytes = static_cast<const char*>(raw.getData());
    for (int i = 0; i < kPoints; ++i)
    {
        // Decoding the bits as a little-endian integer before copying them into a float gives the
        // same value on any host byte order.
        const auto bits = juce::ByteOrder::littleEndianInt(bytes + 4 * i);
        std::memcpy(&curve.values[(size_t) i], &bits, sizeof(float));
    }
    curve.artist = preset.getChildWithName("metadata").getProperty("artist").toString();
    curve.valid = true;
    return curve;
}
