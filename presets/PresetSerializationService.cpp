/*
 * Turns a transfer curve into preset file bytes and back. The writer rejects a curve that does not
 * hold exactly kTableSize float-finite values. It stores the values as little-endian float32
 * bytes, zlib-compressed, in a baseLayer under transferFunction, beside a metadata node, and
 * streams the whole Preset tree. The reader takes a tree that was already parsed. It checks the
 * tree's type and formatVersion, prefers dataF32 (float32) over data (float64), and inflates the
 * payload only when compression is "zlib", within kMaxPayloadBytes. It then resamples any value
 * count linearly to kTableSize and rejects any non-finite result.
 */
#include "presets/PresetSerializationService.h"

#include "presets/ZlibPayload.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Service
{
namespace
{
// A function-local static, built on first call, so the writer and the reader compare against the
// same identifier.
const juce::Identifier& presetType()
{
    static const juce::Identifier kPreset { "Preset" };
    return kPreset;
}

// Leaves success false and table empty, so each early return of the reader carries only the
// message.
DeserializeResult failure(const juce::String& message)
{
    DeserializeResult result;
    result.errorMessage = message;
    return result;
}

// The file format fixes little-endian IEEE values whatever the machine's byte order.
juce::MemoryBlock toFloat32LittleEndian(const std::vector<double>& curve)
{
    juce::MemoryBlock bytes(curve.size() * sizeof(std::uint32_t));
    auto* out = static_cast<std::uint8_t*>(bytes.getData());
    for (const double value : curve)
    {
        const float single = static_cast<float>(value);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &single, sizeof(bits));
        // Byte b takes bits 8b to 8b+7, lowest first: 1.0f, whose bits are 0x3F800000, is written
        // as 00 00 80 3F.
        for (int b = 0; b < 4; ++b)
            *out++ = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    return bytes;
}

// Undoes toFloat32LittleEndian when isFloat32 is set; otherwise it assembles the 8 bytes of a
// float64 from the "data" property. The caller must supply 4 or 8 readable bytes.
double readLittleEndianValue(const std::uint8_t* bytes, bool isFloat32)
{
    if (isFloat32)
    {
        std::uint32_t bits = 0;
        for (int b = 0; b < 4; ++b)
            bits |= static_cast<std::uint32_t>(bytes[b]) << (8 * b);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        return static_cast<double>(value);
    }

    std::uint64_t bits = 0;
    for (int b = 0; b < 8; ++b)
        bits |= static_cast<std::uint64_t>(bytes[b]) << (8 * b);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
} // namespace

SerializeResult PresetSerializationService::serializeV5(const std::vector<double>& curve, const juce::String& artist)
{
    SerializeResult result;
    // A wrong size is rejected here rather than resampled; only the reader resamples.
    if (curve.size() != static_cast<size_t>(kTableSize))
    {
        result.errorMessage = "Base layer size mismatch: expected " + juce::String(kTableSize) + ", got "
                              + juce::String(static_cast<juce::uint64>(curve.size()));
        return result;
    }

    // A NaN or a value beyond float range would reach the loading plug-in as a NaN or infinite gain.
    for (size_t i = 0; i < curve.size(); ++i)
    {
        if (! std::isfinite(static_cast<float>(curve[i])))
        {
            result.errorMessage = "Non-finite curve value at index " + juce::String(static_cast<juce::uint64>(i));
            return result;
        }
    }

    juce::ValueTree metadata("metadata");
    // Name, tags and description are always written empty; only artist carries a value.
    metadata.setProperty("name", juce::String(), nullptr);
    metadata.setProperty("artist", artist, nullptr);
    metadata.setProperty("tags", juce::String(), nullptr);
    metadata.setProperty("description", juce::String(), nullptr);

    const auto samples = toFloat32LittleEndian(curve);
    juce::ValueTree baseLayer("baseLayer");
    // The reader inflates only when this property reads "zlib"; without it the default "none"
    // would treat the compressed bytes as raw floats.
    baseLayer.setProperty("compression", "zlib", nullptr);
    baseLayer.setProperty("dataF32", ZlibPayload::compress(samples.getData(), samples.getSize()), nullptr);

    juce::ValueTree transferFunction("transferFunction");
    // The reader never reads tableSize; it derives the value count from the payload size.
    transferFunction.setProperty("tableSize", kTableSize, nullptr);
    transferFunction.appendChild(baseLayer, nullptr);

    juce::ValueTree preset(presetType());
    // The newest version passes isReadableFormatVersion, so whatever this writes can be read back.
    preset.setProperty("formatVersion", kNewestFormatVersion, nullptr);
    preset.appendChild(metadata, nullptr);
    preset.appendChild(transferFunction, nullptr);

    {
        // The inner scope ends the stream before success is set, so result.bytes is trimmed to
        // exactly what was written.
        juce::MemoryOutputStream out(result.bytes, false);
        preset.writeToStream(out);
    }
    result.success = true;
    return result;
}

DeserializeResult PresetSerializationService::deserializeV3FromTree(const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return failure("Invalid ValueTree");
    if (! tree.hasType(presetType()))
        return failure("ValueTree is not a Preset type");

    // A missing property reads as 0 and fails the check, as does a version such as 2 or 6.
    const int version = static_cast<int>(tree.getProperty("formatVersion", 0));
    if (! isReadableFormatVersion(version))
        return failure("Unsupported format version: " + juce::String(version) + " (expected 3, 4, or 5)");

    const auto transferFunction = tree.getChildWithName("transferFunction");
    if (! transferFunction.isValid())
        return failure("Missing transferFunction element");

    const auto baseLayer = transferFunction.getChildWithName("baseLayer");
    // When a layer holds both properties, the float32 data wins.
    const bool isFloat32 = baseLayer.hasProperty("dataF32");
    if (! baseLayer.isValid() || (! isFloat32 && ! baseLayer.hasProperty("data")))
        return failure("Missing or invalid baseLayer element");

    // A property that holds no binary block, such as a string, yields null here.
    const auto* block = baseLayer.getProperty(isFloat32 ? "dataF32" : "data").getBinaryData();
    if (block == nullptr)
        return failure("Failed to extract binary data from baseLayer");

    const auto compression = baseLayer.getProperty("compression", "none").toString();
    InflateResult inflated;
    // payload points either at the stored block or at inflated.bytes; inflated lives outside the
    // if so that the pointer stays valid.
    const juce::MemoryBlock* payload = block;
    if (compression == "zlib")
    {
        inflated = ZlibPayload::inflate(block->getData(), block->getSize(), kMaxPayloadBytes);
        if (! inflated.withinLimit)
            return failure("Oversized base layer payload: inflates to more than "
                           + juce::String(static_cast<juce::uint64>(kMaxPayloadBytes)) + " bytes");
        payload = &inflated.bytes;
    }
    else if (compression != "none")
    {
        return failure("Unsupported compression type: " + compression);
    }

    const size_t valueSize = isFloat32 ? 4 : 8;
    // Trailing bytes that do not fill a whole value are ignored: 10 bytes of float32 give 2
    // values.
    const size_t count = payload->getSize() / valueSize;
    if (count < 1)
        return failure("Empty base layer payload");

    // Values are decoded where the resampling needs them, so a large payload is never copied as doubles.
    const auto* bytes = static_cast<const std::uint8_t*>(payload->getData());
    const auto valueAt = [bytes, valueSize, isFloat32](size_t index)
    { return readLittleEndianValue(bytes + index * valueSize, isFloat32); };

    DeserializeResult result;
    result.table.resize(static_cast<size_t>(kTableSize));
    if (count == static_cast<size_t>(kTableSize))
    {
        for (size_t i = 0; i < count; ++i)
            result.table[i] = valueAt(i);
    }
    else if (count == 1)
    {
        // A single stored value gives a flat curve.
        std::fill(result.table.begin(), result.table.end(), valueAt(0));
    }
    else
    {
        // Maps output index 0 to input 0 and the last output index to input count - 1. With count
        // 3, the first entry reads value 0, the last reads value 2, and an entry at position 1.5
        // takes half of value 1 and half of value 2.
        const double step = static_cast<double>(count - 1) / static_cast<double>(kTableSize - 1);
        for (size_t i = 0; i < result.table.size(); ++i)
        {
            const double position = step * static_cast<double>(i);
            // Rounding can put the last position a hair past the end; the clamp keeps k a valid index.
            const size_t k = std::min(static_cast<size_t>(position), count - 1);
            const double t = position - static_cast<double>(k);
            // At the last input, k + 1 is clamped to count - 1 as well, so both reads stay inside
            // the payload.
            result.table[i] = (1.0 - t) * valueAt(k) + t * valueAt(std::min(count - 1, k + 1));
        }
    }

    // A damaged payload can decode to NaN or infinity; such a curve would poison every later computation.
    const auto firstNonFinite = std::find_if(result.table.begin(), result.table.end(),
                                             [](double value) { return ! std::isfinite(value); });
    // The index reported is the position in the resampled table, not in the payload.
    if (firstNonFinite != result.table.end())
        return failure("Non-finite value in base layer payload at index "
                       + juce::String(static_cast<juce::int64>(firstNonFinite - result.table.begin())));

    result.success = true;
    return result;
}
} // namespace Service
