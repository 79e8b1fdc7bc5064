// The logo menu and the dialogs it leads to, driven through the editor: display settings (preview, Cancel, OK and
// what they store), the artist name dialog in both modes and its place in the save flow.
#include "EditorFixture.h"

#include "OndrelVersion.h"

#include "design/ThemeOverrides.h"
#include "presets/ArtistSettingsStore.h"
#include "presets/EditorPreferencesStore.h"
#include "presets/PluginPreferences.h"
#include "presets/PresetSerializationService.h"
#include "presets/ValueTreeReader.h"
#include "support/LocalHttpServer.h"
#include "support/LocalUpdateServerAddress.h"
#include "support/ReviewImages.h"
#include "widgets/WidgetTestSupport.h"


namespace
{
using Values = ui_core::DisplaySettingsPanel::Values;

// Counts each request for a save file and answers at once, inside chooseFile, with `answer`. When
// `answer` is the default-constructed File, onChosen is never called and the save gets no file.
struct AnsweringChooser : SaveFileChooser
{
    // The path handed to the save flow. Leaving it at juce::File() means no answer is given.
    juce::File answer;
    // Counted even when no answer is given, so a test can tell whether the save flow reached the
    // file dialog at all.
    int calls = 0;
    void chooseFile(const juce::String&, const juce::File&, const juce::String&,
                    std::function<void(const juce::File&)> onChosen) override
    {
        ++calls;
        if (answer != juce::File())
            onChosen(answer);
    }
};

class EditorDialogsTest : public EditorFixture
{
protected:
    // Settings are deleted after the fixture is ready, so the editor each test opens finds no
    // stored preferences, theme or artist settings.
    void SetUp() override
    {
        EditorFixture::SetUp();
        forgetSettings();
    }

    // The base teardown closes the editor first. Deleting the files afterwards also removes
    // anything written while it closed. ThemeOverrides is reached through instance() and outlives
    // the test, so a live preview would otherwise carry into the next test.
    void TearDown() override
    {
        EditorFixture::TearDown();
        forgetSettings();
        ThemeOverrides::instance().restoreDefaults();
    }

    // Removes the stored preferences, theme and artist files. The results are ignored, so a file
    // that is not there is no error.
    static void forgetSettings()
    {
        Service::PluginPreferences::createPropertiesFile()->getFile().deleteFile();
        Service::PluginPreferences::createThemeSettingsFile()->getFile().deleteFile();
        Service::PluginPreferences::createArtistSettingsFile()->getFile().deleteFile();
    }

    // Points the editor's pointer query at `mouse` and its browser hook at `opened`. Hover tests
    // then move the pointer by assigning `mouse`, and no browser starts. Both lambdas capture
    // this, which holds because teardown closes the editor before the fixture goes.
    PluginProcessorEditor& openEditorWithMouse()
    {
        auto& ed = openEditor();
        ed.mouseScreenPosition = [this] { return mouse; };
        ed.openInBrowser = [this](const juce::URL& address) { opened.add(address.toString(false)); };
        return ed;
    }

    // `mouse` is set before mouseEnter because the editor's later timer ticks read the pointer
    // through mouseScreenPosition, not from the event.
    void hoverLogo(PluginProcessorEditor& ed)
    {
        mouse = ed.getControlStrip().getLogoButton().getScreenBounds().getCentre().toFloat();
        ed.mouseEnter(widget_test::mouseAt(ed.getControlStrip().getLogoButton(), { 30.0f, 30.0f }, {}, 0));
    }

    // Looks in the direct children first, then searches deeper through findNamed. It matches on
    // name or component ID, and only a child of type T counts. Throwing makes a misspelt control
    // fail the test with its name instead of dereferencing nothing.
    template <typename T>
    static T& named(juce::Component& parent, const juce::String& name)
    {
        for (auto* c : parent.getChildren())
            if (c->getName() == name || c->getComponentID() == name)
                if (auto* typed = dynamic_cast<T*>(c))
                    return *typed;
        for (auto* c : parent.getChildren())
            if (c->getNumChildComponents() > 0)
                if (auto* found = findNamed<T>(*c, name))
                    return *found;
        throw std::runtime_error(("no child " + name).toStdString());
    }

    // Depth-first search: each child is checked before its own subtree. Returns nullptr when
    // nothing matches.
    template <typename T>
    static T* findNamed(juce::Component& parent, const juce::String& name)
    {
        for (auto* c : parent.getChildren())
        {
            if (c->getName() == name || c->getComponentID() == name)
                if (auto* typed = dynamic_cast<T*>(c))
                    return typed;
            if (auto* inner = findNamed<T>(*c, name))
                return inner;
        }
        return nullptr;
    }

    // Takes ownership of the properties file, so the file object is destroyed on return. Only the
    // string key/value pairs it read survive.
    static juce::StringPairArray fileContents(std::unique_ptr<juce::PropertiesFile> file)
    {
        return file->getAllProperties();
    }

    // A snapshot at scale 1.0 that includes child components such as open panels and overlays, so
    // pixel counts compare directly.
    static juce::Image look(PluginProcessorEditor& ed) { return ed.createComponentSnapshot(ed.getLocalBounds(), true, 1.0f); }

    // Walks the width and height of `a`. Callers compare snapshots of the same editor at one size.
    static int differingPixels(const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
        return count;
    }

    // Starts far outside every component, so until a test moves it the editor sees the pointer
    // over nothing.
    juce::Point<float> mouse { -1000.0f, -1000.0f };
    // Each URL the editor asked to open, stored without its parameters (toString(false)).
    juce::StringArray opened;
};

TEST_F(EditorDialogsTest, LogoMenuOpensOnHoverStaysOverItselfAndClosesOnTheTickAfterTheMouseLeaves)
{
    auto& ed = openEditorWithMouse();
    ASSERT_EQ(ed.getLogoMenu(), nullptr);
    hoverLogo(ed);
    auto* menu = ed.getLogoMenu();
    ASSERT_NE(menu, nullptr);
    // The menu is 170 wide, the width of each item row. Its 112-pixel height equals four 28-pixel
    // rows.
    EXPECT_EQ(menu->getBounds(), juce::Rectangle<int>(0, ed.getHeight() - 68 - 112, 170, 112)) << "right above the logo";
    EXPECT_TRUE(menu->isAlwaysOnTop());
    test_support::saveReviewPng(look(ed), "editor-dialogs", "logo-menu");

    struct Step
    {
        const char* where;
        std::function<juce::Point<float>()> position;
        bool open;
    };
    // Each step moves the pointer and then calls timerCallback once directly. The open-or-close
    // decision is therefore made exactly once per position, with no real timer involved.
    const Step steps[] = {
        { "on the logo", [&] { return ed.getControlStrip().getLogoButton().getScreenBounds().getCentre().toFloat(); }, true },
        { "on the menu", [&] { return menu->getScreenBounds().getCentre().toFloat(); }, true },
        { "on the menu's last item", [&] { return menu->getScreenBounds().getBottomLeft().toFloat() + juce::Point<float>(5, -3); }, true },
        { "over the plot", [&] { return ed.getVisualizer().getScreenBounds().getCentre().toFloat(); }, false },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.where);
        mouse = step.position();
        ed.timerCallback();
        EXPECT_EQ(ed.getLogoMenu() != nullptr, step.open);
    }
}

TEST_F(EditorDialogsTest, AMenuItemClosesTheMenuFirstAndTheMenuIsDeletedOnlyAfterItsClick)
{
    auto& ed = openEditorWithMouse();
    struct Case
    {
        LogoMenu::Item item;
        const char* name;
        const char* text;
        std::function<bool()> actionTaken;
    };
    const Case cases[] = {
        { LogoMenu::artistName, "logoMenuArtist", "Set Artist Name...", [&] { return ed.getSaveFlow().getArtistOverlay() != nullptr; } },
        { LogoMenu::displaySettings, "logoMenuTheme", "Display Settings...", [&] { return ed.getDisplaySettings().getPanel() != nullptr; } },
        { LogoMenu::onlineManual, "logoMenuManual", "Online Manual",
          [&] { return opened == juce::StringArray { "https://www.korvath-instruments.com/plugins/ondrel-durud/manual/" }; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        hoverLogo(ed);
        // A SafePointer turns null when the menu is deleted. This lets the test tell "removed from
        // the editor" apart from "destroyed".
        juce::Component::SafePointer<LogoMenu> menu(ed.getLogoMenu());
        ASSERT_NE(menu, nullptr);
        auto& item = menu->getItem(c.item);
        EXPECT_EQ(item.getName(), c.name);
        EXPECT_EQ(item.getText(), c.text);
        // Rows are stacked by enum value: an item whose value is 2 occupies y 56 to 84.
        EXPECT_EQ(item.getBounds(), juce::Rectangle<int>(0, 28 * (int) c.item, 170, 28));

        // The menu must leave the editor during the click but be destroyed only by a later
        // message. That way the item button running this handler is never deleted underneath it.
        item.onClick(); // as the button calls it
        EXPECT_EQ(ed.getLogoMenu(), nullptr) << "out of the editor at once";
        EXPECT_NE(menu, nullptr) << "still alive while its click is handled";
        EXPECT_EQ(menu->getParentComponent(), nullptr);
        EXPECT_TRUE(c.actionTaken());
        runPendingMessages();
        EXPECT_EQ(menu, nullptr) << "deleted by a later message";

        // Both dialogs are dismissed whichever case opened one, because an open settings panel
        // keeps the logo menu from opening on the next hover.
        ed.getSaveFlow().dismissArtistQuestion();
        ed.getDisplaySettings().dismiss();
        runPendingMessages();
    }
    EXPECT_EQ(ed.getSaveFlow().getArtistOverlay(), nullptr);
}

TEST_F(EditorDialogsTest, AnOpenMenuAndAnOpenQuestionGoWithTheEditor)
{
    // Nothing of the editor may be left for a later message: the host may unload the plug-in before it runs.
    Service::ArtistSettingsStore::storeArtistName("Test Artist");
    // Audio is fed and the plot frozen after the refit, so the save button has a fit to write. The
    // stored artist name means the save skips the artist question and goes straight to the
    // chooser.
    setPlain(ParameterIds::captureLength, 0);
    feed(20000);
    auto& ed = openEditorWithMouse();
    click(ed.getControlStrip().getFreezeButton());
    ASSERT_TRUE(waitForRefit());
    const auto existing = processor->presetManager->getUserFolder().getChildFile("kept.tfunc");
    ASSERT_TRUE(existing.replaceWithText("kept"));
    auto chooser = std::make_unique<AnsweringChooser>();
    // The answer has no extension. The replace question below can only appear if the save flow
    // resolved it to the existing kept.tfunc.
    chooser->answer = existing.withFileExtension({});
    ed.getSaveFlow().setChooser(std::move(chooser));
    click(ed.getControlStrip().getSaveButton());
    hoverLogo(ed);

    juce::Component::SafePointer<juce::Component> menu(ed.getLogoMenu()), question(ed.getSaveFlow().getReplaceOverlay());
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(question, nullptr);
    closeEditor();
    EXPECT_EQ(menu, nullptr) << "the logo menu outlived the editor";
    EXPECT_EQ(question, nullptr) << "the replace question outlived the editor";
    // The replace question was never answered, so closing the editor must not have overwritten the
    // file.
    EXPECT_EQ(existing.loadFileAsString(), "kept");
    existing.deleteFile();
}

TEST_F(EditorDialogsTest, HoveringTheLogoWhileTheSettingsAreOpenOpensNoMenu)
{
    auto& ed = openEditorWithMouse();
    ed.getDisplaySettings().show();
    hoverLogo(ed);
    EXPECT_EQ(ed.getLogoMenu(), nullptr);
}

TEST_F(EditorDialogsTest, CancelAfterMovingEverySliderRestoresTheLookExactlyAndWritesNothing)
{
    auto& ed = openEditorWithMouse();
    ed.setSize(700, 550);
    // The sidechain card shows from the first tick, so it appears in both pictures.
    ed.timerCallback(); // the sidechain card shows from the first tick: in both pictures
    const auto before = look(ed);
    // Recorded so the test can check that Cancel publishes a new theme generation as well as
    // restoring the pixels.
    const auto themeBefore = ThemeOverrides::instance().currentGeneration();

    ed.getDisplaySettings().show();
    auto* panel = ed.getDisplaySettings().getPanel();
    ASSERT_NE(panel, nullptr);
    test_support::saveReviewPng(look(ed), "editor-dialogs", "display-settings");
    // The panel covers the whole 700 × 550 editor, while its card is 360 × 412. Presses on the
    // panel outside the card are what cancel in the next test.
    EXPECT_EQ(panel->getBounds(), ed.getLocalBounds());
    EXPECT_EQ(panel->getCardBounds().getWidth(), 360);
    EXPECT_EQ(panel->getCardBounds().getHeight(), 412);

    // Every slider is set synchronously and both toggles are flipped, so every theme value differs
    // from what was shown before.
    for (const auto* name : { "primaryHueSlider", "secondaryHueSlider", "primarySaturationSlider",
                              "secondarySaturationSlider", "glowAmountSlider" })
        named<juce::Slider>(*panel, name).setValue(0.9, juce::sendNotificationSync);
    named<juce::ToggleButton>(*panel, "inputLevelToggle").triggerClick();
    named<juce::ToggleButton>(*panel, "glowToggle").triggerClick();
    runPendingMessages();
    EXPECT_NEAR(ThemeOverrides::instance().primaryHue, 0.9f, 1e-6f) << "previewed live";
    EXPECT_FALSE(ThemeOverrides::instance().glowEnabled);
    const auto preview = look(ed);
    test_support::saveReviewPng(preview, "editor-dialogs", "display-settings-moved");
    // More than 1000 changed pixels shows the theme is applied while the panel is open, not only
    // on OK.
    EXPECT_GT(differingPixels(before, preview), 1000) << "the preview changes what the editor shows";

    named<juce::Button>(*panel, "cancelBtn").triggerClick();
    runPendingMessages();
    EXPECT_EQ(ed.getDisplaySettings().getPanel(), nullptr);
    // The restore counts as a theme change of its own, so the generation moves past the one
    // recorded before the panel opened.
    EXPECT_GT(ThemeOverrides::instance().currentGeneration(), themeBefore);
    const auto after = look(ed);
    test_support::saveReviewPng(before, "editor-dialogs", "cancel-before");
    test_support::saveReviewPng(after, "editor-dialogs", "cancel-after");
    // Zero differing pixels: each previewed value is put back exactly.
    EXPECT_EQ(differingPixels(before, after), 0);
    // SetUp deleted both files, so their absence proves Cancel wrote nothing.
    EXPECT_FALSE(Service::PluginPreferences::createThemeSettingsFile()->getFile().exists());
    EXPECT_FALSE(Service::PluginPreferences::createPropertiesFile()->getFile().exists());
}

TEST_F(EditorDialogsTest, APressOutsideTheCardCancelsToo)
{
    auto& ed = openEditorWithMouse();
    ed.getDisplaySettings().show();
    auto* panel = ed.getDisplaySettings().getPanel();
    named<juce::Slider>(*panel, "primaryHueSlider").setValue(0.5, juce::sendNotificationSync);
    // (3, 3) lies in the panel's margin, outside the card.
    panel->mouseDown(widget_test::mouseAt(*panel, { 3.0f, 3.0f }, widget_test::leftButton()));
    runPendingMessages();
    EXPECT_EQ(ed.getDisplaySettings().getPanel(), nullptr);
    // The previewed 0.5 is gone after the press outside.
    EXPECT_FLOAT_EQ(ThemeOverrides::instance().primaryHue, 0.011f);
}

TEST_F(EditorDialogsTest, OkStoresExactlyTheThemeKeysAndTheSnappedScale)
{
    // An older file that holds only the shared saturation: read as the default of both scales, never written.
    {
        auto theme = Service::PluginPreferences::createThemeSettingsFile();
        theme->setValue("saturationScale", 1.5);
        theme->saveIfNeeded();
    }
    auto& ed = openEditorWithMouse();
    // Only the shared key was written. The primary scale reads 1.5 from it, and so does the
    // secondary scale checked below.
    EXPECT_FLOAT_EQ(ThemeOverrides::instance().primarySaturationScale, 1.5f);
    ed.getDisplaySettings().show();
    auto* panel = ed.getDisplaySettings().getPanel();
    auto values = panel->getValues();
    EXPECT_FLOAT_EQ(values.secondarySaturationScale, 1.5f);
    values.primaryHue = 0.3f;
    values.contrastMode = 2;
    values.uiScale = 1.25f;
    panel->setValues(values);
    // Calling onOK with the panel's own values goes through the same path as the button without a
    // click.
    panel->onOK(panel->getValues()); // what the OK button reports
    runPendingMessages();

    EXPECT_EQ(ed.getDisplaySettings().getPanel(), nullptr);
    const auto theme = fileContents(Service::PluginPreferences::createThemeSettingsFile());
    juce::StringArray keys = theme.getAllKeys();
    // Sorting makes the comparison independent of the order the store writes keys in. The old
    // shared saturationScale key is among the nine and keeps its value.
    keys.sort(false);
    EXPECT_EQ(keys.joinIntoString(","), "contrastMode,glowEnabled,glowIntensity,inputLevelOverlayEnabled,primaryHue,"
                                        "primarySaturationScale,saturationScale,secondaryHue,secondarySaturationScale");
    EXPECT_EQ(theme["saturationScale"].getDoubleValue(), 1.5) << "left as it was";
    EXPECT_NEAR(theme["primaryHue"].getDoubleValue(), 0.3, 1e-6);
    EXPECT_EQ(theme["contrastMode"].getIntValue(), 2);
    EXPECT_EQ(theme["secondarySaturationScale"].getDoubleValue(), 1.5);
    // The UI scale is not kept in the theme file but in the editor preferences stored under the
    // product name.
    EXPECT_EQ(Service::EditorPreferencesStore::load("Ondrel Durud").uiScale, 1.25);
    EXPECT_EQ(ed.getWindowFit().getAppliedUiScale(), 1.25f) << "applied as well";
}

TEST_F(EditorDialogsTest, StoredContrastAboveHighIsUsedAsHighAndFollowSystemLooksLikeStandard)
{
    {
        auto theme = Service::PluginPreferences::createThemeSettingsFile();
        theme->setValue("contrastMode", 7);
        theme->saveIfNeeded();
    }
    auto& ed = openEditorWithMouse();
    // The stored 7 is above the highest mode and is read as 3. The combo box below shows it as
    // High.
    EXPECT_EQ(ThemeOverrides::instance().contrastMode, 3);
    ed.getDisplaySettings().show();
    EXPECT_EQ(named<juce::ComboBox>(*ed.getDisplaySettings().getPanel(), "contrastCombo").getText(), "High");
    ed.getDisplaySettings().dismiss();
    runPendingMessages();

    // Values is default-constructed, so only the contrast mode differs between the snapshots this
    // lambda takes.
    auto lookAt = [&](std::uint8_t contrast) {
        Values v;
        v.contrastMode = contrast;
        ed.getDisplaySettings().apply(v);
        return look(ed);
    };
    // Follow-system (0) and standard (1) must render identically, pixel for pixel.
    const auto followSystem = lookAt(0);
    EXPECT_EQ(differingPixels(followSystem, lookAt(1)), 0);
    const auto high = lookAt(3);
    EXPECT_GT(differingPixels(followSystem, high), 100) << "high contrast does change the look";

    // Only a review picture of custom hues under high contrast is saved here; nothing is asserted.
    ed.getDisplaySettings().show();
    auto v = ed.getDisplaySettings().getPanel()->getValues();
    v.primaryHue = 0.55f;
    v.secondaryHue = 0.8f;
    ed.getDisplaySettings().getPanel()->setValues(v);
    ed.getDisplaySettings().apply(v);
    test_support::saveReviewPng(look(ed), "editor-dialogs", "display-settings-hues-high-contrast");
}


// Drives the save flow through the artist name dialog in its Save mode and its Menu mode. Each
// test starts from a frozen fit with a chooser that answers with named.tfunc.
class ArtistNameFlowTest : public EditorDialogsTest
{
protected:
    // Not owning. The save flow owns the chooser after setChooser, so this stays valid only while
    // the editor is open.
    AnsweringChooser* chooser = nullptr;

    PluginProcessorEditor& freezeOnAFit()
    {
        setPlain(ParameterIds::captureLength, 0);
        feed(20000);
        auto& ed = openEditorWithMouse();
        auto owned = std::make_unique<AnsweringChooser>();
        chooser = owned.get();
        // The chooser is installed before the freeze so that every save button press in the test
        // reaches it.
        chooser->answer = processor->presetManager->getUserFolder().getChildFile("named.tfunc");
        // The file is deleted so the first save writes a new file rather than meeting the replace
        // question.
        chooser->answer.deleteFile();
        ed.getSaveFlow().setChooser(std::move(owned));
        click(ed.getControlStrip().getFreezeButton());
        EXPECT_TRUE(waitForRefit());
        return ed;
    }

    // Dereferences the overlay without checking it, so callers first make sure the artist question
    // is open.
    static ArtistNameDialog& dialogOf(PluginProcessorEditor& ed) { return ed.getSaveFlow().getArtistOverlay()->getDialog(); }

    // Parses the saved preset and returns the artist property under its metadata child. A missing
    // child or property gives an empty string.
    static juce::String savedArtist(const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        const auto tree = Service::readValueTreeSafely(bytes.getData(), bytes.getSize());
        return tree.getChildWithName("metadata").getProperty("artist").toString();
    }
};

TEST_F(ArtistNameFlowTest, SaveModeAsksOnceAndEveryWayOutGoesOnToTheSave)
{
    struct Case
    {
        const char* way;
        std::function<void(ArtistNameDialog&)> leave;
        const char* storedName;
        bool doNotAskAgain;
    };
    // Every way out of the Save-mode dialog, with the name and don't-ask flag each one must leave
    // stored. Only Return with text stores a name. Escape drops the typed text, and Save with an
    // empty field stores nothing.
    const Case cases[] = {
        { "Escape in the name field", [](ArtistNameDialog& d) {
              d.getNameEditor().setText("Typed but dropped", false);
              d.getNameEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
          }, "", false },
        { "Skip", [](ArtistNameDialog& d) { d.getSkipButton().triggerClick(); }, "", false },
        { "Return stores the name", [](ArtistNameDialog& d) {
              d.getNameEditor().setText("Ada Kovac", false);
              d.getNameEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
          }, "Ada Kovac", false },
        { "Save with an empty name stores nothing", [](ArtistNameDialog& d) { d.getSaveButton().triggerClick(); }, "", false },
        { "Don't Ask Again", [](ArtistNameDialog& d) { d.getDontAskAgainButton().triggerClick(); }, "", true },
    };
    auto& ed = freezeOnAFit();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.way);
        // Settings, the call count and the previous file are reset, so each case starts with no
        // name stored, asking allowed and no replace question.
        forgetSettings();
        chooser->calls = 0;
        chooser->answer.deleteFile();

        click(ed.getControlStrip().getSaveButton());
        ASSERT_NE(ed.getSaveFlow().getArtistOverlay(), nullptr) << "no name stored and asking allowed";
        EXPECT_EQ(dialogOf(ed).getMode(), ArtistNameDialog::Mode::Save);
        EXPECT_EQ(ed.getSaveFlow().getArtistOverlay()->getBounds(), ed.getLocalBounds());
        // The file dialog is held back until the artist question is answered.
        EXPECT_EQ(chooser->calls, 0) << "the file dialog waits for the answer";

        c.leave(dialogOf(ed));
        runPendingMessages();
        EXPECT_EQ(ed.getSaveFlow().getArtistOverlay(), nullptr);
        EXPECT_EQ(chooser->calls, 1) << "then the save goes on";
        const auto stored = Service::ArtistSettingsStore::load();
        EXPECT_EQ(stored.artistName, c.storedName);
        EXPECT_EQ(stored.doNotAskAgain, c.doNotAskAgain);
        // The file must exist because the chooser answered. Its artist metadata shows that the
        // name was stored before the preset was written.
        ASSERT_TRUE(chooser->answer.existsAsFile());
        EXPECT_EQ(savedArtist(chooser->answer), c.storedName) << "the file carries the name stored before it was written";

        // Asked again next time unless a name or "Don't Ask Again" was stored.
        click(ed.getControlStrip().getSaveButton());
        // The question returns only when no name was stored and Don't Ask Again was not pressed.
        // For example, Skip stores "" and false, so it asks again, while Return stores a name, so
        // it does not.
        EXPECT_EQ(ed.getSaveFlow().getArtistOverlay() != nullptr, juce::String(c.storedName).isEmpty() && ! c.doNotAskAgain);
        // Closes any question the second click opened, so the next case starts from a bare editor.
        ed.getSaveFlow().dismissArtistQuestion();
        runPendingMessages();
    }
}

TEST_F(ArtistNameFlowTest, MenuModeShowsTheStoredNameAndAPressOutsideClosesWithoutSaving)
{
    Service::ArtistSettingsStore::storeArtistName("Stored Name");
    auto& ed = freezeOnAFit();
    // Opened directly, as the logo menu's artist item does, which puts the dialog in Menu mode.
    ed.getSaveFlow().askArtistName();
    auto& dialog = dialogOf(ed);
    EXPECT_EQ(dialog.getMode(), ArtistNameDialog::Mode::Menu);
    EXPECT_EQ(dialog.getArtistName(), "Stored Name");
    // Menu mode offers Cancel in place of Skip, since there is no save to go on to.
    EXPECT_TRUE(dialog.getCancelButton().isVisible());
    EXPECT_FALSE(dialog.getSkipButton().isVisible());

    dialog.setArtistName("Changed But Not Saved");
    auto* overlay = ed.getSaveFlow().getArtistOverlay();
    // (2, 2) is a press on the overlay outside the dialog. It closes the dialog and drops the
    // edited name.
    overlay->mouseDown(widget_test::mouseAt(*overlay, { 2.0f, 2.0f }, widget_test::leftButton()));
    runPendingMessages();
    EXPECT_EQ(ed.getSaveFlow().getArtistOverlay(), nullptr);
    EXPECT_EQ(Service::ArtistSettingsStore::loadArtistName(), "Stored Name");
    EXPECT_EQ(chooser->calls, 0) << "menu mode never saves";

    // With a name stored the save asks nothing.
    click(ed.getControlStrip().getSaveButton());
    // A stored name lets the save go straight to the file dialog, and the preset carries that
    // name.
    EXPECT_EQ(ed.getSaveFlow().getArtistOverlay(), nullptr);
    EXPECT_EQ(chooser->calls, 1);
    EXPECT_EQ(savedArtist(chooser->answer), "Stored Name");
}

// Points the update check at a local HTTP server on a port chosen per test.
class EditorUpdateCheckTest : public EditorDialogsTest
{
protected:
    void TearDown() override
    {
        EditorDialogsTest::TearDown();
        // Runs after the base teardown has closed the editor. It resets the port to one nothing
        // listens on, so later tests cannot reach this test's server.
        test_support::setUpdateServerPort(test_support::kUnusedUpdateServerPort);
    }

    // Dereferences the overlay without checking it, so callers first make sure the update dialog
    // is open.
    static UpdateCheckDialog& dialogOf(PluginProcessorEditor& ed) { return ed.getUpdateCheck().getOverlay()->getDialog(); }
};

TEST_F(EditorUpdateCheckTest, TheMenuItemChecksAndTheDialogShowsTheAnswer)
{
    // The reply offers version 9.0 with two listed changes, which the dialog must show as the
    // available update.
    test_support::LocalHttpServer server(test_support::LocalHttpServer::reply(R"({"version": "9.0", "changes": ["Faster plot", "LV2 build"]})"));
    test_support::setUpdateServerPort(server.port());
    auto& ed = openEditorWithMouse();
    hoverLogo(ed);
    ed.getLogoMenu()->getItem(LogoMenu::updateCheck).onClick();
    ASSERT_NE(ed.getUpdateCheck().getOverlay(), nullptr);
    EXPECT_EQ(ed.getUpdateCheck().getOverlay()->getBounds(), ed.getLocalBounds());
    EXPECT_EQ(dialogOf(ed).getTitle(), "Update Check");
    // The dialog opens at once with this message, before any reply has arrived.
    EXPECT_EQ(dialogOf(ed).getMessage(), "Checking for updates...");
    test_support::saveReviewPng(look(ed), "editor-dialogs", "update-checking");

    // The title changes only once the reply has been delivered on the message thread, so the loop
    // pumps messages until then.
    ASSERT_TRUE(pumpMessagesUntil([&] { return dialogOf(ed).getTitle() != "Update Check"; }));
    EXPECT_EQ(dialogOf(ed).getTitle(), "Update Available");
    EXPECT_EQ(dialogOf(ed).getMessage(), "A new version is available: v9.0\nYou have: v" + juce::String(ondrel::kProductVersion));
    EXPECT_EQ(dialogOf(ed).getChanges(), juce::StringArray({ "Faster plot", "LV2 build" }));
    test_support::saveReviewPng(look(ed), "editor-dialogs", "update-available");

    // Close from the dialog's own button: out at once, deleted later.
    juce::Component::SafePointer<UpdateCheckOverlay> overlay(ed.getUpdateCheck().getOverlay());
    // Same pattern as the logo menu: out of the editor at once, deleted by a later message.
    dialogOf(ed).onClose();
    EXPECT_EQ(ed.getUpdateCheck().getOverlay(), nullptr);
    EXPECT_NE(overlay, nullptr);
    runPendingMessages();
    EXPECT_EQ(overlay, nullptr);
}

TEST_F(EditorUpdateCheckTest, AReplyAfterTheDialogWasClosedIsIgnored)
{
    // The server reports the running version, which is a reply that would normally still open the
    // dialog.
    test_support::LocalHttpServer server(test_support::LocalHttpServer::reply(std::string(R"({"version": ")") + ondrel::kProductVersion + "\"}"));
    test_support::setUpdateServerPort(server.port());
    auto& ed = openEditorWithMouse();
    ed.getUpdateCheck().start();
    ed.getUpdateCheck().dismiss(); // before any message could deliver the answer
    // Waits for the request to finish, then drains messages so any delivery of the late answer
    // would already have happened.
    ASSERT_TRUE(pumpMessagesUntil([&] { return ! ed.getUpdateCheck().isRunning(); }));
    runPendingMessages();
    EXPECT_EQ(ed.getUpdateCheck().getOverlay(), nullptr) << "the late answer opened nothing";
    // Exactly one request reached the server.
    EXPECT_EQ(server.connectionsAccepted(), 1);
}

TEST_F(EditorUpdateCheckTest, ClosingTheEditorDuringASilentServerReturnsAtOnce)
{
    // This server accepts the connection but never replies, so the request stays outstanding until
    // the editor closes.
    test_support::LocalHttpServer server(test_support::LocalHttpServer::neverAnswer());
    test_support::setUpdateServerPort(server.port());
    auto& ed = openEditorWithMouse();
    ed.getUpdateCheck().start();
    ASSERT_TRUE(pumpMessagesUntil([&] { return server.connectionsAccepted() == 1; }));
    auto* first = ed.getUpdateCheck().getOverlay();
    // The second start comes while the first request is outstanding.
    ed.getUpdateCheck().start();
    EXPECT_EQ(ed.getUpdateCheck().getOverlay(), first) << "a second request while the first is out starts nothing";
    EXPECT_EQ(dialogOf(ed).getMessage(), "Checking for updates...");

    // Closing must not wait for the silent server. 500 ms is the allowance for tearing the editor
    // down.
    const auto start = std::chrono::steady_clock::now();
    closeEditor();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(500));
    // Nothing is delivered to the editor that is gone.
    runPendingMessages(); // nothing is delivered to the editor that is gone
    // Still one connection, which confirms the second start never opened a request of its own.
    EXPECT_EQ(server.connectionsAccepted(), 1);
}
} // namespace
