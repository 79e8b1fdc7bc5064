// Icon, text and logo buttons: style records, tinted copies, state colours and layer registration, checked on
// painted pixels.
#include "WidgetTestSupport.h"

#include "design/DesignTokens.h"
#include "resources/IconArtwork.h"
#include "widgets/IconButton.h"
#include "widgets/MultiLayerLogoButton.h"
#include "widgets/TextButton.h"

namespace
{
using namespace widget_test;

// The fixture gives each test a 43 by 43 play button in the accent role.
class IconButtonTest : public ::testing::Test
{
protected:
    IconButtonTest()
    {
        // Clears theme overrides that other tests may have left, so role colours come from default
        // tokens.
        ThemeOverrides::instance().restoreDefaults();
        button.setStyle(ui_core::IconRoles::AccentAttentionPanelFill());
        button.setSVG(IconArtwork::play);
        // 43 = 8 + 27 + 8, the inset on each side plus the icon size that
        // IconFitsItsBoxInsideTheInset checks.
        button.setBounds(0, 0, 43, 43);
    }

    ui_core::IconButton button { "play" };
};

TEST_F(IconButtonTest, EachStatePaintsItsOwnTint)
{
    // Distinct tints so that a wrong pick cannot pass.
    auto style = button.getStyle();
    style.iconColour = juce::Colour(0xffff0000);
    style.iconHoverColour = juce::Colour(0xff00ff00);
    style.iconPressedColour = juce::Colour(0xff0000ff);
    style.iconDisabledColour = juce::Colour(0xffffff00);
    style.iconToggledColour = juce::Colour(0xffff00ff);
    // With no state backgrounds, only the icon tint colours the pixels that are checked.
    style.hoverBackgroundAlpha = 0.0f;
    style.pressedBackgroundAlpha = 0.0f;
    button.setStyle(style);

    struct Case
    {
        const char* state;
        bool enabled, toggled, highlighted, down;
        juce::Colour tint;
    };
    // The disabled and toggled cases are also highlighted and down, so they show those states win
    // over hover and pressed.
    const Case cases[] = {
        { "normal", true, false, false, false, style.iconColour },
        { "hover", true, false, true, false, style.iconHoverColour },
        { "pressed", true, false, true, true, style.iconPressedColour },
        { "disabled", false, false, true, true, style.iconDisabledColour },
        { "toggled", true, true, true, true, style.iconToggledColour },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        // Enabled and toggle state are set on the button, while highlight and down are passed to
        // paintButtonState.
        button.setEnabled(c.enabled);
        button.setToggleState(c.toggled, juce::dontSendNotification);
        const auto image = paintButtonState(button, c.highlighted, c.down);
        // The triangle's middle is solid icon.
        EXPECT_TRUE(colourNear(image.getPixelAt(19, 21), c.tint));
        // With a tolerance of 0, no pixel may carry exactly the tint of any other state.
        for (const auto& other : cases)
        {
            // Cases are told apart by tint, so the current state is skipped.
            if (other.tint != c.tint)
            {
                EXPECT_EQ(countPixels(image, other.tint, 0), 0) << other.state;
            }
        }
    }
}

TEST_F(IconButtonTest, IconFitsItsBoxInsideTheInset)
{
    const auto image = paintButtonState(button, false, false);
    // A tolerance of 40 takes in the icon's antialiased edge when measuring its extent.
    const auto iconBounds = boundsOfColour(image, button.getStyle().iconColour, 40);
    // Inset 8 and size 27 in a 43-pixel button: the 16-unit tall triangle is scaled to the 27-pixel box.
    EXPECT_GE(iconBounds.getY(), 8);
    // 8 + 27 = 35, the bottom edge of the icon box.
    EXPECT_LE(iconBounds.getBottom(), 35);
    // At least 26 of the box's 27 pixels, allowing one pixel lost to antialiasing.
    EXPECT_GE(iconBounds.getHeight(), 26);
    EXPECT_GE(iconBounds.getX(), 8);
    EXPECT_LE(iconBounds.getRight(), 35);
    // The button's centre is 21.5, so the icon may be up to two pixels off.
    EXPECT_NEAR(iconBounds.getCentreX(), 21, 2);
}

TEST_F(IconButtonTest, StrokedIconsTakeTheTintToo)
{
    button.setSVG(IconArtwork::save);
    const auto image = paintButtonState(button, false, false);
    // A stroked icon draws thin lines, so a looser tolerance of 8 and just over 20 pixels are
    // enough to show the tint reached it.
    EXPECT_GT(countPixels(image, button.getStyle().iconColour, 8), 20);
}

TEST_F(IconButtonTest, BackgroundsFollowTheState)
{
    const auto style = button.getStyle();
    const juce::Point<int> corner(3, 21); // inside the rounded fill, clear of the icon

    // At rest the button paints no background at all.
    EXPECT_EQ(paintButtonState(button, false, false).getPixelAt(corner.x, corner.y).getAlpha(), 0);
    // Hover shows hoverBackground faded to 0.2, and pressed shows pressedBackground faded to 0.3.
    EXPECT_TRUE(colourNear(paintButtonState(button, true, false).getPixelAt(corner.x, corner.y),
                           faded(style.hoverBackground, 0.2f)));
    EXPECT_TRUE(colourNear(paintButtonState(button, true, true).getPixelAt(corner.x, corner.y),
                           faded(style.pressedBackground, 0.3f)));

    // Disabled paints no background even when highlighted and down.
    button.setEnabled(false);
    EXPECT_EQ(paintButtonState(button, true, true).getPixelAt(corner.x, corner.y).getAlpha(), 0);
}

TEST_F(IconButtonTest, DisabledToggledButtonKeepsItsToggleOutline)
{
    button.setEnabled(false);
    button.setToggleState(true, juce::dontSendNotification);
    const auto image = paintButtonState(button, true, true);
    // (21, 0) is the middle of the top edge, where the toggle outline lies.
    EXPECT_TRUE(colourNear(image.getPixelAt(21, 0), button.getStyle().toggleOutlineColour, 3));
    EXPECT_TRUE(colourNear(image.getPixelAt(19, 21), button.getStyle().iconDisabledColour));
}

TEST_F(IconButtonTest, InvalidArtworkLeavesNoIconButTheBackground)
{
    // Unparseable artwork leaves both icon drawables null.
    button.setSVG("<svg this is not xml");
    EXPECT_EQ(button.getNormalIcon(), nullptr);
    EXPECT_EQ(button.getToggledIcon(), nullptr);
    const auto image = paintButtonState(button, true, false);
    // The button's centre, where the icon would be, shows only the hover background.
    EXPECT_TRUE(colourNear(image.getPixelAt(21, 21), faded(button.getStyle().hoverBackground, 0.2f)));
}

TEST_F(IconButtonTest, RolesTakeTheirTokens)
{
    // Each role colour must be the exact token at its index.
    const auto& c = DesignTokens::Semantic::color();
    const auto accent = ui_core::IconRoles::AccentAttentionPanelFill();
    EXPECT_EQ(accent.iconColour, c[21]);
    EXPECT_EQ(accent.iconHoverColour, c[54]);
    EXPECT_EQ(accent.iconPressedColour, c[57]);
    EXPECT_EQ(accent.iconDisabledColour, c[58]);
    EXPECT_EQ(accent.hoverBackground, c[21]);
    EXPECT_EQ(accent.pressedBackground, c[19]);
    EXPECT_EQ(accent.iconToggledColour, c[21]);
    EXPECT_FLOAT_EQ(accent.cornerRadius, 8.0f);
    EXPECT_EQ(accent.iconSize, 27);

    const auto neutral = ui_core::IconRoles::NeutralCompactPanelFill();
    EXPECT_EQ(neutral.iconColour, c[55]);
    EXPECT_EQ(neutral.iconToggledColour, c[54]);
    EXPECT_EQ(neutral.hoverBackground, c[3]);
    EXPECT_FLOAT_EQ(neutral.hoverBackgroundAlpha, 0.6f);
    // The two roles differ in at least one field, so the records compare unequal.
    EXPECT_NE(accent, neutral);
}

// The style-record pattern shared by every button: an equal record changes nothing, a different one repaints.
TEST(ButtonStyles, EqualRecordRepaintsNothing)
{
    ThemeOverrides::instance().restoreDefaults();

    ui_core::IconButton icon("icon");
    icon.setBounds(0, 0, 43, 43);
    icon.setStyle(ui_core::IconRoles::NeutralCompactPanelFill());
    icon.setSVG(IconArtwork::save);
    {
        // Kept to check that applying an equal record does not rebuild the tinted icon.
        const auto* copyBefore = icon.getNormalIcon();
        RepaintProbe probe(icon);
        // An equal record triggers no repaint and keeps the same icon object.
        icon.setStyle(ui_core::IconRoles::NeutralCompactPanelFill());
        EXPECT_EQ(probe.repaints(), 0);
        EXPECT_EQ(icon.getNormalIcon(), copyBefore);
        auto changed = icon.getStyle();
        // Changing a single field is enough to repaint.
        changed.iconInset = 7;
        icon.setStyle(changed);
        EXPECT_GT(probe.repaints(), 0);
    }

    auto text = ui_core::TextButtonFactory::makeNeutralDarkButton("ok", "OK");
    text->setBounds(0, 0, 80, 28);
    {
        RepaintProbe probe(*text);
        // The factory already applied the NeutralDark role and the text "OK", so neither call here
        // changes anything.
        text->setStyle(ui_core::TextButtonRoles::NeutralDark());
        text->setText("OK");
        EXPECT_EQ(probe.repaints(), 0);
        text->setText("Cancel");
        EXPECT_GT(probe.repaints(), 0);
    }

    ui_core::MultiLayerLogoButton logo("logo");
    logo.setBounds(0, 0, 68, 68);
    logo.setStyle(ui_core::MultiLayerLogoButtonRoles::KorvathPortrait(64, 2));
    {
        RepaintProbe probe(logo);
        // The same arguments build an equal record; size 60 instead of 64 makes it differ.
        logo.setStyle(ui_core::MultiLayerLogoButtonRoles::KorvathPortrait(64, 2));
        EXPECT_EQ(probe.repaints(), 0);
        logo.setStyle(ui_core::MultiLayerLogoButtonRoles::KorvathPortrait(60, 2));
        EXPECT_GT(probe.repaints(), 0);
    }
}

class TextButtonTest : public ::testing::Test
{
protected:
    TextButtonTest()
    {
        ThemeOverrides::instance().restoreDefaults();
        // The test keeps this record as a member, so tests can change a field and apply it again.
        style.font = juce::Font(28.0f, juce::Font::bold);
        style.textColour = juce::Colour(0xffff0000);
        style.hoverTextColour = juce::Colour(0xff00ff00);
        style.pressedTextColour = juce::Colour(0xff0000ff);
        style.disabledTextColour = juce::Colour(0xffffff00);
        style.toggledTextColour = juce::Colour(0xffff00ff);
        style.background = juce::Colour(0xff102030);
        style.hoverBackground = juce::Colour(0xff304050);
        style.pressedBackground = juce::Colour(0xff506070);
        // Every state has its own colour, so a wrong pick of fill, text or outline shows up.
        style.toggledBackground = juce::Colour(0xff708090);
        style.outlineColour = juce::Colour(0xff808000);
        style.hoverOutlineColour = juce::Colour(0xff008080);
        style.pressedOutlineColour = juce::Colour(0xff800080);
        style.toggledOutlineColour = juce::Colour(0xff804000);
        // The alphas differ per state as well, so the faded fills can be told apart.
        style.backgroundAlpha = 0.25f;
        style.hoverBackgroundAlpha = 0.5f;
        style.pressedBackgroundAlpha = 0.75f;
        style.toggledBackgroundAlpha = 0.3f;
        style.toggledHoverBackgroundAlpha = 0.6f;
        style.toggledPressedBackgroundAlpha = 0.9f;
        button.setStyle(style);
        button.setText("HH");
        button.setBounds(0, 0, 120, 44);
    }

    ui_core::TextButtonStyle style;
    ui_core::TextButton button { "b" };
};

TEST_F(TextButtonTest, StateColoursFollowTheRules)
{
    struct Case
    {
        const char* state;
        bool enabled, toggled, highlighted, down;
        juce::Colour text, fill, outline;
    };
    // Toggled pressed takes the pressed text and outline over the toggled background; disabled
    // keeps the idle fill, and disabled pressed still takes the pressed outline.
    const Case cases[] = {
        { "idle", true, false, false, false, style.textColour, faded(style.background, 0.25f), style.outlineColour },
        { "hover", true, false, true, false, style.hoverTextColour, faded(style.hoverBackground, 0.5f),
          style.hoverOutlineColour },
        { "pressed", true, false, true, true, style.pressedTextColour, faded(style.pressedBackground, 0.75f),
          style.pressedOutlineColour },
        { "toggled", true, true, false, false, style.toggledTextColour, faded(style.toggledBackground, 0.3f),
          style.toggledOutlineColour },
        { "toggled hover", true, true, true, false, style.toggledTextColour, faded(style.toggledBackground, 0.6f),
          style.toggledOutlineColour },
        { "toggled pressed", true, true, true, true, style.pressedTextColour, faded(style.toggledBackground, 0.9f),
          style.pressedOutlineColour },
        { "disabled", false, false, false, false, style.disabledTextColour, faded(style.background, 0.25f),
          style.outlineColour },
        { "disabled pressed keeps its outline rule", false, false, true, true, style.disabledTextColour,
          faded(style.background, 0.25f), style.pressedOutlineColour },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        button.setEnabled(c.enabled);
        button.setToggleState(c.toggled, juce::dontSendNotification);
        const auto image = paintButtonState(button, c.highlighted, c.down);
        // More than ten pixels must match the text colour exactly.
        EXPECT_GT(countPixels(image, c.text, 0), 10);
        // (4, 22) lies inside the fill left of the text, and (60, 0) on the middle of the top
        // outline.
        EXPECT_TRUE(colourNear(image.getPixelAt(4, 22), c.fill));
        EXPECT_TRUE(colourNear(image.getPixelAt(60, 0), c.outline, 3));
    }
}

TEST_F(TextButtonTest, TransparentToggledTextFallsBackToTheTextColour)
{
    // A transparent toggled text colour makes the button fall back to textColour.
    style.toggledTextColour = juce::Colours::transparentBlack;
    button.setStyle(style);
    button.setToggleState(true, juce::dontSendNotification);
    for (bool highlighted : { false, true })
    {
        const auto image = paintButtonState(button, highlighted, false);
        EXPECT_GT(countPixels(image, style.textColour, 0), 10);
        // The hover text colour must not appear even when highlighted.
        EXPECT_EQ(countPixels(image, style.hoverTextColour, 0), 0);
    }
}

TEST_F(TextButtonTest, NarrowButtonDrawsNoTextButItsFrame)
{
    // 19 is below 20, so the text area is empty.
    button.setBounds(0, 0, 19, 44); // below twice the 10-pixel margin
    EXPECT_TRUE(button.getTextArea().isEmpty());
    const auto image = paintButtonState(button, false, false);
    // Even with a tolerance of 40, no text pixel may be drawn.
    EXPECT_EQ(countPixels(image, style.textColour, 40), 0);
    EXPECT_TRUE(colourNear(image.getPixelAt(9, 22), faded(style.background, 0.25f)));
    EXPECT_TRUE(colourNear(image.getPixelAt(9, 0), style.outlineColour, 3));
}

TEST_F(TextButtonTest, UpperCaseFlagChangesTheDrawnText)
{
    // Counts pixels of lower-case text first, to compare against the upper-case version.
    button.setText("hh");
    const int lower = countPixels(paintButtonState(button, false, false), style.textColour, 0);
    style.upperCase = true;
    button.setStyle(style);
    const int upper = countPixels(paintButtonState(button, false, false), style.textColour, 0);
    button.setText("HH");
    // With upperCase on, "hh" paints the same pixels as "HH".
    EXPECT_EQ(countPixels(paintButtonState(button, false, false), style.textColour, 0), upper);
    EXPECT_NE(lower, upper);
}

TEST(TextButtonFactory, NeutralDarkButtonTakesItsTokensAndText)
{
    ThemeOverrides::instance().restoreDefaults();
    const auto& c = DesignTokens::Semantic::color();
    const auto& field = DesignTokens::Theme::field();
    auto button = ui_core::TextButtonFactory::makeNeutralDarkButton("logoMenuTheme", "Display Settings...");
    EXPECT_EQ(button->getName(), "logoMenuTheme");
    EXPECT_EQ(button->getText(), "Display Settings...");
    EXPECT_EQ(button->getTooltip(), "Display Settings...");
    EXPECT_TRUE(button->getWantsKeyboardFocus());

    const auto& s = button->getStyle();
    // The typeface must be the catalogue's own object, compared by pointer.
    EXPECT_EQ(s.font.getTypefacePtr(), ui_core::FontCatalog::nunitoSemiBold());
    // Font heights are floats, so 17.12 is checked within a small tolerance.
    EXPECT_NEAR(s.font.getHeight(), 17.12f, 1e-3f);
    EXPECT_EQ(s.textColour, c[8]);
    EXPECT_EQ(s.pressedTextColour, c[9]);
    EXPECT_EQ(s.disabledTextColour, c[12]);
    EXPECT_EQ(s.toggledTextColour, c[7]);
    EXPECT_EQ(s.background, field.background);
    EXPECT_EQ(s.outlineColour, field.border);
    EXPECT_EQ(s.hoverOutlineColour, c[16]);
    EXPECT_EQ(s.pressedOutlineColour, c[18]);
    EXPECT_EQ(s.toggledOutlineColour, field.focus);
    EXPECT_FLOAT_EQ(s.backgroundAlpha, 0.4f);
    EXPECT_FLOAT_EQ(s.hoverBackgroundAlpha, 0.6f);
    EXPECT_FLOAT_EQ(s.toggledBackgroundAlpha, 0.4f);
    EXPECT_FLOAT_EQ(s.cornerRadius, 8.0f);
    EXPECT_EQ(s.innerMarginX, 16);
    EXPECT_EQ(s.innerMarginY, 8);

    // Empty text gives both an empty label and an empty tooltip.
    auto unnamed = ui_core::TextButtonFactory::makeNeutralDarkButton("x", {});
    EXPECT_TRUE(unnamed->getText().isEmpty());
    EXPECT_TRUE(unnamed->getTooltip().isEmpty());
}

// Canvas of 6.35 units; a square at (x, y) of side s in canvas units.
std::string squareLayer(double x, double y, double s)
{
    // std::to_string writes six decimals, for example 3.175 as "3.175000", which the viewBox reads
    // as the same number.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6.35\" height=\"6.35\" viewBox=\"0 0 6.35 6.35\">"
           "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(s)
           + "\" height=\"" + std::to_string(s) + "\" fill=\"#000000\"/></svg>";
}

TEST(MultiLayerLogoButton, LayersStayInRegisterAroundAnInvalidLayer)
{
    ui_core::MultiLayerLogoButton logo("logo");
    logo.setBounds(0, 0, 68, 68);
    ui_core::MultiLayerLogoButtonStyle style;
    // Six layers have colours, although layers 4 and 5 get no artwork.
    style.layerColours = { juce::Colour(0xff202020), juce::Colours::red, juce::Colours::green,
                           juce::Colours::blue,      juce::Colours::red, juce::Colours::red };
    style.hoverLayerColours = { juce::Colour(0xff404040), juce::Colours::red, juce::Colours::yellow,
                                juce::Colours::cyan,      juce::Colours::red, juce::Colours::red };
    style.logoSize = 64;
    style.inset = 2;
    logo.setStyle(style);

    const auto background = squareLayer(0, 0, 6.35);
    const auto topLeft = squareLayer(0, 0, 3.175);
    const auto small = squareLayer(4.7625, 4.7625, 0.79375); // an eighth of the canvas, near the bottom right
    // Layer 1 fails to parse, and layers 4 and 5 are null.
    logo.setLayerSVGs({ background.c_str(), "<not svg", topLeft.c_str(), small.c_str(), nullptr, nullptr });

    // A failed layer and a null layer both give null, in the normal and in the hover lookup.
    EXPECT_EQ(logo.getLayer(1, false), nullptr);
    EXPECT_EQ(logo.getLayer(4, true), nullptr);
    // Layer 3 still parses after the failure, so layer indices are not shifted.
    ASSERT_NE(logo.getLayer(3, false), nullptr);

    // 64 / 6.35 pixels per unit from (2, 2): the background fills 2..66, the quadrant 2..34, the small square
    // 50..58 - its own bounds do not stretch it.
    const auto normal = paintButtonState(logo, false, false);
    // The background layer takes layerColours[0]; together with the green and blue layers it spans
    // exactly 64 pixels from the inset of 2.
    EXPECT_EQ(boundsOfColour(normal, style.layerColours[0], 0).getUnion(boundsOfColour(normal, juce::Colours::green, 0))
                  .getUnion(boundsOfColour(normal, juce::Colours::blue, 0)),
              juce::Rectangle<int>(2, 2, 64, 64));
    EXPECT_EQ(boundsOfColour(normal, juce::Colours::green, 0), juce::Rectangle<int>(2, 2, 32, 32));
    // 4.7625 / 6.35 = 0.75 of 64 is 48, so the square starts at 2 + 48 = 50, and 0.79375 / 6.35 =
    // 0.125 of 64 gives a side of 8.
    EXPECT_EQ(boundsOfColour(normal, juce::Colours::blue, 0), juce::Rectangle<int>(50, 50, 8, 8));
    // Pixels outside the inset area stay transparent.
    EXPECT_EQ(normal.getPixelAt(1, 1).getAlpha(), 0);
    EXPECT_EQ(normal.getPixelAt(66, 66).getAlpha(), 0);

    const auto hover = paintButtonState(logo, true, false);
    // Hover swaps each layer to its own hover colour while keeping its place.
    EXPECT_EQ(boundsOfColour(hover, juce::Colours::yellow, 0), juce::Rectangle<int>(2, 2, 32, 32));
    EXPECT_EQ(boundsOfColour(hover, juce::Colours::cyan, 0), juce::Rectangle<int>(50, 50, 8, 8));
    // No green pixel survives, so layer 2 is drawn only in its hover colour.
    EXPECT_EQ(countPixels(hover, juce::Colours::green, 0), 0);
    // Pressed looks like highlighted.
    EXPECT_EQ(boundsOfColour(paintButtonState(logo, false, true), juce::Colours::cyan, 0),
              juce::Rectangle<int>(50, 50, 8, 8));

    // A larger button keeps the logo centred in the inset area.
    logo.setBounds(0, 0, 100, 68);
    // (100 - 64) / 2 = 18, so the logo moves right to x = 18 and stays at y = 2.
    EXPECT_EQ(boundsOfColour(paintButtonState(logo, false, false), juce::Colours::green, 0),
              juce::Rectangle<int>(18, 2, 32, 32));
}

TEST(MultiLayerLogoButton, PortraitRoleUsesUnadjustedNeutrals)
{
    auto& o = ThemeOverrides::instance();
    o.restoreDefaults();
    // A non-default contrast mode with a bumped generation shows that the role's neutrals still
    // come from the Plain kind.
    o.contrastMode = 3;
    o.bumpGeneration();
    const auto style = ui_core::MultiLayerLogoButtonRoles::KorvathPortrait(64, 2);
    EXPECT_EQ(style.layerColours[0], DesignTokens::Scale::neutral(8, DesignTokens::ContrastLevels::Kind::Plain));
    EXPECT_EQ(style.layerColours[2], DesignTokens::Scale::neutral(0, DesignTokens::ContrastLevels::Kind::Plain));
    EXPECT_EQ(style.hoverLayerColours[0], DesignTokens::Scale::neutral(9, DesignTokens::ContrastLevels::Kind::Plain));
    EXPECT_EQ(style.hoverLayerColours[1], DesignTokens::Scale::primary(10));
    EXPECT_EQ(style.hoverLayerColours[5], DesignTokens::Semantic::color()[45]);
    EXPECT_EQ(style.logoSize, 64);
    EXPECT_EQ(style.inset, 2);
    // Restores defaults so the contrast mode does not carry into later tests.
    o.restoreDefaults();

    // The shipped portrait parses into six layers.
    ui_core::MultiLayerLogoButton logo("logo");
    logo.setBounds(0, 0, 68, 68);
    logo.setStyle(style);
    // The shipped artwork must give a drawable for every one of the six layers.
    logo.setLayerSVGs(IconArtwork::logoLayers());
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(logo.getLayer(i, false), nullptr) << i;
}
} // namespace
