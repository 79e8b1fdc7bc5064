#include "EditorFixture.h"

#include "presets/ArtistSettingsStore.h"
#include "presets/PresetSerializationService.h"
#include "presets/ValueTreeReader.h"

namespace
{
// Answers the save dialog at once with a fixed file, as a user typing a name would.
struct AnsweringChooser : SaveFileChooser
{
    juce::File answer;
    juce::String title, pattern;
    juce::File startFolder;

    void chooseFile(const juce::String& t, const juce::File& folder, const juce::String& p,
                    std::function<void(const juce::File&)> onChosen) override
    {
        title = t;
        startFolder = folder;
        pattern = p;
        if (answer != juce::File())
            onChosen(answer);
    }
};

class EditorSaveTest : public EditorFixture
{
protected:
    AnsweringChooser* chooser = nullptr;

    void freezeOnAFit()
    {
        // These tests are about the file dialog and the file; the artist name dialog has tests of its own.
        Service::ArtistSettingsStore::storeArtistName("Test Artist");
        setPlain(ParameterIds::captureLength, 0);
        feed(20000);
        auto& ed = openEditor();
        auto owned = std::make_unique<AnsweringChooser>();
        chooser = owned.get();
        ed.setSaveFileChooser(std::move(owned));
        click(ed.getFreezeButton());
        ASSERT_TRUE(waitForRefit());
    }

    std::vector<double> readCurve(const juce::File& file)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE(file.loadFileAsData(bytes));
        const auto tree = Service::readValueTreeSafely(bytes.getData(), bytes.getSize());
        const auto result = Service::PresetSerializationService::deserializeV3FromTree(tree);
        EXPECT_TRUE(result.success) << result.errorMessage;
        return result.table;
    }
};

TEST_F(EditorSaveTest, SavesTheFrozenCurveIntoTheUserFolderWithTheExtension)
{
    freezeOnAFit();
    const auto userFolder = processor->presetManager->getUserFolder();
    chooser->answer = userFolder.getChildFile("my clipper");
    click(editor->getSaveButton());

    EXPECT_EQ(chooser->title, "Save Transfer Function");
    EXPECT_EQ(chooser->startFolder, userFolder);
    EXPECT_EQ(chooser->pattern, "*.tfunc");
    const auto written = userFolder.getChildFile("my clipper.tfunc");
    ASSERT_TRUE(written.existsAsFile());
    EXPECT_FALSE(userFolder.getChildFile("my clipper").exists());

    const auto curve = readCurve(written);
    ASSERT_EQ(curve.size(), (size_t) TransferFunctionTable::kSize);
    for (size_t i = 0; i < curve.size(); i += 511)
        EXPECT_NEAR(curve[i], processor->transferFunction.values[i].load(), 1e-6) << i;
    EXPECT_GT(std::abs(curve[12000] - processor->transferFunction.inputAt(12000)), 0.05) << "not the identity";
}

TEST_F(EditorSaveTest, CancelWritesNothing)
{
    freezeOnAFit();
    const auto before = processor->presetManager->getUserFolder().findChildFiles(juce::File::findFiles, true).size();
    chooser->answer = juce::File();
    click(editor->getSaveButton());
    EXPECT_EQ(processor->presetManager->getUserFolder().findChildFiles(juce::File::findFiles, true).size(), before);
}
} // namespace
