// Thousands of damaged preset files through the reading path: none may crash, hang or yield an unusable curve.
#include "PresetBytes.h"
#include "presets/PresetSerializationService.h"
#include "presets/ValueTreeReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

namespace
{
using test_support::Bytes;
using Service::PresetSerializationService;

// Runs one file through the whole reading path and counts whether it was rejected or accepted,
// keeping the slowest single check of the test. A rejection must carry a message, and an
// acceptance must give exactly 16384 finite values. The ASSERTs inside check end only that call,
// so a bad file is reported with its label and the test goes on.
class CorruptionTally
{
public:
    // The reading path of a preset load: untrusted bytes to tree, tree to curve.
    void check(const Bytes& file, const std::string& label)
    {
        // Timing covers both the tree read and the conversion to a curve.
        const auto start = std::chrono::steady_clock::now();
        const auto tree = Service::readValueTreeSafely(file.data(), file.size());
        const auto result = PresetSerializationService::deserializeV3FromTree(tree);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, seconds);

        if (! result.success)
        {
            ++rejected;
            EXPECT_FALSE(result.errorMessage.isEmpty()) << label;
            return;
        }
        ++accepted;
        ASSERT_EQ(result.table.size(), 16384u) << label;
        for (const double value : result.table)
            ASSERT_TRUE(std::isfinite(value)) << label;
    }

    int accepted = 0;
    int rejected = 0;
    double slowest = 0.0;
};

// A full 16384-point tanh curve for the writer to serialize.
std::vector<double> curve()
{
    std::vector<double> values(16384);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::tanh(3.0 * (static_cast<double>(i) * 2.0 / 16383.0 - 1.0));
    return values;
}

Bytes writtenPreset()
{
    // EXPECT rather than ASSERT, since the ASSERT macros of gtest compile only in functions
    // returning void.
    const auto result = PresetSerializationService::serializeV5(curve(), "Nadia");
    EXPECT_TRUE(result.success);
    const auto* data = static_cast<const std::uint8_t*>(result.bytes.getData());
    return Bytes(data, data + result.bytes.getSize());
}

// Small files that exercise both payload kinds and both compressions.
std::vector<Bytes> smallPresets()
{
    // One float64 file stored uncompressed and one float32 file in stored zlib blocks, eight
    // values each, so most of each file is structure rather than payload.
    const std::vector<double> eight { -1.0, -0.7, -0.2, 0.0, 0.2, 0.7, 0.9, 1.0 };
    test_support::HandPreset doubles;
    doubles.dataProperty = "data";
    doubles.compression = std::string("none");
    doubles.block = test_support::float64LittleEndian(eight);

    test_support::HandPreset floats;
    floats.block = test_support::zlibStored(test_support::float32LittleEndian(eight));
    return { test_support::buildPreset(doubles), test_support::buildPreset(floats) };
}

TEST(PresetCorruption, RandomByteFlipsAreRejectedOrGiveAFiniteCurve)
{
    // A fixed seed makes the damage, and so any failure, the same on every run.
    std::mt19937 random(20240611);
    CorruptionTally tally;
    auto files = smallPresets();
    files.push_back(writtenPreset());

    for (const auto& original : files)
    {
        for (int round = 0; round < 1500; ++round)
        {
            auto damaged = original;
            // One to six positions per round, chosen with replacement, so a position can be hit
            // twice.
            const int flips = 1 + static_cast<int>(random() % 6);
            for (int f = 0; f < flips; ++f)
            {
                auto& byte = damaged[random() % damaged.size()];
                // Even rounds flip one bit of the chosen byte, and odd rounds overwrite it with
                // the low eight bits of the next random number.
                byte = round % 2 == 0 ? static_cast<std::uint8_t>(byte ^ (1u << (random() % 8)))
                                      : static_cast<std::uint8_t>(random());
            }
            tally.check(damaged, "flip round " + std::to_string(round));
        }
    }
    // Three originals at 1500 rounds each give 4500 checks, and both outcomes must occur among
    // them.
    EXPECT_GT(tally.rejected, 0);
    EXPECT_GT(tally.accepted, 0); // flips inside the payload or the metadata still load
    EXPECT_LT(tally.slowest, 2.0);
}

TEST(PresetCorruption, TruncationAtEveryLengthIsRejectedOrGivesAFiniteCurve)
{
    CorruptionTally tally;
    // Every strict prefix of the small files is tried, from the empty file up to one byte short.
    for (const auto& original : smallPresets())
        for (size_t length = 0; length < original.size(); ++length)
            tally.check(Bytes(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(length)),
                        "length " + std::to_string(length));

    const auto large = writtenPreset();
    // The large written file is cut every 97 bytes instead, starting at length 0.
    for (size_t length = 0; length < large.size(); length += 97)
        tally.check(Bytes(large.begin(), large.begin() + static_cast<std::ptrdiff_t>(length)),
                    "large, length " + std::to_string(length));

    EXPECT_GT(tally.rejected, 300);
    EXPECT_LT(tally.slowest, 2.0);
}

TEST(PresetCorruption, HugeDeclaredCountsAndSizesAreRejectedQuickly)
{
    using test_support::ByteWriter;
    const auto header = [] { return ByteWriter().text("Preset"); };
    // count writes this as 04 ff ff ff 7f, far more than any of the files below contain.
    const std::int64_t kHuge = 0x7fffffff;

    ByteWriter deepNesting;
    // Each repetition is a node named Preset with no properties and one child, the next
    // repetition, so the file declares 100000 levels, and the last one's child is missing.
    for (int i = 0; i < 100000; ++i)
        deepNesting.text("Preset").count(0).count(1);

    const struct
    {
        const char* label;
        Bytes file;
    } kCases[] = {
        { "property count", header().count(kHuge).text("formatVersion").intValue(5).count(0).bytes },
        { "child count", header().count(1).text("formatVersion").intValue(5).count(kHuge).bytes },
        { "binary size", header().count(1).text("dataF32").count(kHuge).byte(8).raw(Bytes(64, 0)).count(0).bytes },
        { "string size", header().count(1).text("artist").count(kHuge).byte(5).text("abc").count(0).bytes },
        { "array element count", header().count(1).text("a").count(6).byte(7).count(kHuge).count(0).bytes },
        { "negative child count", header().count(1).text("formatVersion").intValue(5).count(-kHuge).bytes },
        { "most negative count", header().count(0).byte(0x84).raw({ 0, 0, 0, 0x80 }).bytes },
        { "eight-byte count", header().byte(8).raw(Bytes(8, 0xff)).bytes },
        { "deep nesting", deepNesting.bytes },
    };
    CorruptionTally tally;
    for (const auto& c : kCases)
    {
        tally.check(c.file, c.label);
        // accepted is cumulative, so it stays 0 only if every case so far was rejected.
        EXPECT_EQ(tally.accepted, 0) << c.label;
    }
    // slowest is the longest single check, so each case must finish within one second.
    EXPECT_LT(tally.slowest, 1.0);
}

TEST(PresetCorruption, ZlibBombIsRefusedWithoutInflatingItAll)
{
    // 256 MiB of zeros squeezed into about 256 KiB; an unbounded reader would hold all of it.
    juce::MemoryBlock bomb;
    {
        juce::MemoryOutputStream out(bomb, false);
        // The compressor lives in this inner scope, so it is destroyed and its output flushed into
        // bomb before bomb is read below.
        juce::GZIPCompressorOutputStream zlib(out, 9);
        const std::vector<char> zeros(1 << 20, 0);
        for (int i = 0; i < 256; ++i)
            zlib.write(zeros.data(), zeros.size());
    }
    // The default HandPreset declares zlib and dataF32 at version 5, so the reader takes the
    // inflate path.
    test_support::HandPreset preset;
    const auto* data = static_cast<const std::uint8_t*>(bomb.getData());
    preset.block.assign(data, data + bomb.getSize());

    const auto file = test_support::buildPreset(preset);
    const auto start = std::chrono::steady_clock::now();
    const auto result = PresetSerializationService::deserializeV3FromTree(
        Service::readValueTreeSafely(file.data(), file.size()));
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_FALSE(result.success);
    // The reader must stop with this message rather than produce a curve.
    EXPECT_TRUE(result.errorMessage.startsWith("Oversized base layer payload")) << result.errorMessage;
    EXPECT_LT(seconds, 1.0);
}
} // namespace
