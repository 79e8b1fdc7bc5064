// The preset file's bytes: what the writer produces, what the reader accepts and how it resamples.
#include "PresetBytes.h"
#include "presets/PresetSerializationService.h"
#include "presets/ValueTreeReader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

namespace
{
using test_support::Bytes;
using Service::PresetSerializationService;

// Dividing by tanh(2.3) scales the curve to roughly -1 to 1, and the 1e-7 sine term keeps most
// values off the float32 grid.
std::vector<double> exampleCurve()
{
    // A soft clipper with a small offset: values float32 cannot hold exactly.
    std::vector<double> curve(16384);
    for (size_t i = 0; i < curve.size(); ++i)
    {
        const double x = static_cast<double>(i) * 2.0 / 16383.0 - 1.0;
        curve[i] = std::tanh(2.3 * x) / std::tanh(2.3) + 1.0e-7 * std::sin(31.0 * x);
    }
    return curve;
}

Bytes toBytes(const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::uint8_t*>(block.getData());
    return Bytes(data, data + block.getSize());
}

// compressBound gives the worst-case output size; compress2 then lowers size to the bytes actually
// written, and the vector is cut to it.
Bytes zlibLevel9(const Bytes& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// A 1 MiB output buffer; uncompress returns an error instead of Z_OK if the data inflates to more,
// while 16384 float32 samples need 65536 bytes.
Bytes inflateAll(const Bytes& data)
{
    Bytes out(1 << 20);
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &size, data.data(), static_cast<uLong>(data.size())), Z_OK);
    out.resize(size);
    return out;
}

Service::DeserializeResult readBack(const Bytes& file)
{
    // The same two steps as a preset load: bytes to tree, then tree to curve.
    return PresetSerializationService::deserializeV3FromTree(Service::readValueTreeSafely(file.data(), file.size()));
}

TEST(PresetFileBytes, FileStartsWithTheDocumentedBytes)
{
    const auto result = PresetSerializationService::serializeV5(exampleCurve(), "Nadia");
    ASSERT_TRUE(result.success) << result.errorMessage;

    // Name "Preset" and its 0, one property, formatVersion and its 0, value size 01 05, type 01,
    // the int 5 little-endian, then a child count of 2.
    const Bytes expectedStart { 'P', 'r', 'e', 's', 'e', 't', 0, 0x01, 0x01,
                                'f', 'o', 'r', 'm', 'a', 't', 'V', 'e', 'r', 's', 'i', 'o', 'n', 0,
                                0x01, 0x05, 0x01, 0x05, 0x00, 0x00, 0x00, 0x01, 0x02 };
    const auto file = toBytes(result.bytes);
    ASSERT_GE(file.size(), expectedStart.size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(expectedStart.size())), expectedStart);
}

TEST(PresetFileBytes, WholeFileMatchesTheLayoutWithAZlibLevel9Payload)
{
    const auto curve = exampleCurve();
    // A non-ASCII artist checks that the name is stored as its UTF-8 bytes.
    const auto result = PresetSerializationService::serializeV5(curve, juce::String::fromUTF8("Ünïcode Artïst"));
    ASSERT_TRUE(result.success) << result.errorMessage;

    // zlib's own one-shot compressor at level 9 uses window bits 15, memory level 8 and the default strategy.
    const auto samples = test_support::float32LittleEndian(curve);
    test_support::HandPreset expected;
    expected.artist = "Ünïcode Artïst";
    expected.block = zlibLevel9(samples);
    // 0x78 0xDA is the header zlib writes at level 9, so the writer's payload must come from the
    // same settings to match byte for byte.
    ASSERT_EQ(expected.block[0], 0x78);
    ASSERT_EQ(expected.block[1], 0xDA);

    const auto file = toBytes(result.bytes);
    // Comparing sizes first gives a clear failure when only the lengths differ.
    EXPECT_EQ(file.size(), test_support::buildPreset(expected).size());
    EXPECT_TRUE(file == test_support::buildPreset(expected)) << "the written file differs from the documented layout";

    // Independently of the byte comparison: the payload inside the file inflates to the float32 samples.
    const auto blockStart = file.size() - 1 - expected.block.size();
    const Bytes block(file.begin() + static_cast<std::ptrdiff_t>(blockStart), file.end() - 1);
    EXPECT_EQ(block[0], 0x78);
    EXPECT_EQ(block[1], 0xDA);
    EXPECT_EQ(inflateAll(block), samples);
}

TEST(PresetFileBytes, EmptyArtistIsStillWrittenAsAnEmptyString)
{
    // {} passes an empty artist.
    const auto result = PresetSerializationService::serializeV5(exampleCurve(), {});
    ASSERT_TRUE(result.success);
    const auto tree = Service::readValueTreeSafely(result.bytes.getData(), result.bytes.getSize());
    const auto metadata = tree.getChildWithName("metadata");
    ASSERT_TRUE(metadata.hasProperty("artist"));
    EXPECT_TRUE(metadata["artist"].isString());
    EXPECT_EQ(metadata["artist"].toString(), juce::String());

    // The empty string's size 2 covers the type byte 5 and the terminating 0.
    const Bytes emptyArtist { 'a', 'r', 't', 'i', 's', 't', 0, 0x01, 0x02, 0x05, 0x00 };
    const auto file = toBytes(result.bytes);
    EXPECT_NE(std::search(file.begin(), file.end(), emptyArtist.begin(), emptyArtist.end()), file.end());
}

TEST(PresetFileBytes, WritingThenReadingGivesTheCurveRoundedToFloat32)
{
    const auto curve = exampleCurve();
    const auto written = PresetSerializationService::serializeV5(curve, "Nadia");
    ASSERT_TRUE(written.success);

    const auto read = readBack(toBytes(written.bytes));
    ASSERT_TRUE(read.success) << read.errorMessage;
    ASSERT_EQ(read.table.size(), curve.size());
    size_t roundedDifferently = 0;
    for (size_t i = 0; i < curve.size(); ++i)
    {
        // Exact equality is expected, as resampleReference would give it: with n = 16384, p = i
        // and t = 0, so no interpolation touches the rounded values.
        ASSERT_EQ(read.table[i], static_cast<double>(static_cast<float>(curve[i]))) << "index " << i;
        roundedDifferently += read.table[i] != curve[i] ? 1 : 0;
    }
    EXPECT_GT(roundedDifferently, 16000u); // the curve really went through float32

    const auto tree = Service::readValueTreeSafely(written.bytes.getData(), written.bytes.getSize());
    // The artist survives the round trip in the metadata child.
    EXPECT_EQ(tree.getChildWithName("metadata")["artist"].toString(), "Nadia");
}

TEST(PresetFileBytes, WriterRefusesCurvesItCannotStore)
{
    struct Case
    {
        std::vector<double> curve;
        const char* message;
    };
    // An otherwise valid curve with one bad value, so the index in the message can be checked.
    const auto withValueAt = [](size_t index, double value)
    {
        std::vector<double> curve(16384, 0.25);
        curve[index] = value;
        return curve;
    };
    // The error text is compared exactly, including both sizes or the index of the bad value; 1e39
    // exceeds the largest float, about 3.4e38.
    const Case kCases[] = {
        { std::vector<double>(16383, 0.0), "Base layer size mismatch: expected 16384, got 16383" },
        { std::vector<double>(16385, 0.0), "Base layer size mismatch: expected 16384, got 16385" },
        { {}, "Base layer size mismatch: expected 16384, got 0" },
        { withValueAt(5, std::nan("")), "Non-finite curve value at index 5" },
        { withValueAt(16383, -HUGE_VAL), "Non-finite curve value at index 16383" },
        { withValueAt(0, 1.0e39), "Non-finite curve value at index 0" }, // beyond float range
    };
    for (const auto& c : kCases)
    {
        const auto result = PresetSerializationService::serializeV5(c.curve, "x");
        EXPECT_FALSE(result.success) << c.message;
        EXPECT_EQ(result.errorMessage, c.message);
        // A refused curve must leave the output empty.
        EXPECT_TRUE(result.bytes.isEmpty()) << c.message;
    }
}

TEST(PresetFileBytes, HandBuiltFilesAreReadBack)
{
    struct Case
    {
        const char* label;
        int version;
        const char* property;
        std::optional<std::string> compression;
        std::vector<double> values;
        size_t trailingBytes = 0; // a partial value after the last whole one
    };
    // A full table whose values are not exact in float32.
    std::vector<double> full(16384);
    for (size_t i = 0; i < full.size(); ++i)
        full[i] = std::sin(0.001 * static_cast<double>(i)) * 0.7 + 1.0e-9;
    const std::vector<double> eight { -1.0, -0.8, -0.3, 0.0, 0.1, 0.5, 0.9, 1.0 };

    // The zlib cases use stored blocks, so a full float64 table of 131072 bytes spans blocks of
    // 65535, 65535 and 2 bytes, and a full float32 table spans 65535 and 1.
    const Case kCases[] = {
        { "v5 float32 zlib, full table", 5, "dataF32", std::string("zlib"), full },
        { "v4 float64 zlib, full table", 4, "data", std::string("zlib"), full },
        { "v3 float64 uncompressed, eight values", 3, "data", std::string("none"), eight },
        { "v5 float32 uncompressed, eight values", 5, "dataF32", std::string("none"), eight },
        { "no compression property means none", 4, "dataF32", std::nullopt, eight },
        { "two values", 5, "data", std::string("zlib"), { -0.5, 0.75 } },
        { "one value fills the table", 5, "data", std::string("none"), { 0.375 } },
        { "more values than the table", 5, "data", std::string("none"), std::vector<double>(40000, 0.0) },
        { "partial trailing value ignored", 5, "data", std::string("none"), eight, 5 },
    };
    for (const auto& c : kCases)
    {
        auto values = c.values;
        // The only case with 40000 entries gets cosine values here, so its downsampled table is
        // not flat.
        if (values.size() == 40000)
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = std::cos(0.0007 * static_cast<double>(i));

        const bool isFloat32 = std::string(c.property) == "dataF32";
        auto payload = isFloat32 ? test_support::float32LittleEndian(values) : test_support::float64LittleEndian(values);
        // Five bytes are fewer than one float64 value, and the reader must drop them.
        payload.insert(payload.end(), c.trailingBytes, 0x7f);

        test_support::HandPreset preset;
        preset.formatVersion = c.version;
        preset.dataProperty = c.property;
        preset.compression = c.compression;
        // Comparing the optional with "zlib" is false for nullopt, so the case without a
        // compression property stores the payload as it is.
        preset.block = c.compression == std::string("zlib") ? test_support::zlibStored(payload) : payload;

        const auto result = readBack(test_support::buildPreset(preset));
        ASSERT_TRUE(result.success) << c.label << ": " << result.errorMessage;
        ASSERT_EQ(result.table.size(), 16384u) << c.label;

        // The expected table is built from what the file holds: float32 files are rounded first,
        // then resampled by the reference.
        std::vector<double> stored = values;
        if (isFloat32)
            for (auto& v : stored)
                v = static_cast<double>(static_cast<float>(v));
        const auto expected = test_support::resampleReference(stored);
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_DOUBLE_EQ(result.table[i], expected[i]) << c.label << ", index " << i;
        // Entries 0 and 16383 fall on the first and last stored values, so they must match
        // exactly.
        EXPECT_EQ(result.table.front(), stored.front()) << c.label;
        EXPECT_EQ(result.table.back(), stored.back()) << c.label;
    }
}

TEST(PresetFileBytes, EightDoublesAreInterpolatedLinearlyBetweenNeighbours)
{
    // Between grid points of the source, the table follows the straight line through the two neighbours.
    const std::vector<double> values { 0.0, 1.0, 0.0, -1.0, 0.0, 2.0, 4.0, 8.0 };
    test_support::HandPreset preset;
    preset.dataProperty = "data";
    preset.compression = std::string("none");
    preset.block = test_support::float64LittleEndian(values);

    const auto result = readBack(test_support::buildPreset(preset));
    ASSERT_TRUE(result.success) << result.errorMessage;
    // With eight values p = 7i/16383: index 2341 gives p = 16387/16383 ≈ 1.00024, k = 1, so 1 - t;
    // index 15000 gives p ≈ 6.409, k = 6, between 4 and 8.
    const struct
    {
        size_t index;
        double expected;
    } kPoints[] = {
        { 0, 0.0 },
        { 16383, 8.0 },
        { 1170, 1170.0 * 7.0 / 16383.0 },                   // rising from v0 = 0 to v1 = 1
        { 2341, 1.0 - (2341.0 * 7.0 / 16383.0 - 1.0) },     // falling from v1 = 1 to v2 = 0
        { 15000, 4.0 + 4.0 * (15000.0 * 7.0 / 16383.0 - 6.0) },
    };
    for (const auto& point : kPoints)
        EXPECT_NEAR(result.table[point.index], point.expected, 1e-12) << "index " << point.index;
}
} // namespace
