// The editor's parts built alone, without the editor: the save flow on a plain host component with a preset manager of
// its own, the window fit on a bare processor editor, and the display settings flow over both. What each part does is
// its own, not the shell's.
#include "design/ThemeOverrides.h"
#include "editor/DisplaySettingsFlow.h"
#include "editor/PresetSaveFlow.h"
#include "editor/WindowFit.h"
#include "presets/ArtistSettingsStore.h"
#include "support/MessagePump.h"
#include "support/StubProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct AnsweringChooser : SaveFileChooser
{
    juce::File answer;
    juce::File start;
    void chooseFile(const juce::String&, const juce::File& folder, const juce::String&,
                    std::function<void(const juce::File&)> onChosen) override
    {
        start = folder;
        if (answer != juce::File())
            onChosen(answer);
    }
};

// An editor with nothing in it: the window fit's only requirement.
struct BareEditor : juce::AudioProcessorEditor
{
    explicit BareEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p) {}
};

class EditorPartsAloneTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        runPendingMessages();
        folder.deleteRecursively();
    }

    juce::File folder = juce::File::createTempFile("parts-alone");
};
} // namespace

TEST_F(EditorPartsAloneTest, TheSaveFlowAsksTheArtistOnItsHostThenWritesThroughTheManager)
{
    folder.createDirectory();
    int written = 0;
    Service::PresetManager presets(folder.getChildFile("factory"), folder.getChildFile("user"), "tfunc",
                                   [&](juce::MemoryBlock& out, const juce::File&) { ++written, out.append("curve", 5); },
                                   [](const void*, int, const juce::File&) {}, [] { return juce::String(); },
                                   [](const juce::String&) {});
    juce::Component host;
    host.setSize(700, 450);
    PresetSaveFlow flow(host);
    auto owned = std::make_unique<AnsweringChooser>();
    auto* chooser = owned.get();
    flow.setChooser(std::move(owned));
    juce::String status;
    flow.onStatus = [&](const juce::String& message) { status = message; };

    // No name stored: the question comes first, over the whole host.
    Service::ArtistSettingsStore::storeArtistName({});
    Service::ArtistSettingsStore::storeDoNotAskAgain(false);
    chooser->answer = folder.getChildFile("user").getChildFile("alone");
    flow.save(presets);
    auto* question = flow.getArtistOverlay();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getParentComponent(), &host);
    EXPECT_EQ(question->getBounds(), host.getLocalBounds());
    EXPECT_EQ(written, 0) << "nothing is written before the question is answered";

    // Cancel on the question: the save goes on to the chooser and the file, with the manager's bytes.
    question->getDialog().onCancel();
    runPendingMessages();
    EXPECT_EQ(flow.getArtistOverlay(), nullptr);
    const auto file = folder.getChildFile("user").getChildFile("alone.tfunc");
    EXPECT_EQ(chooser->start, folder.getChildFile("user"));
    EXPECT_EQ(written, 1);
    EXPECT_EQ(file.loadFileAsString(), "curve");
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_TRUE(status.contains("alone")) << status;
    Service::ArtistSettingsStore::storeArtistName({});
}

TEST_F(EditorPartsAloneTest, TheWindowFitKeepsABareEditorWithinItsLimitsAtEveryScale)
{
    test_support::StubProcessor processor;
    BareEditor editor(processor);
    WindowFit fit(editor, "parts-alone-test");
    fit.open(1.0f, 900, 600);
    EXPECT_EQ(editor.getWidth(), 900);
    EXPECT_EQ(editor.getHeight(), 600);

    // The corner drag and the host go through the constrainer: never below 600 by 400 nor above 1600 by 2000.
    auto& limits = fit.getConstrainer();
    for (const auto& [w, h] : { std::pair { 100, 100 }, std::pair { 5000, 5000 }, std::pair { 1000, 700 } })
    {
        juce::Rectangle<int> bounds(0, 0, w, h);
        limits.checkBounds(bounds, editor.getBounds(), { 0, 0, 10000, 10000 }, false, false, true, true);
        EXPECT_GE(bounds.getWidth(), 600);
        EXPECT_GE(bounds.getHeight(), 400);
        EXPECT_LE(bounds.getWidth(), 1600);
        EXPECT_LE(bounds.getHeight(), 2000);
    }

    // A UI scale of 1.5: the logical size stays, the editor draws 1.5 times larger.
    fit.applyUiScale(1.5f);
    EXPECT_FLOAT_EQ(fit.getAppliedUiScale(), 1.5f);
    EXPECT_NEAR(editor.getTransform().mat00, 1.5f, 1.0e-6f);
    fit.close();
}

TEST_F(EditorPartsAloneTest, TheDisplaySettingsFlowPreviewsOnItsHostAndCancelRestores)
{
    test_support::StubProcessor processor;
    BareEditor editor(processor);
    editor.setSize(800, 500);
    WindowFit fit(editor, "parts-alone-test");
    fit.open(1.0f, 800, 500);
    int refreshed = 0;
    DisplaySettingsFlow flow(editor, fit, [&] { ++refreshed; });

    const auto hueBefore = ThemeOverrides::instance().primaryHue;
    flow.show();
    ASSERT_NE(flow.getPanel(), nullptr);
    EXPECT_EQ(flow.getPanel()->getParentComponent(), &editor);

    auto values = flow.getPanel()->getValues();
    values.primaryHue = hueBefore + 0.25f;
    flow.getPanel()->onChange(values); // as the panel reports an edit
    EXPECT_FLOAT_EQ(ThemeOverrides::instance().primaryHue, hueBefore + 0.25f) << "previewed at once";
    EXPECT_GT(refreshed, 0);

    flow.getPanel()->onCancel();
    runPendingMessages();
    EXPECT_EQ(flow.getPanel(), nullptr);
    EXPECT_FLOAT_EQ(ThemeOverrides::instance().primaryHue, hueBefore) << "Cancel restores the look from before";
    fit.close();
}
