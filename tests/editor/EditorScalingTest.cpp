/*
 * Checks how stored editor sizes and UI scales are clamped or snapped on open, and how the host
 * scale multiplies the UI scale. On a real display the applied scale is capped while the
 * preference is kept. Further checks cover remembering size and grid strength only when they
 * change, and what the display settings panel stores. Each test starts and ends with the
 * preferences file deleted, so stored values from one test do not reach another.
 */
#include "EditorFixture.h"

#include "design/ThemeOverrides.h"
#include "presets/EditorPreferencesStore.h"
#include "presets/PluginPreferences.h"
#include "support/DesktopWindows.h"

namespace
{
class EditorScalingTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Deleted after the fixture's setup, so the first editor opened sees no stored
        // preferences.
        Service::PluginPreferences::createPropertiesFile()->getFile().deleteFile();
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        hostWindow.removeFromDesktop();
        Service::PluginPreferences::createPropertiesFile()->getFile().deleteFile();
    }

    // Loads the stored editor preferences under the plugin's key.
    static Service::EditorPreferences stored() { return Service::EditorPreferencesStore::load("Ondrel Durud"); }

    // The tests below put the editor in a real window on the virtual display the test run provides (1920 by 1080).
    bool onTheTestDisplay()
    {
        if (! test_support::desktopWindowsAvailable())
            return false;
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        // Tests that depend on the display skip unless the primary display's user area is exactly
        // 1920 by 1080 at scale 1.
        return display != nullptr && display->userArea == juce::Rectangle<int>(0, 0, 1920, 1080) && display->scale == 1.0;
    }

    // Embedded as a host embeds it: inside a window of the host's, which the editor's scale does not transform.
    void showOnDesktop(PluginProcessorEditor& ed)
    {
        // The host window is 1900 by 1060, inside the 1920 by 1080 display.
        hostWindow.setBounds(0, 0, 1900, 1060);
        hostWindow.addAndMakeVisible(ed);
        hostWindow.addToDesktop(0);
        hostWindow.setVisible(true);
        // Lets the window appear and the editor refit before any check.
        pumpMessagesFor(std::chrono::milliseconds(200));
    }

    juce::Component hostWindow;
};

TEST_F(EditorScalingTest, StoredSizesAreClampedOrReplacedByTheDefault)
{
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // The cases: 5000 by 100 is clamped to 1600 by 400, a zero width or height gives the 700 by
    // 550 default, 1000 by 3000 is clamped to a height of 2000, and 640 by 480 is kept.
    for (const auto& c : { Case { 5000, 100, 1600, 400 }, Case { 0, 900, 700, 550 }, Case { 800, 0, 700, 550 },
                           Case { 1000, 3000, 1000, 2000 }, Case { 640, 480, 640, 480 } })
    {
        Service::EditorPreferencesStore::storeEditorSize("Ondrel Durud", c.width, c.height);
        auto& ed = openEditor();
        EXPECT_EQ(ed.getWidth(), c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(ed.getHeight(), c.expectedHeight) << c.width << " x " << c.height;
        // Closed so the next case opens a fresh editor that reads the newly stored size.
        closeEditor();
    }
}

TEST_F(EditorScalingTest, StoredUiScaleSnapsToAStep)
{
    // The steps are 100 to 200 % in quarters: 1.3 snaps to 1.25, the midpoint 1.375 goes down to
    // 1.25, and 1.9 goes up to 2.0.
    for (const auto& [storedScale, expected] : { std::pair { 1.3, 1.25f }, std::pair { 1.375, 1.25f },
                                                 std::pair { 1.9, 2.0f }, std::pair { 1.0, 1.0f } })
    {
        Service::EditorPreferencesStore::storeUiScale(storedScale);
        auto& ed = openEditor();
        EXPECT_EQ(ed.getWindowFit().getPreferredUiScale(), expected) << storedScale;
        EXPECT_EQ(ed.getWindowFit().getAppliedUiScale(), expected) << storedScale;
        EXPECT_FLOAT_EQ(ed.getTransform().mat00, expected) << "drawn at the UI scale";
        closeEditor();
    }
}

TEST_F(EditorScalingTest, HostScaleMultipliesTheUiScaleAndTheLimitsTheHostSees)
{
    Service::EditorPreferencesStore::storeUiScale(1.25);
    auto& ed = openEditor();
    ed.setScaleFactor(1.5f);
    // The transform is the host scale times the UI scale: 1.5 × 1.25 = 1.875.
    EXPECT_FLOAT_EQ(ed.getTransform().mat00, 1.875f);
    EXPECT_FLOAT_EQ(ed.getWindowFit().getConstrainer().effectiveScale, 1.875f);
    EXPECT_EQ(ed.getWidth(), 700) << "layout stays in logical pixels";
    EXPECT_EQ(ed.getConstrainer(), &ed.getWindowFit().getConstrainer());
    // The limits stay in logical pixels: a minimum width of 600 and a maximum height of 2000.
    EXPECT_EQ(ed.getConstrainer()->getMinimumWidth(), 600);
    EXPECT_EQ(ed.getConstrainer()->getMaximumHeight(), 2000);
}

TEST_F(EditorScalingTest, OnADisplayTheAppliedScaleIsCappedAndThePreferenceKept)
{
    if (! onTheTestDisplay())
        GTEST_SKIP() << "needs the 1920 by 1080 virtual display of the test run";
    Service::EditorPreferencesStore::storeUiScale(2.0);
    auto& ed = openEditor();
    showOnDesktop(ed);
    EXPECT_EQ(ed.getWindowFit().getAppliedUiScale(), 2.0f) << "1919 by 1079 logical pixels hold 200 %";

    // At host scale 1.5 the display is 1279 by 719 logical pixels: 175 % needs 1050 by 700, 200 % needs 1200 by 800.
    ed.setScaleFactor(1.5f);
    pumpMessagesFor(std::chrono::milliseconds(200));
    EXPECT_EQ(ed.getWindowFit().getAppliedUiScale(), 1.75f);
    EXPECT_EQ(ed.getWindowFit().getPreferredUiScale(), 2.0f);
    // A value of 0 for the stored width means nothing has been written.
    EXPECT_EQ(stored().uiScale, 2.0) << "the display never changes the stored preference";

    // The settings offer what the display holds: 175 % chosen, 200 % listed but not selectable.
    ed.getDisplaySettings().show();
    // The combo is looked up by component ID first, then by name among the panel's children.
    auto* scaleCombo = dynamic_cast<juce::ComboBox*>(ed.getDisplaySettings().getPanel()->findChildWithID("scaleCombo"));
    if (scaleCombo == nullptr)
        for (auto* child : ed.getDisplaySettings().getPanel()->getChildren())
            if (child->getName() == "scaleCombo")
                scaleCombo = dynamic_cast<juce::ComboBox*>(child);
    ASSERT_NE(scaleCombo, nullptr);
    EXPECT_EQ(scaleCombo->getText(), "175%");
    // getItemText takes a zero-based index, while isItemEnabled takes an item ID from 1 to 5. So
    // index 4 and ID 5 are both 200 %, and ID 4 is 175 %.
    EXPECT_EQ(scaleCombo->getItemText(4), "200% (needs a larger display)");
    EXPECT_FALSE(scaleCombo->isItemEnabled(5));
    EXPECT_TRUE(scaleCombo->isItemEnabled(4));

    // Back at host scale 1 the open panel allows 200 % again.
    ed.setScaleFactor(1.0f);
    pumpMessagesFor(std::chrono::milliseconds(200));
    // With host scale 1 the note on the 200 % item goes away and the item becomes selectable.
    EXPECT_EQ(scaleCombo->getItemText(4), "200%");
    EXPECT_TRUE(scaleCombo->isItemEnabled(5));
}

TEST_F(EditorScalingTest, AWideEditorShrinksToTheDisplayAt150Percent)
{
    if (! onTheTestDisplay())
        GTEST_SKIP() << "needs the 1920 by 1080 virtual display of the test run";
    Service::EditorPreferencesStore::storeUiScale(1.5);
    Service::EditorPreferencesStore::storeEditorSize("Ondrel Durud", 1600, 700);
    auto& ed = openEditor();
    showOnDesktop(ed);
    // At 150 %, a width of 1600 would need 2400 screen pixels, so the width shrinks to 1279
    // logical pixels; the height is left as it was.
    EXPECT_EQ(ed.getWidth(), 1279);
    EXPECT_EQ(ed.getHeight(), 700) << "700 fits under 719";
}

TEST_F(EditorScalingTest, SizeIsRememberedOnlyWhenItChanged)
{
    if (! onTheTestDisplay())
        GTEST_SKIP() << "needs the 1920 by 1080 virtual display of the test run";
    {
        auto& ed = openEditor();
        showOnDesktop(ed);
        closeEditor();
    }
    // Opening and closing without a resize leaves the stored width at 0.
    EXPECT_EQ(stored().editorWidth, 0) << "opening and closing writes nothing";

    auto& ed = openEditor();
    showOnDesktop(ed);
    ed.setSize(900, 640);
    closeEditor();
    EXPECT_EQ(stored().editorWidth, 900);
    EXPECT_EQ(stored().editorHeight, 640);
}
} // namespace

namespace
{
using EditorPreferenceTest = EditorFixture;

// Faint maps to a plot grid strength of 1 and Strong to 6. The properties file is only created
// once a change is made, and a reopened editor reads Strong back.
TEST_F(EditorPreferenceTest, GridStrengthIsRememberedOnlyWhenChanged)
{
    Service::PluginPreferences::createPropertiesFile()->getFile().deleteFile();
    auto& ed = openEditor();
    EXPECT_EQ(ed.getGridStrength(), PluginProcessorEditor::GridStrength::Faint);
    EXPECT_FLOAT_EQ(ed.getVisualizer().getGridStrength(), 1.0f);
    EXPECT_FALSE(Service::PluginPreferences::createPropertiesFile()->getFile().existsAsFile()) << "nothing changed";

    ed.applyGridStrengthSelection(PluginProcessorEditor::GridStrength::Strong);
    EXPECT_FLOAT_EQ(ed.getVisualizer().getGridStrength(), 6.0f);
    closeEditor();

    auto& reopened = openEditor();
    EXPECT_EQ(reopened.getGridStrength(), PluginProcessorEditor::GridStrength::Strong);
    EXPECT_FLOAT_EQ(reopened.getVisualizer().getGridStrength(), 6.0f);
    Service::PluginPreferences::createPropertiesFile()->getFile().deleteFile();
}
} // namespace

TEST_F(EditorScalingTest, DisplaySettingsStoreTheScaleTheUserChoseNeverTheDisplaysCap)
{
    if (! onTheTestDisplay())
        GTEST_SKIP() << "needs the 1920 by 1080 virtual display of the test run";

    // Scale items: id 1..5 stand for 100 % .. 200 %. Host scale 1.5 caps this display at 175 %, host scale 1 at 200 %.
    enum class Ending { ok, cancel };
    struct Case
    {
        const char* description;
        double preferred;
        float hostScale;
        std::vector<int> scaleItemsPicked; // empty: only a hue is changed
        Ending ending;
        double expectedStored;
        float expectedApplied, expectedPreferred, expectedAppliedAtHostScale1;
    };
    // Example: a preference of 2.0 at host scale 1.5 is applied as 1.75. OK after a hue change
    // alone stores 2.0 again, and 200 % returns at host scale 1. Picking 150 % stores 1.5, and
    // Cancel keeps 2.0.
    const Case cases[] = {
        { "capped, hue only, OK", 2.0, 1.5f, {}, Ending::ok, 2.0, 1.75f, 2.0f, 2.0f },
        { "capped, 150 % picked, OK", 2.0, 1.5f, { 3 }, Ending::ok, 1.5, 1.5f, 1.5f, 1.5f },
        { "capped, 125 % picked, Cancel", 2.0, 1.5f, { 2 }, Ending::cancel, 2.0, 1.75f, 2.0f, 2.0f },
        { "capped, 125 % then 175 % picked, OK", 2.0, 1.5f, { 2, 4 }, Ending::ok, 1.75, 1.75f, 1.75f, 1.75f },
        { "not capped, hue only, OK", 1.25, 1.0f, {}, Ending::ok, 1.25, 1.25f, 1.25f, 1.25f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        Service::EditorPreferencesStore::storeUiScale(c.preferred);
        auto& ed = openEditor();
        showOnDesktop(ed);
        ed.setScaleFactor(c.hostScale);
        pumpMessagesFor(std::chrono::milliseconds(200));

        ed.getDisplaySettings().show();
        auto* panel = ed.getDisplaySettings().getPanel();
        ASSERT_NE(panel, nullptr);
        auto child = [panel](const juce::String& name) {
            for (auto* candidate : panel->getChildren())
                if (candidate->getName() == name)
                    return candidate;
            return (juce::Component*) nullptr;
        };
        auto* hue = dynamic_cast<juce::Slider*>(child("primaryHueSlider"));
        auto* scaleCombo = dynamic_cast<juce::ComboBox*>(child("scaleCombo"));
        auto* ending = dynamic_cast<juce::Button*>(child(c.ending == Ending::ok ? "okBtn" : "cancelBtn"));
        ASSERT_TRUE(hue != nullptr && scaleCombo != nullptr && ending != nullptr);

        // The hue is changed in every case, so each one has an edit to confirm or cancel.
        hue->setValue(0.4, juce::sendNotificationSync);
        for (const int item : c.scaleItemsPicked)
            scaleCombo->setSelectedId(item, juce::sendNotificationSync);
        // After the click, pending messages and a short pump let the panel close and the window
        // refit before the checks.
        ending->triggerClick();
        runPendingMessages();
        pumpMessagesFor(std::chrono::milliseconds(200));

        EXPECT_EQ(stored().uiScale, c.expectedStored);
        EXPECT_EQ(ed.getWindowFit().getAppliedUiScale(), c.expectedApplied);
        EXPECT_EQ(ed.getWindowFit().getPreferredUiScale(), c.expectedPreferred);
        // The preference kept for the session decides the scale once the display holds more.
        ed.setScaleFactor(1.0f);
        pumpMessagesFor(std::chrono::milliseconds(200));
        EXPECT_EQ(ed.getWindowFit().getAppliedUiScale(), c.expectedAppliedAtHostScale1);

        closeEditor();
        // Each case removes the window and deletes both settings files, and theme defaults are
        // restored, so the next case starts clean.
        hostWindow.removeFromDesktop();
        Service::PluginPreferences::createPropertiesFile()->getFile().deleteFile();
        Service::PluginPreferences::createThemeSettingsFile()->getFile().deleteFile();
        ThemeOverrides::instance().restoreDefaults();
    }
}
