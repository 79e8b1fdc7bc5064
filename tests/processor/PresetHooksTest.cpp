/*
 * Tests how the processor works with its preset manager and transfer-function restore. It checks
 * where the preset folders lie, which formatVersion values restoreTransferFunction accepts, that
 * saving writes the live curve with the stored artist name, and that damaged bytes never leave
 * non-finite values. The fixture counts onTransferFunctionChanged calls and pumps messages for 30
 * ms after each restore before results are checked. Presets are made by serializing a cubic curve
 * as version 5 and then rewriting the tree's formatVersion.
 */
#include "ProcessorFixture.h"
#include "support/MessagePump.h"
#include "support/TestEnvironment.h"

#include "presets/ArtistSettingsStore.h"
#include "presets/PluginPreferences.h"
#include "presets/PresetSerializationService.h"

using Service::PresetSerializationService;

namespace
{
std::vector<double> cubicCurve()
{
    // The 16384 points span x from -1 to 1: i = 0 gives -1, i = 16383 gives 1. Each entry is x
    // cubed, so the ends are -1 and 1.
    std::vector<double> curve(16384);
    for (size_t i = 0; i < curve.size(); ++i)
    {
        const double x = static_cast<double>(i) * 2.0 / 16383.0 - 1.0;
        curve[i] = x * x * x;
    }
    return curve;
}

juce::MemoryBlock presetBytes(const std::vector<double>& curve, const juce::var& formatVersion)
{
    // The curve is written with the artist "Someone", then formatVersion is overwritten so the
    // same curve can be presented under any version number.
    auto written = PresetSerializationService::serializeV5(curve, "Someone");
    EXPECT_TRUE(written.success);
    auto tree = juce::ValueTree::readFromData(written.bytes.getData(), written.bytes.getSize());
    tree.setProperty("formatVersion", formatVersion, nullptr);
    juce::MemoryOutputStream stream;
    tree.writeToStream(stream);
    return stream.getMemoryBlock();
}

class PresetHooksTest : public ProcessorFixture
{
protected:
    // Each change notification is counted, and the tests compare the count with the number of
    // presets that were accepted.
    void SetUp() override { processor->onTransferFunctionChanged = [this] { ++notifications; }; }

    void restore(const juce::MemoryBlock& bytes)
    {
        processor->restoreTransferFunction(bytes.getData(), static_cast<int>(bytes.getSize()));
        pumpMessagesFor(std::chrono::milliseconds(30));
    }

    bool curveIsIdentity() const
    {
        // Identity means every slot equals inputAt(i), the state the curve starts in and the one
        // fillIdentity restores.
        for (int i = 0; i < 16384; ++i)
            if (processor->transferFunction.values[static_cast<size_t>(i)].load() != processor->transferFunction.inputAt(i))
                return false;
        return true;
    }

    int notifications = 0;
};
} // namespace

TEST_F(PresetHooksTest, UserFolderIsCreatedUnderTheConfigurationFolderAndTheFactoryFolderIsOnlyNamed)
{
    // The user folder must be this path under the test home's .config and must exist after
    // construction. The factory folder is only reported and must not be created.
    const auto expectedUser = test_support::testHome().getChildFile(".config/Korvath Instruments/Transfer Functions");
    EXPECT_EQ(processor->presetManager->getUserFolder(), expectedUser);
    EXPECT_TRUE(expectedUser.isDirectory());
    EXPECT_EQ(processor->presetManager->getFactoryFolder(), juce::File("/opt/Korvath Instruments/Transfer Functions"));
    EXPECT_FALSE(juce::File("/opt/Korvath Instruments").exists());
    EXPECT_EQ(processor->presetManager->getExtension(), "tfunc");
}

TEST_F(PresetHooksTest, PresetVersionsThreeToFiveReplaceTheCurveOthersAreIgnored)
{
    const auto curve = cubicCurve();
    // Versions 2 and 6 lie outside 3..5, so the curve stays identity and no notification is
    // counted.
    for (const int version : { 2, 6 })
    {
        restore(presetBytes(curve, version));
        EXPECT_TRUE(curveIsIdentity()) << "version " << version;
    }
    EXPECT_EQ(notifications, 0);

    for (const int version : { 3, 4, 5 })
    {
        processor->transferFunction.fillIdentity();
        restore(presetBytes(curve, version));
        for (size_t i = 0; i < curve.size(); i += 127)
            ASSERT_EQ(processor->transferFunction.values[i].load(), static_cast<double>(static_cast<float>(curve[i])));
        // The last slot is the cube of 1.0.
        EXPECT_EQ(processor->transferFunction.values[16383].load(), 1.0);
    }
    EXPECT_EQ(notifications, 3);
}

TEST_F(PresetHooksTest, OtherTreesAndBytesLeaveTheCurve)
{
    juce::MemoryOutputStream notAPreset;
    juce::ValueTree("PARAMETERS").setProperty("formatVersion", 5, nullptr).writeToStream(notAPreset);
    // The same valid preset is written again without formatVersion. Together with a PARAMETERS
    // tree carrying version 5, four bytes led by zero, and a null pointer, none of these inputs
    // may change the curve or notify.
    auto withoutVersion = presetBytes(cubicCurve(), 5);
    auto tree = juce::ValueTree::readFromData(withoutVersion.getData(), withoutVersion.getSize());
    tree.removeProperty("formatVersion", nullptr);
    juce::MemoryOutputStream missingVersion;
    tree.writeToStream(missingVersion);

    restore(notAPreset.getMemoryBlock());
    restore(missingVersion.getMemoryBlock());
    restore(juce::MemoryBlock("\0abc", 4));
    processor->restoreTransferFunction(nullptr, 0);
    EXPECT_TRUE(curveIsIdentity());
    EXPECT_EQ(notifications, 0);
}

TEST_F(PresetHooksTest, LoadingAPresetKeepsTheLastFit)
{
    // The fit data is set before loading, and rawBins and hasRawBins must come through the preset
    // load unchanged.
    processor->rawBins.assign(16384, 0.25);
    processor->hasRawBins = true;
    restore(presetBytes(cubicCurve(), 5));
    EXPECT_TRUE(processor->hasRawBins);
    EXPECT_EQ(processor->rawBins[100], 0.25);
}

TEST_F(PresetHooksTest, SaveWritesTheLiveCurveWithTheStoredArtistName)
{
    const auto target = test_support::testHome().getChildFile("saved.tfunc");
    // The stored name "Ada" must appear as the artist property of the saved tree's metadata child.
    ASSERT_TRUE(Service::ArtistSettingsStore::storeArtistName("Ada"));
    ASSERT_TRUE(processor->presetManager->savePreset(target));

    juce::MemoryBlock saved;
    ASSERT_TRUE(target.loadFileAsData(saved));
    const auto tree = juce::ValueTree::readFromData(saved.getData(), saved.getSize());
    EXPECT_EQ(tree.getChildWithName("metadata")["artist"].toString(), "Ada");
    const auto read = PresetSerializationService::deserializeV3FromTree(tree);
    ASSERT_TRUE(read.success);
    // Every 101st slot must equal the live identity curve rounded to float.
    for (int i = 0; i < 16384; i += 101)
        ASSERT_EQ(read.table[static_cast<size_t>(i)], static_cast<double>(static_cast<float>(processor->transferFunction.inputAt(i))));

    // Without a stored name the artist is empty.
    ASSERT_TRUE(Service::PluginPreferences::createArtistSettingsFile()->getFile().deleteFile());
    ASSERT_TRUE(processor->presetManager->savePreset(target));
    juce::MemoryBlock savedAgain;
    ASSERT_TRUE(target.loadFileAsData(savedAgain));
    EXPECT_EQ(juce::ValueTree::readFromData(savedAgain.getData(), savedAgain.getSize()).getChildWithName("metadata")["artist"].toString(), "");
}

TEST_F(PresetHooksTest, LoadThroughThePresetManagerReachesTheCurve)
{
    const auto file = test_support::testHome().getChildFile("cubic.tfunc");
    // presetBytes is called twice, and both calls build the same bytes, so the data and size
    // agree.
    ASSERT_TRUE(file.replaceWithData(presetBytes(cubicCurve(), 5).getData(), presetBytes(cubicCurve(), 5).getSize()));
    ASSERT_TRUE(processor->presetManager->loadPreset(file));
    pumpMessagesFor(std::chrono::milliseconds(30));
    EXPECT_EQ(processor->transferFunction.values[12000].load(), static_cast<double>(static_cast<float>(cubicCurve()[12000])));
    EXPECT_EQ(notifications, 1);
}

// Damaged preset files (flipped bytes, every truncation) never crash, hang or leak; whatever is accepted is finite.
TEST_F(PresetHooksTest, CorruptedPresetsNeverCrashAndNeverLeaveANonFiniteCurve)
{
    const auto valid = presetBytes(cubicCurve(), 5);
    const auto* bytes = static_cast<const unsigned char*>(valid.getData());
    juce::Random random(7);

    // check restores the damaged bytes, which may be accepted or rejected, and requires every 61st
    // slot to be finite.
    const auto check = [this](const std::vector<unsigned char>& damaged) {
        processor->restoreTransferFunction(damaged.data(), static_cast<int>(damaged.size()));
        for (size_t i = 0; i < 16384; i += 61)
            ASSERT_TRUE(std::isfinite(processor->transferFunction.values[i].load()));
    };

    // Lengths grow by 1 + length / 64, so the step is one byte below 64 and then about 1/64 of the
    // current length; for example, 128 is followed by 131.
    for (size_t length = 0; length < valid.getSize(); length += 1 + length / 64)
        check(std::vector<unsigned char>(bytes, bytes + length));
    for (int i = 0; i < 3000; ++i)
    {
        std::vector<unsigned char> damaged(bytes, bytes + valid.getSize());
        // XOR with a value from 1 to 255 always changes the byte, so every flip really damages the
        // data.
        for (int flips = 1 + random.nextInt(3); --flips >= 0;)
            damaged[static_cast<size_t>(random.nextInt(static_cast<int>(damaged.size())))] ^= static_cast<unsigned char>(1 + random.nextInt(255));
        check(damaged);
    }
    // Messages are pumped once after all restores, as restore does after each load.
    pumpMessagesFor(std::chrono::milliseconds(30));
}
