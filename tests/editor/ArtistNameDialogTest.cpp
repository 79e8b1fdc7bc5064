// The artist name dialog and its overlay: every way out, the buttons of each mode, layout, focus and painting.
#include "editor/ArtistNameDialog.h"

#include "design/DesignTokens.h"
#include "support/DesktopWindows.h"
#include "support/ReviewImages.h"
#include "widgets/WidgetTestSupport.h"

#include <vector>

namespace
{
using Mode = ArtistNameDialog::Mode;
using namespace widget_test;

// An overlay over a 700 x 550 host area whose dialog logs each callback as "save:<text>", "cancel" or "dontAskAgain".
struct LoggedOverlay
{
    // Builds the overlay at the host size the tests assume, so the default 380 x 175 dialog sits
    // centred at (160, 187); the press positions below are worked out from that point.
    explicit LoggedOverlay(Mode mode)
    {
        overlay.setBounds(0, 0, 700, 550);
        // JUCE's getComponentAt finds nothing in an invisible component, so without this pressAt
        // would get nullptr and fail its assertion.
        overlay.setVisible(true); // as its owner shows it
        auto& dialog = overlay.getDialog();
        dialog.setMode(mode);
        // Each callback appends one entry, so a case can check both which callback ran and that it
        // ran exactly once. The lambdas hold this, so the fixture must outlive any call the dialog
        // makes.
        dialog.onSave = [this](const juce::String& name) { log.push_back("save:" + name); };
        dialog.onCancel = [this] { log.push_back("cancel"); };
        dialog.onDontAskAgain = [this] { log.push_back("dontAskAgain"); };
    }

    // A press where the user points, delivered to whatever the overlay's hit test finds there.
    void pressAt(juce::Point<int> where)
    {
        // Hit-tests in overlay coordinates, so a point on the card resolves to the dialog or one
        // of its controls, and a point beside it resolves to the overlay itself.
        auto* target = overlay.getComponentAt(where);
        ASSERT_NE(target, nullptr);
        // The point is converted into the target's own coordinates and mouseDown is called
        // directly, so no window or mouse source is needed.
        target->mouseDown(mouseAt(*target, target->getLocalPoint(&overlay, where).toFloat(), leftButton()));
    }

    // Sends each character as its own key press carrying that character as text. "Nova" becomes
    // four presses on the name field, with no window or focus involved.
    void type(const juce::String& text)
    {
        for (auto c : text)
            overlay.getDialog().getNameEditor().keyPressed(juce::KeyPress((int) c, 0, c));
    }

    ArtistNameDialogOverlay overlay;
    std::vector<juce::String> log;
};

enum class Way
{
    SaveClick,
    ReturnKey,
    CancelClick,
    SkipClick,
    EscapeKey,
    PressOutside,
    PressOnCard,
    DontAskAgainClick
};

TEST(ArtistNameDialog, EveryWayOutCallsItsOneCallback)
{
    struct Case
    {
        const char* name;
        Mode mode;
        Way way;
        const char* expected; // empty: no callback at all
    };
    // Each mode lists only the buttons it shows, as the visibility test below has it: Skip and
    // Don't Ask Again only in Save mode, Cancel only in Menu mode.
    const Case cases[] = {
        { "save mode, Save", Mode::Save, Way::SaveClick, "save:Nova" },
        { "save mode, Return", Mode::Save, Way::ReturnKey, "save:Nova" },
        { "save mode, Skip", Mode::Save, Way::SkipClick, "cancel" },
        { "save mode, Escape", Mode::Save, Way::EscapeKey, "cancel" },
        { "save mode, press outside", Mode::Save, Way::PressOutside, "cancel" },
        { "save mode, press on the card", Mode::Save, Way::PressOnCard, "" },
        { "save mode, Don't Ask Again", Mode::Save, Way::DontAskAgainClick, "dontAskAgain" },
        { "menu mode, Save", Mode::Menu, Way::SaveClick, "save:Nova" },
        { "menu mode, Return", Mode::Menu, Way::ReturnKey, "save:Nova" },
        { "menu mode, Cancel", Mode::Menu, Way::CancelClick, "cancel" },
        { "menu mode, Escape", Mode::Menu, Way::EscapeKey, "cancel" },
        { "menu mode, press outside", Mode::Menu, Way::PressOutside, "cancel" },
        { "menu mode, press on the card", Mode::Menu, Way::PressOnCard, "" },
    };
    for (const auto& c : cases)
    {
        // A fresh fixture for each case, so one case's log and typed text never reach the next.
        LoggedOverlay fixture(c.mode);
        auto& dialog = fixture.overlay.getDialog();
        // Typed before every exit. This lets Save and Return be checked to pass the field's text,
        // and the other exits to ignore it.
        fixture.type("Nova");
        const auto card = dialog.getBounds();
        switch (c.way)
        {
            case Way::SaveClick: dialog.getSaveButton().triggerClick(); break;
            case Way::CancelClick: dialog.getCancelButton().triggerClick(); break;
            case Way::SkipClick: dialog.getSkipButton().triggerClick(); break;
            case Way::DontAskAgainClick: dialog.getDontAskAgainButton().triggerClick(); break;
            case Way::ReturnKey: dialog.getNameEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); break;
            case Way::EscapeKey: dialog.getNameEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); break;
            // With the card at (160, 187, 380, 175) its bottom-right is (540, 362), so the press
            // lands at (560, 382), on the overlay beside the card.
            case Way::PressOutside: fixture.pressAt(card.getBottomRight() + juce::Point<int>(20, 20)); break;
            // 12 px in and 60 px down is on the card but clear of its controls, where the hit-test
            // test below expects the dialog itself. Such a press must produce no callback.
            case Way::PressOnCard: fixture.pressAt(card.getTopLeft() + juce::Point<int>(12, 60)); break;
        }
        // Runs whatever the exits posted to the message queue, so a callback delivered
        // asynchronously is logged before the check.
        runPendingMessages();
        // An empty expected string stands for an empty log: no callback at all.
        const std::vector<juce::String> expected = juce::String(c.expected).isEmpty()
                                                       ? std::vector<juce::String> {}
                                                       : std::vector<juce::String> { c.expected };
        EXPECT_EQ(fixture.log, expected) << c.name;
    }
}

TEST(ArtistNameDialog, AStoredNameIsShownWithoutNotificationAndSavedAsIs)
{
    LoggedOverlay fixture(Mode::Menu);
    auto& dialog = fixture.overlay.getDialog();
    int textChanges = 0;
    // Counts text-change notifications from here on; setArtistName must not add any.
    dialog.getNameEditor().onTextChange = [&textChanges] { ++textChanges; };
    dialog.setArtistName("Ada Kovac");
    runPendingMessages(); // the field reports changes asynchronously
    EXPECT_EQ(textChanges, 0);
    EXPECT_EQ(dialog.getArtistName(), "Ada Kovac");

    // Leaves only the entry the Save click adds to be checked.
    fixture.log.clear();
    dialog.getSaveButton().triggerClick();
    runPendingMessages();
    EXPECT_EQ(fixture.log, std::vector<juce::String> { "save:Ada Kovac" });
}

TEST(ArtistNameDialog, EachModeShowsItsButtonsAndFieldAndButtonsAreTheKitsControls)
{
    // Resets the theme first, so the style roles compared below come from the default theme.
    ThemeOverrides::instance().restoreDefaults();
    ArtistNameDialog dialog;
    EXPECT_EQ(dialog.getBounds(), juce::Rectangle<int>(0, 0, 380, 175));

    auto& field = dialog.getNameEditor();
    EXPECT_EQ(field.getName(), "artistNameEditor");
    EXPECT_TRUE(field.getStyle() == ui_core::TextEditorRoles::ArtistNameField());
    EXPECT_FALSE(field.isMultiLine());

    struct Named
    {
        ui_core::TextButton& button;
        const char* name;
        const char* text;
    };
    // Each button is checked for its name, caption and the shared neutral dark style, whether or
    // not the current mode shows it.
    const Named buttons[] = { { dialog.getSaveButton(), "saveBtn", "Save" },
                              { dialog.getCancelButton(), "cancelBtn", "Cancel" },
                              { dialog.getDontAskAgainButton(), "dnaBtn", "Don't Ask Again" },
                              { dialog.getSkipButton(), "skipBtn", "Skip" } };
    for (const auto& b : buttons)
    {
        EXPECT_EQ(b.button.getName(), b.name);
        EXPECT_EQ(b.button.getText(), b.text);
        EXPECT_TRUE(b.button.getStyle() == ui_core::TextButtonRoles::NeutralDark()) << b.name;
    }

    struct Visibility
    {
        Mode mode;
        bool save, cancel, dontAskAgain, skip;
    };
    // The columns are save, cancel, dontAskAgain, skip; only Save is shown in both modes.
    const Visibility inSave { Mode::Save, true, false, true, true }, inMenu { Mode::Menu, true, true, false, false };
    // Back and forth: each switch hides what the other mode showed.
    for (const auto& v : { inSave, inMenu, inSave, inMenu })
    {
        dialog.setMode(v.mode);
        EXPECT_EQ(dialog.getMode(), v.mode);
        EXPECT_EQ(dialog.getSaveButton().isVisible(), v.save);
        EXPECT_EQ(dialog.getCancelButton().isVisible(), v.cancel);
        EXPECT_EQ(dialog.getDontAskAgainButton().isVisible(), v.dontAskAgain);
        EXPECT_EQ(dialog.getSkipButton().isVisible(), v.skip);
        EXPECT_TRUE(field.isVisible());
    }
}

TEST(ArtistNameDialog, ButtonsRunRightToLeftAlongTheBottomUnderTheField)
{
    // Inner area 24 px in: x 24..356, y 24..151; the row is the bottom 28 px, buttons 4 px apart, the field 8 px above.
    using R = juce::Rectangle<int>;
    ArtistNameDialog dialog;

    dialog.setMode(Mode::Save);
    // Save ends at 356, so it starts at 286. Skip starts at 286 - 4 - 70 = 212, and Don't Ask
    // Again at 212 - 4 - 140 = 68. The row top is 151 - 28 = 123, and the field top is 123 - 8 -
    // 28 = 87.
    EXPECT_EQ(dialog.getSaveButton().getBounds(), R(286, 123, 70, 28));
    EXPECT_EQ(dialog.getSkipButton().getBounds(), R(212, 123, 70, 28));
    EXPECT_EQ(dialog.getDontAskAgainButton().getBounds(), R(68, 123, 140, 28));
    EXPECT_EQ(dialog.getNameEditor().getBounds(), R(24, 87, 332, 28));

    dialog.setMode(Mode::Menu);
    EXPECT_EQ(dialog.getSaveButton().getBounds(), R(286, 123, 70, 28));
    // In Menu mode Cancel is 80 wide, so it starts at 286 - 4 - 80 = 202.
    EXPECT_EQ(dialog.getCancelButton().getBounds(), R(202, 123, 80, 28));
    EXPECT_EQ(dialog.getNameEditor().getBounds(), R(24, 87, 332, 28));

    dialog.setSize(500, 200); // the layout follows the size
    // At 500 x 200 the inner area ends at 476 and 176. Save sits at 476 - 70 = 406, 176 - 28 =
    // 148. The field starts at 148 - 8 - 28 = 112 and is 500 - 48 = 452 wide.
    EXPECT_EQ(dialog.getSaveButton().getBounds(), R(406, 148, 70, 28));
    EXPECT_EQ(dialog.getNameEditor().getBounds(), R(24, 112, 452, 28));
}

TEST(ArtistNameDialogOverlay, CentresTheDialogOrAFallbackSizeAndFollowsItsHost)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int width, height;
        R expected;
    };
    // 380 x 175 centres at ((700 - 380) / 2, (550 - 175) / 2) = (160, 187), with the half pixel
    // dropped. A zero width or height falls back to 340 x 200, centred at (180, 175).
    for (const auto& c : { Case { 380, 175, R(160, 187, 380, 175) }, Case { 0, 175, R(180, 175, 340, 200) },
                           Case { 380, 0, R(180, 175, 340, 200) }, Case { 0, 0, R(180, 175, 340, 200) } })
    {
        ArtistNameDialogOverlay overlay;
        // The dialog is sized before the overlay gets its bounds, so the centring checked here
        // happens when the overlay is laid out.
        overlay.getDialog().setSize(c.width, c.height);
        overlay.setBounds(0, 0, 700, 550);
        EXPECT_EQ(overlay.getDialog().getBounds(), c.expected) << c.width << " x " << c.height;
    }

    juce::Component host;
    host.setBounds(0, 0, 700, 550);
    ArtistNameDialogOverlay overlay;
    host.addAndMakeVisible(overlay);
    overlay.setBounds(host.getLocalBounds());
    // Only the host is resized; the overlay follows by itself. The dialog recentres at ((900 -
    // 380) / 2, (600 - 175) / 2) = (260, 212).
    host.setSize(900, 600);
    EXPECT_EQ(overlay.getBounds(), R(0, 0, 900, 600));
    EXPECT_EQ(overlay.getDialog().getBounds(), R(260, 212, 380, 175));
}

TEST(ArtistNameDialogOverlay, TakesClicksBesideTheDialogAndLetsTheDialogsOwnThrough)
{
    ArtistNameDialogOverlay overlay;
    overlay.setBounds(0, 0, 700, 550);
    overlay.setVisible(true);
    bool self = false, children = false;
    // Both flags are set: the overlay takes presses beside the card while the dialog and its
    // buttons still get their own.
    overlay.getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_TRUE(children);
    auto& dialog = overlay.getDialog();
    // (10, 10) lies outside the card at (160, 187), so the overlay itself is hit.
    EXPECT_EQ(overlay.getComponentAt(10, 10), &overlay);
    EXPECT_EQ(overlay.getComponentAt(dialog.getPosition() + juce::Point<int>(12, 60)), &dialog);
    // The button's bounds are in dialog coordinates, so the dialog's position is added. The Save
    // centre (321, 137) becomes (481, 324).
    EXPECT_EQ(overlay.getComponentAt(dialog.getBounds().getPosition() + dialog.getSaveButton().getBounds().getCentre()),
              &dialog.getSaveButton());
}

// Puts the overlay in a real window on the test run's virtual display: keyboard focus needs one.
TEST(ArtistNameDialog, FocusOnTheDialogGoesToTheNameField)
{
    // Skipped rather than failed when no desktop windows can be made.
    if (! test_support::desktopWindowsAvailable())
        GTEST_SKIP() << "needs the virtual display of the test run";
    juce::Component host;
    host.setBounds(0, 0, 700, 550);
    ArtistNameDialogOverlay overlay;
    host.addAndMakeVisible(overlay);
    overlay.setBounds(host.getLocalBounds());
    // Gives the host a peer; a component off the desktop cannot take keyboard focus.
    host.addToDesktop(0);
    host.setVisible(true);
    pumpMessagesFor(std::chrono::milliseconds(200));

    auto& field = overlay.getDialog().getNameEditor();
    // The field must not start with focus, or the check below would pass without the grab being
    // handed on.
    ASSERT_FALSE(field.hasKeyboardFocus(false));
    overlay.getDialog().grabKeyboardFocus();
    // Focus moves through the message loop, so the check pumps messages until focus arrives or two
    // seconds pass.
    EXPECT_TRUE(pumpMessagesUntil([&field] { return field.hasKeyboardFocus(false); }, std::chrono::seconds(2)));
    // Takes the window down before the host and overlay are destroyed.
    host.removeFromDesktop();
}

// Scans every pixel and keeps the one with the highest perceived brightness. Ties keep the first
// found in row order; the scan starts from (0, 0).
juce::Colour brightestPixel(const juce::Image& image)
{
    juce::Colour best = image.getPixelAt(0, 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                best = image.getPixelAt(x, y);
    return best;
}

// The card's colours, from the semantic table of the default theme.
struct CardColours
{
    // Read when a CardColours is made, which the test does after putting the theme back to its
    // defaults.
    juce::Colour fill = DesignTokens::Semantic::color()[1];
    juce::Colour outline = DesignTokens::Semantic::color()[17];
    juce::Colour title = DesignTokens::Semantic::color()[8];
    juce::Colour message = DesignTokens::Semantic::color()[11];
};

TEST(ArtistNameDialogOverlay, PaintsTheRoundedCardWithItsTextsAndNothingBesideIt)
{
    ThemeOverrides::instance().restoreDefaults();
    const CardColours colours;
    ArtistNameDialogOverlay overlay;
    overlay.setBounds(0, 0, 600, 400);
    const auto image = snapshot(overlay);
    const auto card = overlay.getDialog().getBounds();

    // Everything in the image except the card. Every pixel there must be fully transparent, so the
    // overlay paints no backdrop.
    juce::RectangleList<int> beside(image.getBounds());
    beside.subtract(card);
    for (const auto& area : beside)
        EXPECT_EQ(maxAlpha(image, area), 0) << area.toString();

    // The card's top-left 2 x 2 pixels stay transparent because the corner is rounded.
    EXPECT_EQ(maxAlpha(image, { card.getX(), card.getY(), 2, 2 }), 0) << "the corner is rounded off";
    // 12 px in at mid-height is inside the fill, clear of the outline.
    EXPECT_TRUE(colourNear(image.getPixelAt(card.getX() + 12, card.getCentreY()), colours.fill));
    // The outline is drawn over the fill, so a pixel on the card's edge is the blend of both.
    const auto edge = colours.fill.overlaidWith(colours.outline);
    EXPECT_TRUE(colourNear(image.getPixelAt(card.getCentreX(), card.getY()), edge));
    EXPECT_TRUE(colourNear(image.getPixelAt(card.getX(), card.getCentreY()), edge));

    // Title in the first 20 px of the inner area, the message from 8 px below it down to the field: the strongest
    // ink of each is its own colour (the message's grey is darker than the title's).
    const auto titleArea = image.getClippedImage({ card.getX() + 24, card.getY() + 24, 332, 20 });
    // Runs from 52 = 24 + 20 + 8 down to the field at 87, so it is 35 px tall. Its width of 332 is
    // the inner width, 380 - 2 x 24.
    const auto messageArea = image.getClippedImage({ card.getX() + 24, card.getY() + 52, 332, 35 });
    EXPECT_TRUE(colourNear(brightestPixel(titleArea), colours.title, 6));
    EXPECT_TRUE(colourNear(brightestPixel(messageArea), colours.message, 6));
}

// Also written to PNG for a person to look at.
TEST(ArtistNameDialogOverlay, AStoredNameIsDrawnInTheField)
{
    ThemeOverrides::instance().restoreDefaults();
    // Fills with the editor's background colour so the saved PNG looks as on screen. The overlay
    // paints nothing beside the card.
    struct Backdrop : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(DesignTokens::Semantic::color()[0]); }
    };
    struct Render
    {
        const char* file;
        Mode mode;
        const char* name;
        bool inked;
    };
    // Snapshots at twice the size, so component coordinates are multiplied by kScale before they
    // index the image.
    constexpr float kScale = 2.0f;
    const auto textColour = ui_core::TextEditorRoles::ArtistNameField().textColour;
    for (const auto& r : { Render { "save-mode-empty", Mode::Save, "", false },
                           Render { "menu-mode-with-name", Mode::Menu, "Ada Kovac", true } })
    {
        Backdrop host;
        host.setBounds(0, 0, 460, 260);
        ArtistNameDialogOverlay overlay;
        host.addAndMakeVisible(overlay);
        overlay.setBounds(host.getLocalBounds());
        auto& dialog = overlay.getDialog();
        dialog.setMode(r.mode);
        dialog.setArtistName(r.name);
        const auto image = host.createComponentSnapshot(host.getLocalBounds(), true, kScale);
        test_support::saveReviewPng(image, "artist-renders", r.file);

        // Converts the field from dialog to host coordinates, then scales it. In the 460 x 260
        // host the dialog sits at (40, 42), so the field (24, 87, 332, 28) becomes (64, 129) and,
        // doubled, (128, 258, 664, 56).
        const auto field = host.getLocalArea(&dialog, dialog.getNameEditor().getBounds()).toFloat() * kScale;
        // Shrinks the area by 4 px to keep the field's border out, then counts pixels within 8 of
        // the text colour.
        const int ink = countPixels(image.getClippedImage(field.reduced(4.0f).toNearestInt()), textColour, 8);
        // The named render must show more than 20 such pixels; the empty one must show none.
        if (r.inked)
            EXPECT_GT(ink, 20) << r.file;
        else
            EXPECT_EQ(ink, 0) << r.file;
    }
}
} // namespace
