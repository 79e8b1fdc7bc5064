// Every way the reader refuses a tree, with its exact message, including the checks that keep damaged payloads out.
#include "PresetBytes.h"
#include "presets/PresetSerializationService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using test_support::Bytes;
using Service::PresetSerializationService;

// Wraps the test bytes in a JUCE MemoryBlock, the binary property type the reader expects; the
// cases that store a string ("AAAA", "x") or a number instead are refused with the
// binary-extraction message.
juce::MemoryBlock block(const Bytes& bytes) { return juce::MemoryBlock(bytes.data(), bytes.size()); }

// Deflates the given bytes at level 9. The inner scope ends both streams before the block is
// returned, so the caller gets a finished stream and not one still buffered in the compressor.
// With a null pointer and size 0 it yields a complete stream that inflates to zero bytes.
juce::MemoryBlock zlib(const void* data, size_t size)
{
    juce::MemoryBlock compressed;
    {
        juce::MemoryOutputStream out(compressed, false);
        juce::GZIPCompressorOutputStream stream(out, 9);
        stream.write(data, size);
    }
    return compressed;
}

// Compresses `size` zero bytes without holding them all in memory, by writing one 1 MiB zero
// buffer repeatedly and trimming the last write; for 16 MiB + 4 that is sixteen full writes and
// then one write of 4 bytes.
juce::MemoryBlock zlibOfZeros(size_t size)
{
    juce::MemoryBlock compressed;
    {
        juce::MemoryOutputStream out(compressed, false);
        juce::GZIPCompressorOutputStream stream(out, 9);
        const std::vector<char> zeros(1 << 20, 0);
        for (size_t written = 0; written < size; written += zeros.size())
            stream.write(zeros.data(), std::min(zeros.size(), size - written));
    }
    return compressed;
}

// A tree the reader accepts; each case below breaks one thing in it.
juce::ValueTree validTree()
{
    // Sixty-four float32 samples of 0.5 are stored uncompressed under "dataF32"; the baseline test
    // expects them to come back as a 16384-entry table of 0.5.
    const auto samples = test_support::float32LittleEndian(std::vector<double>(64, 0.5));
    juce::ValueTree baseLayer("baseLayer");
    baseLayer.setProperty("compression", "none", nullptr);
    baseLayer.setProperty("dataF32", block(samples), nullptr);
    juce::ValueTree transferFunction("transferFunction");
    transferFunction.setProperty("tableSize", 16384, nullptr);
    transferFunction.appendChild(baseLayer, nullptr);
    juce::ValueTree preset("Preset");
    // Version 5 is the highest the reader accepts; a case below sets 6 and is refused.
    preset.setProperty("formatVersion", 5, nullptr);
    preset.appendChild(juce::ValueTree("metadata"), nullptr);
    preset.appendChild(transferFunction, nullptr);
    return preset;
}

// Returns a ValueTree handle that shares its data with `tree`, so properties set on the result
// change the tree that the caller later passes to the reader.
juce::ValueTree baseLayerOf(juce::ValueTree& tree)
{
    return tree.getChildWithName("transferFunction").getChildWithName("baseLayer");
}

TEST(PresetReaderFailures, ValidTreeIsAccepted)
{
    // Hands the reader an unmodified valid tree, the baseline that every failure case below
    // departs from in one way.
    const auto result = PresetSerializationService::deserializeV3FromTree(validTree());
    ASSERT_TRUE(result.success) << result.errorMessage;
    EXPECT_EQ(result.table, std::vector<double>(16384, 0.5));
}

// For each case a fresh valid tree gets exactly one damage. The reader must then fail with that
// exact message and leave the table empty.
TEST(PresetReaderFailures, EachFailureHasItsMessage)
{
    struct Case
    {
        const char* message;
        std::function<void(juce::ValueTree&)> damage;
    };
    // Removes "dataF32" before setting the given property. With "data" this exercises the fallback
    // property, and with "dataF32" it replaces the payload outright.
    const auto setPayload = [](juce::ValueTree& tree, const char* property, const juce::var& value)
    {
        auto layer = baseLayerOf(tree);
        layer.removeProperty("dataF32", nullptr);
        layer.setProperty(property, value, nullptr);
    };
    // Keeps the payload under "dataF32" but marks it "zlib", so the bytes pass through inflation
    // before any size or value check.
    const auto setZlibPayload = [](juce::ValueTree& tree, const juce::MemoryBlock& compressed)
    {
        auto layer = baseLayerOf(tree);
        layer.setProperty("compression", "zlib", nullptr);
        layer.setProperty("dataF32", compressed, nullptr);
    };

    // Several cases share a message. A missing version and the string "five" both read as 0.
    // Compression names are case-sensitive, so "ZLIB" is refused. A payload of 3 bytes under
    // "dataF32" or 7 under "data", each one byte short of a single float32 or float64 value,
    // counts as empty, as does a blob that does not inflate at all.
    const Case kCases[] = {
        { "Invalid ValueTree", [](juce::ValueTree& t) { t = juce::ValueTree(); } },
        { "ValueTree is not a Preset type", [](juce::ValueTree& t) { t = juce::ValueTree("preset"); } },
        { "Unsupported format version: 0 (expected 3, 4, or 5)",
          [](juce::ValueTree& t) { t.removeProperty("formatVersion", nullptr); } },
        { "Unsupported format version: 2 (expected 3, 4, or 5)",
          [](juce::ValueTree& t) { t.setProperty("formatVersion", 2, nullptr); } },
        { "Unsupported format version: 6 (expected 3, 4, or 5)",
          [](juce::ValueTree& t) { t.setProperty("formatVersion", 6, nullptr); } },
        { "Unsupported format version: 0 (expected 3, 4, or 5)",
          [](juce::ValueTree& t) { t.setProperty("formatVersion", "five", nullptr); } },
        { "Missing transferFunction element",
          [](juce::ValueTree& t) { t.removeChild(t.getChildWithName("transferFunction"), nullptr); } },
        { "Missing or invalid baseLayer element",
          [](juce::ValueTree& t) { t.getChildWithName("transferFunction").removeAllChildren(nullptr); } },
        { "Missing or invalid baseLayer element",
          [](juce::ValueTree& t) { baseLayerOf(t).removeProperty("dataF32", nullptr); } },
        { "Failed to extract binary data from baseLayer",
          [](juce::ValueTree& t) { baseLayerOf(t).setProperty("dataF32", "AAAA", nullptr); } },
        { "Failed to extract binary data from baseLayer",
          [setPayload](juce::ValueTree& t) { setPayload(t, "data", 1.5); } },
        // "dataF32" is the chosen property whenever it exists, even when a usable "data" sits next to it.
        { "Failed to extract binary data from baseLayer", [](juce::ValueTree& t)
          {
              // A well-formed float64 payload under "data" does not rescue the tree, because the
              // integer 3 under "dataF32" is still the property that gets read.
              baseLayerOf(t).setProperty("data", block(test_support::float64LittleEndian({ 1.0, 2.0 })), nullptr);
              baseLayerOf(t).setProperty("dataF32", 3, nullptr);
          } },
        // The binary check comes before the compression check.
        { "Failed to extract binary data from baseLayer", [](juce::ValueTree& t)
          {
              // A non-binary payload together with an unsupported compression name reports the
              // binary failure, which fixes the order of the two checks.
              baseLayerOf(t).setProperty("dataF32", "x", nullptr);
              baseLayerOf(t).setProperty("compression", "gzip", nullptr);
          } },
        { "Unsupported compression type: gzip",
          [](juce::ValueTree& t) { baseLayerOf(t).setProperty("compression", "gzip", nullptr); } },
        { "Unsupported compression type: ZLIB",
          [](juce::ValueTree& t) { baseLayerOf(t).setProperty("compression", "ZLIB", nullptr); } },
        { "Empty base layer payload",
          [setPayload](juce::ValueTree& t) { setPayload(t, "dataF32", juce::MemoryBlock()); } },
        { "Empty base layer payload",
          [setPayload](juce::ValueTree& t) { setPayload(t, "dataF32", block({ 1, 2, 3 })); } },
        { "Empty base layer payload",
          [setPayload](juce::ValueTree& t) { setPayload(t, "data", block({ 1, 2, 3, 4, 5, 6, 7 })); } },
        { "Empty base layer payload", // not a zlib stream at all: nothing inflates
          [setZlibPayload](juce::ValueTree& t) { setZlibPayload(t, block({ 0x12, 0x34, 0x56, 0x78, 0x9a })); } },
        { "Empty base layer payload", // a complete zlib stream of zero bytes
          [setZlibPayload](juce::ValueTree& t) { setZlibPayload(t, zlib(nullptr, 0)); } },
        { "Oversized base layer payload: inflates to more than 16777216 bytes",
          [setZlibPayload](juce::ValueTree& t) { setZlibPayload(t, zlibOfZeros(16 * 1024 * 1024 + 4)); } },
        { "Non-finite value in base layer payload at index 0", [setPayload](juce::ValueTree& t)
          { setPayload(t, "data", block(test_support::float64LittleEndian({ std::nan(""), 1.0 }))); } },
        { "Non-finite value in base layer payload at index 16383", [setPayload](juce::ValueTree& t)
          {
              // Sets only the last of 16384 samples to infinity, so the non-finite check must scan
              // the whole table; a float32 of HUGE_VAL is infinite.
              std::vector<double> values(16384, 0.5);
              values.back() = HUGE_VAL;
              setPayload(t, "dataF32", block(test_support::float32LittleEndian(values)));
          } },
    };

    for (const auto& c : kCases)
    {
        // A new tree each iteration keeps one case's damage from leaking into the next.
        auto tree = validTree();
        c.damage(tree);
        const auto result = PresetSerializationService::deserializeV3FromTree(tree);
        EXPECT_FALSE(result.success) << c.message;
        EXPECT_EQ(result.errorMessage, c.message);
        EXPECT_TRUE(result.table.empty()) << c.message;
    }
}

TEST(PresetReaderFailures, VersionsThreeToFiveAndAnyFormOfTheNumberAreRead)
{
    // The version is accepted as int, numeric string, double or int64; every form names a value
    // from 3 to 5.
    const juce::var kVersions[] = { 3, 4, 5, "4", 5.0, juce::int64(3) };
    for (const auto& version : kVersions)
    {
        auto tree = validTree();
        tree.setProperty("formatVersion", version, nullptr);
        const auto result = PresetSerializationService::deserializeV3FromTree(tree);
        EXPECT_TRUE(result.success) << version.toString() << ": " << result.errorMessage;
    }
}

TEST(PresetReaderFailures, PayloadUpToTheLimitIsAcceptedAndPartialStreamsAreUsed)
{
    auto tree = validTree();
    auto layer = baseLayerOf(tree);
    layer.setProperty("compression", "zlib", nullptr);
    // Zeros that inflate to exactly kMaxPayloadBytes are accepted, while four bytes over that
    // amount fail as oversized in the case list above.
    layer.setProperty("dataF32", zlibOfZeros(PresetSerializationService::kMaxPayloadBytes), nullptr);
    const auto atLimit = PresetSerializationService::deserializeV3FromTree(tree);
    ASSERT_TRUE(atLimit.success) << atLimit.errorMessage;
    EXPECT_EQ(atLimit.table, std::vector<double>(16384, 0.0));

    // A stream cut short: what inflated before the cut is the curve.
    const auto samples = test_support::float32LittleEndian(std::vector<double>(16384, -0.25));
    const auto stored = test_support::zlibStored(samples);
    // Keeps only a prefix of the compressed stream, so inflation stops before the end of the data.
    const Bytes firstHalf(stored.begin(), stored.begin() + 2 + 5 + 32768);
    layer.setProperty("dataF32", block(firstHalf), nullptr);
    const auto partial = PresetSerializationService::deserializeV3FromTree(tree);
    ASSERT_TRUE(partial.success) << partial.errorMessage;
    // The truncated stream still succeeds, and every one of the 16384 entries is -0.25.
    EXPECT_EQ(partial.table, std::vector<double>(16384, -0.25));
}
} // namespace
