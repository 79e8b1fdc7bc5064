/*
 * Checks saving the frozen transfer function through the editor's save flow. The system file
 * dialog is replaced by a chooser that answers at once. Cases cover the folder, title, pattern and
 * extension of the saved file, cancelling, the question before replacing an existing file, and the
 * status message when the folder cannot be written. freezeOnAFit brings each test to a frozen
 * curve with the chooser installed.
 */
#include "EditorFixture.h"

#include "presets/ArtistSettingsStore.h"
#include "presets/PresetSerializationService.h"
#include "presets/ValueTreeReader.h"
#include "widgets/WidgetTestSupport.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
// Answers the save dialog at once with a fixed file, as a user typing a name would.
struct AnsweringChooser : SaveFileChooser
{
    // An empty file means cancel: the callback is never called.
    juce::File answer;
    juce::String title, pattern;
    juce::File startFolder;

    // Records the title, start folder and pattern the flow asked with, so tests can check them.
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

    // The audio is fed before the editor opens; the chooser must be installed before the save
    // button is clicked.
    void freezeOnAFit()
    {
        // These tests are about the file dialog and the file; the artist name dialog has tests of its own.
        Service::ArtistSettingsStore::storeArtistName("Test Artist");
        setPlain(ParameterIds::captureLength, 0);
        feed(20000);
        auto& ed = openEditor();
        auto owned = std::make_unique<AnsweringChooser>();
        chooser = owned.get();
        ed.getSaveFlow().setChooser(std::move(owned));
        click(ed.getControlStrip().getFreezeButton());
        ASSERT_TRUE(waitForRefit());
    }

    // Parses the file's bytes as a value tree and then as a version 3 preset, returning its table.
    // A failed load is recorded as a non-fatal failure and returns whatever table the result
    // holds.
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
    click(editor->getControlStrip().getSaveButton());

    EXPECT_EQ(chooser->title, "Save Transfer Function");
    EXPECT_EQ(chooser->startFolder, userFolder);
    EXPECT_EQ(chooser->pattern, "*.tfunc");
    const auto written = userFolder.getChildFile("my clipper.tfunc");
    ASSERT_TRUE(written.existsAsFile());
    // The name typed without an extension must not leave a file of that bare name.
    EXPECT_FALSE(userFolder.getChildFile("my clipper").exists());

    const auto curve = readCurve(written);
    ASSERT_EQ(curve.size(), (size_t) TransferFunctionTable::kSize);
    // Every 511th entry must match the processor's live table within 1e-6.
    for (size_t i = 0; i < curve.size(); i += 511)
        EXPECT_NEAR(curve[i], processor->transferFunction.values[i].load(), 1e-6) << i;
    // Entry 12000 must differ from its input by more than 0.05, so the saved curve is not a
    // straight line.
    EXPECT_GT(std::abs(curve[12000] - processor->transferFunction.inputAt(12000)), 0.05) << "not the identity";
    EXPECT_EQ(editor->getTooltipPanel().getStatusMessage(), "Saved my clipper.tfunc.");
}

TEST_F(EditorSaveTest, CancelWritesNothing)
{
    freezeOnAFit();
    // Files under the user folder are counted recursively before and after; cancelling must leave
    // the count unchanged.
    const auto before = processor->presetManager->getUserFolder().findChildFiles(juce::File::findFiles, true).size();
    chooser->answer = juce::File();
    click(editor->getControlStrip().getSaveButton());
    EXPECT_EQ(processor->presetManager->getUserFolder().findChildFiles(juce::File::findFiles, true).size(), before);
}

// Asks before replacing the file that will really be written, whatever was typed for it.
TEST_F(EditorSaveTest, ReplacingAnExistingCurveIsAskedFirst)
{
    enum class Answer { cancel, replace, pressBeside };
    struct Case
    {
        const char* typed;
        Answer answer;
    };
    // Every typed name resolves to fuzz.tfunc: no extension gets one, the right one is kept, and
    // .v2 is replaced. So each case must ask about the same file.
    const Case cases[] = { { "fuzz", Answer::cancel },         { "fuzz", Answer::replace },
                           { "fuzz.tfunc", Answer::cancel },   { "fuzz.v2", Answer::replace },
                           { "fuzz.v2", Answer::pressBeside } };
    freezeOnAFit();
    const auto existing = processor->presetManager->getUserFolder().getChildFile("fuzz.tfunc");
    for (const auto& c : cases)
    {
        const auto description = juce::String(c.typed) + (c.answer == Answer::replace ? ", replace" : ", not replaced");
        SCOPED_TRACE(description);
        const juce::String oldBytes = "an older curve the user keeps";
        // The old contents are written again for each case, so a replace in one case does not
        // affect the next.
        ASSERT_TRUE(existing.replaceWithText(oldBytes));
        chooser->answer = existing.getParentDirectory().getChildFile(c.typed);
        click(editor->getControlStrip().getSaveButton());

        auto* overlay = editor->getSaveFlow().getReplaceOverlay();
        ASSERT_NE(overlay, nullptr) << "no question before replacing";
        auto& dialog = overlay->getDialog();
        EXPECT_TRUE(dialog.getMessage().contains("\"fuzz.tfunc\" already exists")) << dialog.getMessage();
        EXPECT_TRUE(editor->getLocalBounds().contains(dialog.getBoundsInParent()));
        EXPECT_EQ(existing.loadFileAsString(), oldBytes) << "nothing written while asking";

        switch (c.answer)
        {
            case Answer::cancel: click(dialog.getCancelButton()); break;
            case Answer::replace: click(dialog.getReplaceButton()); break;
            case Answer::pressBeside:
                // A mouse down at (2, 2) lands on the overlay outside the dialog and dismisses the
                // question; runPendingMessages lets the dismissal finish.
                overlay->mouseDown(widget_test::mouseAt(*overlay, { 2.0f, 2.0f }, widget_test::leftButton()));
                runPendingMessages();
                break;
        }
        EXPECT_EQ(editor->getSaveFlow().getReplaceOverlay(), nullptr);
        if (c.answer == Answer::replace)
        {
            EXPECT_EQ(readCurve(existing).size(), (size_t) TransferFunctionTable::kSize);
            EXPECT_EQ(editor->getTooltipPanel().getStatusMessage(), "Saved fuzz.tfunc.");
        }
        else
        {
            EXPECT_EQ(existing.loadFileAsString(), oldBytes);
        }
    }
}

TEST_F(EditorSaveTest, AFailedSaveSaysWhyOnTheStatusLine)
{
    freezeOnAFit();
    // The temporary file's path is used as a fresh folder.
    const juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    ASSERT_TRUE(folder.createDirectory());

    // Read-only for everyone; root writes through permissions, so there the folder is made immutable instead.
    ASSERT_TRUE(folder.setReadOnly(true));
    // A descriptor on the folder is needed for the flag ioctls.
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    bool immutable = false;
    // Only root tries the immutable flag, and only when the current flags can be read, so they can
    // be put back later.
    if (fd >= 0 && ::geteuid() == 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
    {
        int newFlags = flags | FS_IMMUTABLE_FL;
        immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &newFlags) == 0;
    }
    const auto probe = folder.getChildFile("probe");
    // Probes whether writes are really refused; if the probe succeeds, the save check is skipped
    // and the test is skipped at the end.
    const bool stillWritable = probe.create().wasOk();
    probe.deleteFile();

    if (! stillWritable)
    {
        chooser->answer = folder.getChildFile("fuzz");
        click(editor->getControlStrip().getSaveButton());
        EXPECT_EQ(editor->getTooltipPanel().getStatusMessage(), "Could not save fuzz.tfunc: the folder is read-only.");
        EXPECT_FALSE(folder.getChildFile("fuzz.tfunc").exists());
    }

    // The original flags and permissions are restored before deletion, since an immutable or
    // read-only folder could not be removed.
    if (immutable)
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    if (fd >= 0)
        ::close(fd);
    folder.setReadOnly(false);
    folder.deleteRecursively();
    if (stillWritable)
        GTEST_SKIP() << "this file system cannot make a folder read-only for this user";
}
} // namespace
