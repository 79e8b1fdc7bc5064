// The warning card over the plot and the tooltip status line: layout, click transparency, the tooltip lookup and
// its scrolling, checked on painted pixels.
#include "WidgetTestSupport.h"

#include "design/DesignTokens.h"
#include "widgets/OverlayHost.h"
#include "widgets/TooltipDisplayPanel.h"
#include "widgets/WarningOverlayPanel.h"

#include <cmath>
#include <functional>
#include <type_traits>

namespace
{
using namespace widget_test;

// Compile-time check that OverlayHost has a virtual destructor, so deleting a derived overlay
// through an OverlayHost pointer runs the derived destructor.
static_assert(std::has_virtual_destructor_v<ui_core::OverlayHost>);

// These texts are fed to the card by the fixture. The body and footer are long enough to wrap at
// the 352 px text width used below, and the footer holds three newline-separated lines.
const char* const kTitle = "Sidechain Disconnected";
const char* const kBody = "Ondrel Durud (OPX) extracts nonlinear transfer functions by probing before/after the device "
                          "under test (DUT). Sidechain must be connected to use the durud.";
const char* const kFooter = "- Place OPX immediately after the DUT to read the output.\n- Route OPX sidechain to read "
                            "the DUT input.\n- Pass audio (e.g. a 0dB sine wave) through the device to begin probing.";

// Height of a paragraph wrapped at a width, as the card lays out its body and footer.
float wrappedHeight(const juce::String& text, const juce::Font& font, float width)
{
    juce::AttributedString s;
    s.setWordWrap(juce::AttributedString::byWord);
    // The word wrapping and the 1.2 line spacing must match the card's own layout. If they
    // differed, the heights computed here would drift from preferredHeight and the stacking
    // expectations would fail.
    s.setLineSpacing(1.2f);
    s.append(text, font);
    juce::TextLayout layout;
    layout.createLayout(s, width);
    return layout.getHeight();
}

// A pixel counts as dominated when the chosen channel exceeds each of the other two by at least
// 100. For example, (255, 0, 0) passes for channel 0, but an anti-aliased (150, 80, 60) fails
// because 150 < 80 + 100.
bool dominatedBy(juce::Colour pixel, int channel)
{
    const int rgb[] = { pixel.getRed(), pixel.getGreen(), pixel.getBlue() };
    for (int i = 0; i < 3; ++i)
        if (i != channel && rgb[channel] < rgb[i] + 100)
            return false;
    return true;
}

// Bounds of the pixels in an area whose channel stands out (0 red, 1 green, 2 blue).
juce::Rectangle<int> inkOf(const juce::Image& image, juce::Rectangle<int> area, int channel)
{
    // The first matching pixel starts the bounds as a 1×1 rectangle and later hits are unioned in.
    // An area with no match returns an empty rectangle, which callers test with isEmpty.
    juce::Rectangle<int> r;
    bool any = false;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (dominatedBy(image.getPixelAt(x, y), channel))
            {
                r = any ? r.getUnion({ x, y, 1, 1 }) : juce::Rectangle<int>(x, y, 1, 1);
                any = true;
            }
    return r;
}

// Bounds of the pixels painted at more than half opacity.
juce::Rectangle<int> opaqueInk(const juce::Image& image)
{
    // The alpha threshold of 128 leaves out faint anti-aliased edges, so the bounds follow the
    // solid body of the glyphs.
    juce::Rectangle<int> r;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 128)
            {
                r = any ? r.getUnion({ x, y, 1, 1 }) : juce::Rectangle<int>(x, y, 1, 1);
                any = true;
            }
    return r;
}

juce::Image onBackdrop(const juce::Image& content, int margin)
{
    // Pads the snapshot with a margin on every side over semantic colour 0, so the transparent
    // corners of a saved PNG show against a filled backdrop. It is used only for the images passed
    // to savePng.
    juce::Image image(juce::Image::ARGB, content.getWidth() + 2 * margin, content.getHeight() + 2 * margin, true);
    juce::Graphics g(image);
    g.fillAll(DesignTokens::Semantic::color()[0]);
    g.drawImageAt(content, margin, margin);
    return image;
}

TEST(OverlayRoles, TakeTheirTokensAndFonts)
{
    // Reset so that the roles are compared against the default theme colours and not ones changed
    // by an earlier test.
    ThemeOverrides::instance().restoreDefaults();
    const auto& c = DesignTokens::Semantic::color();
    const auto warning = ui_core::WarningOverlayRoles::SidechainDisconnected();
    EXPECT_EQ(warning.backgroundColour, c[1]);
    EXPECT_EQ(warning.outlineColour, c[17]);
    EXPECT_EQ(warning.titleColour, c[8]);
    EXPECT_EQ(warning.bodyColour, c[11]);
    EXPECT_EQ(warning.diagramBoxColour, c[8]);
    EXPECT_EQ(warning.diagramArrowColour, c[11]);
    EXPECT_FLOAT_EQ(warning.cornerRadius, 12.0f);
    EXPECT_FLOAT_EQ(warning.outlineThickness, 1.0f);
    // The tuple compares all four integer spacings in one expectation.
    EXPECT_EQ(std::make_tuple(warning.padding, warning.titleGap, warning.diagramHeight, warning.sectionGap),
              std::make_tuple(24, 8, 100, 12));

    const auto tooltip = ui_core::TooltipDisplayRoles::StatusLine();
    EXPECT_EQ(tooltip.textColour, c[31]);
    EXPECT_FLOAT_EQ(tooltip.backgroundAlpha, 0.0f);
    EXPECT_FLOAT_EQ(tooltip.outlineThickness, 0.0f);
    EXPECT_FLOAT_EQ(tooltip.cornerRadius, 0.0f);
    EXPECT_EQ(tooltip.horizontalPadding, 16);
    EXPECT_FLOAT_EQ(tooltip.font.getExtraKerningFactor(), 0.05f);

    using ui_core::FontCatalog;
    struct Case
    {
        const char* name;
        juce::Font font;
        juce::Typeface::Ptr typeface;
        float height;
    };
    // Heights are compared with a 1e-4 tolerance because they are fractional. The 19.26 px title
    // height reappears below, rounded up to 20, in the card-height arithmetic.
    const Case fonts[] = {
        { "title", warning.titleFont, FontCatalog::nunitoSemiBold(), 19.26f },
        { "body", warning.bodyFont, FontCatalog::nunitoRegular(), 14.98f },
        { "diagram", warning.diagramFont, FontCatalog::nunitoRegular(), 11.77f },
        { "tooltip", tooltip.font, FontCatalog::nunitoMedium(), 16.05f },
    };
    for (const auto& f : fonts)
    {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.font.getTypefacePtr(), f.typeface);
        EXPECT_NEAR(f.font.getHeight(), f.height, 1.0e-4f);
    }
}

class WarningOverlayTest : public ::testing::Test
{
protected:
    WarningOverlayTest()
    {
        ThemeOverrides::instance().restoreDefaults();
        card.setStyle(ui_core::WarningOverlayRoles::SidechainDisconnected());
        card.setTitle(kTitle);
        card.setBody(kBody);
        card.setFooter(kFooter);
        // The newlines in the second and third labels make those boxes two lines tall. The
        // painting test checks this through the height of their ink.
        card.setDiagramLabels({ "Test Signal", "Device\nUnder Test", "Ondrel\nDurud" }, "Sidechain");
    }

    ui_core::WarningOverlayPanel card;
};

TEST_F(WarningOverlayTest, HeightStacksTheSectionsAndSkipsEmptyOnes)
{
    const auto style = card.getStyle();
    // A 400 px card minus 24 px of padding on each side leaves 352 px of text width. This matches
    // the width preferredHeight() uses when it is called without an argument, as the expectations
    // below require.
    const float textWidth = 400.0f - 2.0f * (float) style.padding;
    const float bodyHeight = wrappedHeight(kBody, style.bodyFont, textWidth);
    const float footerHeight = wrappedHeight(kFooter, style.bodyFont, textWidth);
    // The texts really wrap: the body over several lines, the footer over at least its three.
    ASSERT_GT(bodyHeight, 2.5f * style.bodyFont.getHeight());
    ASSERT_GT(footerHeight, 2.5f * style.bodyFont.getHeight());

    struct Case
    {
        const char* name;
        bool body, footer;
        int diagramHeight;
    };
    // Each case drops some sections. A dropped body or diagram also drops its 12 px gap, so "title
    // only" expects 48 + 20 + 8 = 76.
    const Case cases[] = {
        { "everything", true, true, 100 },
        { "no body", false, true, 100 },
        { "no footer", true, false, 100 },
        { "no diagram", true, true, 0 },
        { "title only", false, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        card.setBody(c.body ? kBody : "");
        card.setFooter(c.footer ? kFooter : "");
        auto s = style;
        s.diagramHeight = c.diagramHeight;
        card.setStyle(s);

        float expected = 48.0f + 20.0f + 8.0f; // padding twice, the 19.26 px title rounded up, the title gap
        // The body and the diagram each add their height plus a 12 px gap, but the footer adds
        // only its height, so the last section has no trailing gap. "everything" is therefore 76 +
        // body + 12 + 100 + 12 + footer.
        if (c.body)
            expected += bodyHeight + 12.0f;
        if (c.diagramHeight > 0)
            expected += 100.0f + 12.0f;
        if (c.footer)
            expected += footerHeight;
        // The ceiling is applied once to the whole sum, not to each section.
        EXPECT_EQ(card.preferredHeight(), (int) std::ceil(expected));
    }

    // A narrower card wraps into more lines.
    card.setStyle(style);
    card.setBody(kBody);
    EXPECT_GT(card.preferredHeight(300), card.preferredHeight(400));
}

TEST_F(WarningOverlayTest, EachTextSetterRepaints)
{
    // Giving the card bounds leaves it an area to repaint. Resetting the probe before each setter
    // means every setter must trigger a repaint of its own.
    card.setBounds(0, 0, 400, 300);
    RepaintProbe probe(card);
    const std::function<void()> setters[] = {
        [this] { card.setTitle("Other title"); },
        [this] { card.setBody("Other body"); },
        [this] { card.setFooter("Other footer"); },
        [this] { card.setDiagramLabels({ "A", "B", "C" }, "D"); },
    };
    for (const auto& set : setters)
    {
        probe.reset();
        set();
        EXPECT_GT(probe.repaints(), 0);
    }
}

TEST_F(WarningOverlayTest, ClicksOnTheCardReachThePlotBelow)
{
    // Both flags start true so the expectations prove they were written false.
    bool self = true, children = true;
    card.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);

    // The plot fills the parent behind the card, and toFront puts the card on top, so
    // getComponentAt would return the card if it accepted clicks. Both the card's centre and a
    // point 30 px inside its top-left corner must resolve to the plot.
    juce::Component editor, plot;
    editor.setBounds(0, 0, 600, 500);
    editor.setVisible(true);
    plot.setBounds(editor.getLocalBounds());
    editor.addAndMakeVisible(plot);
    card.setBounds(100, 50, 400, card.preferredHeight());
    editor.addAndMakeVisible(card);
    card.toFront(false);

    for (const auto& p : { card.getBounds().getCentre(), card.getPosition() + juce::Point<int>(30, 30) })
        EXPECT_EQ(editor.getComponentAt(p), &plot);
}

TEST_F(WarningOverlayTest, PaintsTheCardAndTheSignalFlowWhereItBelongs)
{
    // Pure red boxes and green arrows so that each part can be told apart; no body, so the diagram starts at a
    // whole pixel: 24 padding + 20 title + 8 gap.
    auto style = card.getStyle();
    style.diagramBoxColour = juce::Colour(0xffff0000);
    style.diagramArrowColour = juce::Colour(0xff00ff00);
    card.setStyle(style);
    card.setBody("");
    card.setBounds(0, 0, 400, card.preferredHeight());
    const auto image = snapshot(card);
    // The three boxes are 90 px wide at a 110 px pitch, spanning 2 × 110 + 90 = 310 px. c = 200 -
    // 155 therefore centres them on the 400 px card. y is the top of the 40 px boxes, 10 px below
    // the 52 px diagram start.
    const int c = 200 - 155, y = 52 + 10, h = card.getHeight();

    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0); // outside the rounded corner
    // Columns 0 and 399 are the card's outer edges, where the outline is drawn. Column 12 at half
    // height lies inside the outline and must show the fill.
    EXPECT_TRUE(colourNear(image.getPixelAt(0, h / 2), style.outlineColour));
    EXPECT_TRUE(colourNear(image.getPixelAt(399, h / 2), style.outlineColour));
    EXPECT_TRUE(colourNear(image.getPixelAt(12, h / 2), style.backgroundColour));
    EXPECT_TRUE(colourNear(image.getPixelAt(c + 5, y + 5), style.backgroundColour)); // inside a box, off its label

    struct Probe
    {
        const char* what;
        int x, y, channel;
    };
    // Each probe looks for a red (channel 0) or green (channel 1) pixel within a 3×3 area. c + 100
    // falls in the gap between box 0 (ending at 90) and box 1 (starting at 110). c + 217 sits just
    // before the third box at 220. The sidechain path drops below the first box, runs at y + 60
    // and ends in a head at y + 43, just under the third box's bottom at y + 40.
    const Probe probes[] = {
        { "first box, top edge", c + 45, y, 0 },
        { "third box, right edge", c + 310, y + 10, 0 },
        { "first arrow", c + 100, y + 20, 1 },
        { "second arrow head", c + 217, y + 20, 1 },
        { "sidechain drop", c + 45, y + 50, 1 },
        { "sidechain run", c + 150, y + 60, 1 },
        { "sidechain head", c + 265, y + 43, 1 },
    };
    for (const auto& p : probes)
    {
        SCOPED_TRACE(p.what);
        const auto area = juce::Rectangle<int>(p.x - 1, p.y - 1, 3, 3);
        EXPECT_FALSE(inkOf(image, area, p.channel).isEmpty());
    }

    // Labels: one line in the first box, two lines in the others, centred; the sidechain label under its path.
    const float lineHeight = style.diagramFont.getHeight();
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const juce::Rectangle<int> box(c + 110 * i, y, 90, 40);
        const auto ink = inkOf(image, box.reduced(3), 0);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.getCentreX(), box.getCentreX(), 2);
        EXPECT_NEAR(ink.getCentreY(), box.getCentreY(), 3);
        if (i == 0)
            EXPECT_LT(ink.getHeight(), 1.2f * lineHeight);
        else
            EXPECT_GT(ink.getHeight(), 1.5f * lineHeight);
    }
    // The sidechain label uses the arrow colour and sits in a 60×16 area just below the run at y +
    // 60. It is centred on c + 155, the middle of the diagram.
    const auto sidechainInk = inkOf(image, { c + 125, y + 63, 60, 16 }, 1);
    EXPECT_GT(sidechainInk.getWidth(), 30);
    EXPECT_NEAR(sidechainInk.getCentreX(), c + 155, 2);

    // Nothing of the diagram is drawn with no diagram height.
    style.diagramHeight = 0;
    card.setStyle(style);
    card.setBounds(0, 0, 400, card.preferredHeight());
    EXPECT_TRUE(inkOf(snapshot(card), card.getLocalBounds(), 0).isEmpty());
}

TEST_F(WarningOverlayTest, EditorTextsFitInsideThePadding)
{
    card.setBounds(0, 0, 400, card.preferredHeight());
    const auto image = snapshot(card);
    // Writes the card over a 40 px backdrop as an image for visual inspection; nothing is asserted
    // on the file.
    savePng(onBackdrop(image, 40), "warning-overlay");

    // Every pixel that is not background lies inside the padding (the outline and its rounded corners aside).
    const auto background = card.getStyle().backgroundColour;
    juce::Rectangle<int> ink;
    // The outermost 4 px are skipped to leave out the outline and its anti-aliased corners, and a
    // tolerance of 12 lets near-background pixels count as background. The last expectation
    // requires the ink to reach within 12 px of the bottom padding, so the laid-out height is
    // really filled.
    for (int y = 4; y < image.getHeight() - 4; ++y)
        for (int x = 4; x < image.getWidth() - 4; ++x)
            if (! colourNear(image.getPixelAt(x, y), background, 12))
                ink = ink.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : ink.getUnion({ x, y, 1, 1 });
    ASSERT_FALSE(ink.isEmpty());
    const auto inner = card.getLocalBounds().reduced(card.getStyle().padding);
    EXPECT_GE(ink.getX(), inner.getX());
    EXPECT_LE(ink.getRight(), inner.getRight() + 1);
    EXPECT_GE(ink.getY(), inner.getY());
    EXPECT_LE(ink.getBottom(), inner.getBottom() + 2); // descenders of the last line may reach the padding edge
    EXPECT_GT(ink.getBottom(), inner.getBottom() - 12);
}

// A bare component that can carry a tooltip. It serves as a parent with a tooltip around a child
// that has none.
struct TipComponent : juce::Component, juce::SettableTooltipClient
{
};

class TooltipDisplayTest : public ::testing::Test
{
protected:
    TooltipDisplayTest()
    {
        // The four components sit in 100 px columns along the top, each 40 px tall. inner lies at
        // 10, 10 inside group, which puts it at 310..360 × 10..30 in owner coordinates. The panel
        // sits below at y 60..90. Replacing mouseScreenPosition lets each test place the pointer
        // by assigning mouse.
        ThemeOverrides::instance().restoreDefaults();
        owner.setBounds(0, 0, 500, 100);
        owner.setVisible(true);
        scale.setTooltip("Scale controls.");
        smoothing.setTooltip("Smoothing.");
        group.setTooltip("Group tip");
        scale.setBounds(0, 0, 100, 40);
        smoothing.setBounds(100, 0, 100, 40);
        plot.setBounds(200, 0, 100, 40);
        group.setBounds(300, 0, 100, 40);
        inner.setBounds(10, 10, 50, 20);
        for (auto* c : std::initializer_list<juce::Component*> { &scale, &smoothing, &plot, &group })
            owner.addAndMakeVisible(c);
        group.addAndMakeVisible(inner);

        panel.setStyle(ui_core::TooltipDisplayRoles::StatusLine());
        panel.setBounds(0, 60, 200, 30);
        owner.addAndMakeVisible(panel);
        panel.mouseScreenPosition = [this] { return mouse; };
    }

    // Places the pointer at the centre of c's screen bounds.
    void moveTo(juce::Component& c) { mouse = c.getScreenBounds().getCentre().toFloat(); }

    juce::Component owner;
    juce::TextButton scale { "scale" }, smoothing { "smoothing" };
    juce::Component plot, inner;
    TipComponent group;
    ui_core::TooltipDisplayPanel panel { owner };
    // Starts well outside every component, so no tooltip is found before a test moves the pointer.
    juce::Point<float> mouse { -100.0f, -100.0f };
};

TEST_F(TooltipDisplayTest, ShowsTheTooltipUnderTheMouseAfterOneTick)
{
    // The idle timer interval is 100, and the panel takes no clicks for itself or its children.
    EXPECT_EQ(panel.getTimerInterval(), 100);
    bool self = true, children = true;
    panel.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children);

    struct Case
    {
        const char* where;
        juce::Point<float> position;
        const char* text;
    };
    // (335, 20) lies inside inner, which has no tooltip, so group's tooltip is shown. (305, 5) is
    // in group but outside inner. (50, 75) is on the panel itself and clears the text. Each case
    // gets one tick, so the text must follow the pointer within a single timerCallback.
    const Case cases[] = {
        { "scale", { 50, 20 }, "Scale controls." },
        { "smoothing", { 150, 20 }, "Smoothing." },
        { "plot without tooltip", { 250, 20 }, "" },
        { "back on scale", { 20, 5 }, "Scale controls." },
        { "child without tooltip in a parent with one", { 335, 20 }, "Group tip" },
        { "the status line itself", { 50, 75 }, "" },
        { "parent around the child", { 305, 5 }, "Group tip" },
        { "outside the editor", { 700, 20 }, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        mouse = c.position;
        panel.timerCallback();
        EXPECT_EQ(panel.getText(), juce::String(c.text));
        EXPECT_FALSE(panel.isScrolling());
        EXPECT_EQ(panel.getTimerInterval(), 100);
    }
}

TEST_F(TooltipDisplayTest, StatusMessageShowsWhereNoTooltipIsUnderTheMouse)
{
    // The status message fills the line whenever the hovered component has no tooltip, including
    // outside the editor. A hovered control's tooltip takes precedence over it.
    panel.setStatusMessage("Latency Y set to 2.50 samples.");
    struct Case
    {
        const char* where;
        juce::Point<float> position;
        const char* text;
    };
    const Case cases[] = {
        { "plot without tooltip", { 250, 20 }, "Latency Y set to 2.50 samples." },
        { "a control's tooltip wins while hovered", { 50, 20 }, "Scale controls." },
        { "back on the plot", { 250, 20 }, "Latency Y set to 2.50 samples." },
        { "outside the editor", { 700, 20 }, "Latency Y set to 2.50 samples." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        mouse = c.position;
        panel.timerCallback();
        EXPECT_EQ(panel.getText(), juce::String(c.text));
    }

    // Clearing the message with an empty string empties the line on the next tick.
    panel.setStatusMessage({});
    panel.timerCallback();
    EXPECT_EQ(panel.getText(), juce::String());
}

TEST_F(TooltipDisplayTest, LongTextWaitsScrollsToItsEndWaitsAndRestarts)
{
    const juce::String longText = "Latency compensation of the sidechain input, in samples, applied before plotting.";
    scale.setTooltip(longText);
    panel.setSize(160, 30);
    // The 160 px panel minus 16 px of padding on each side leaves 128 px. overflow is the width of
    // text beyond that, and the assert ensures there is more than 20 px to scroll.
    const float overflow = panel.getStyle().font.getStringWidthFloat(longText) - (160.0f - 32.0f);
    ASSERT_GT(overflow, 20.0f);

    // The first tick only takes the new text and does not start scrolling.
    moveTo(scale);
    panel.timerCallback();
    ASSERT_EQ(panel.getText(), longText);
    EXPECT_FALSE(panel.isScrolling());

    // The second tick starts scrolling: a 60-tick pause at offset 0, with the timer switched to
    // 33.
    panel.timerCallback();
    EXPECT_TRUE(panel.isScrolling());
    EXPECT_EQ(panel.getScrollPause(), 60);
    EXPECT_EQ(panel.getTimerInterval(), 33);
    EXPECT_EQ(panel.getScrollOffset(), 0.0f);

    // The 60 pause ticks count down to 0 while the offset stays at 0.
    for (int pause = 59; pause >= 0; --pause)
    {
        panel.timerCallback();
        ASSERT_EQ(panel.getScrollPause(), pause);
        ASSERT_EQ(panel.getScrollOffset(), 0.0f);
    }

    // After the pause, the offset rises 1 px per tick. The final step lands exactly on the
    // fractional overflow instead of its ceiling, and restarts the 60-tick pause at the end.
    const int steps = (int) std::ceil(overflow);
    for (int step = 1; step < steps; ++step)
    {
        panel.timerCallback();
        ASSERT_EQ(panel.getScrollOffset(), (float) step);
        ASSERT_EQ(panel.getScrollPause(), 0);
    }
    panel.timerCallback();
    EXPECT_FLOAT_EQ(panel.getScrollOffset(), overflow);
    EXPECT_EQ(panel.getScrollPause(), 60);

    // 59 ticks leave the pause at 1. The 60th tick jumps the offset back to 0 and begins another
    // 60-tick pause, with scrolling still on.
    for (int tick = 0; tick < 59; ++tick)
        panel.timerCallback();
    EXPECT_FLOAT_EQ(panel.getScrollOffset(), overflow);
    EXPECT_EQ(panel.getScrollPause(), 1);
    panel.timerCallback();
    EXPECT_EQ(panel.getScrollOffset(), 0.0f);
    EXPECT_EQ(panel.getScrollPause(), 60);
    EXPECT_TRUE(panel.isScrolling());
    EXPECT_EQ(panel.getTimerInterval(), 33);

    // Mid-scroll, a wider line that fits the text stops the scrolling.
    for (int tick = 0; tick < 65; ++tick)
        panel.timerCallback();
    ASSERT_EQ(panel.getScrollOffset(), 5.0f);
    panel.setSize(2000, 30);
    panel.timerCallback();
    EXPECT_FALSE(panel.isScrolling());
    EXPECT_EQ(panel.getScrollOffset(), 0.0f);
    EXPECT_EQ(panel.getTimerInterval(), 100);
}

TEST_F(TooltipDisplayTest, AChangeOfTextStopsTheScrollingAtOnce)
{
    scale.setTooltip("Latency compensation of the sidechain input, in samples, applied before plotting.");
    panel.setSize(160, 30);
    moveTo(scale);
    // 2 ticks to show the text and start scrolling, 60 paused ticks and 7 steps give offset 7.
    // Moving to another control then switches the text, stops scrolling, and clears the offset and
    // pause on that same tick.
    for (int tick = 0; tick < 2 + 60 + 7; ++tick)
        panel.timerCallback();
    ASSERT_TRUE(panel.isScrolling());
    ASSERT_EQ(panel.getScrollOffset(), 7.0f);

    moveTo(smoothing);
    panel.timerCallback();
    EXPECT_EQ(panel.getText(), "Smoothing.");
    EXPECT_FALSE(panel.isScrolling());
    EXPECT_EQ(panel.getScrollOffset(), 0.0f);
    EXPECT_EQ(panel.getScrollPause(), 0);
    EXPECT_EQ(panel.getTimerInterval(), 100);
}

TEST_F(TooltipDisplayTest, FittingTextSitsCentredAtTheTopAndLongTextScrollsInsideThePadding)
{
    auto style = panel.getStyle();
    // White text lets opaqueInk find the glyphs by alpha. Pixel (1, 38) must be transparent
    // because the status-line background alpha is 0.
    style.textColour = juce::Colours::white;
    panel.setStyle(style);
    panel.setSize(200, 40);

    moveTo(smoothing);
    panel.timerCallback();
    const auto fitting = snapshot(panel);
    EXPECT_EQ(fitting.getPixelAt(1, 38).getAlpha(), 0); // no background at alpha 0
    // Text that fits is centred horizontally near x 100, half of the 200 px width, and sits at the
    // top: it starts above y 8 and ends above y 20.
    const auto ink = opaqueInk(fitting);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.getCentreX(), 100, 3);
    EXPECT_LT(ink.getY(), 8);
    EXPECT_LT(ink.getBottom(), 20);

    scale.setTooltip("Latency compensation of the sidechain input, in samples, applied before plotting.");
    moveTo(scale);
    for (int tick = 0; tick < 2; ++tick)
        panel.timerCallback();
    ASSERT_TRUE(panel.isScrolling());
    // Scrolling text is clipped to 16..184, the width inside the padding. Its ink reaches past
    // 175, so the text is cut rather than scaled down, and it sits centred vertically near y 20,
    // unlike fitting text.
    const auto start = snapshot(panel);
    const auto startInk = opaqueInk(start);
    EXPECT_GE(startInk.getX(), 16);
    EXPECT_LE(startInk.getRight(), 184);
    EXPECT_GT(startInk.getRight(), 175); // clipped, not shrunk
    EXPECT_NEAR(startInk.getCentreY(), 20, 4);

    // The 60 pause ticks plus 10 steps give offset 10. More than 50 changed pixels inside the
    // padding show that the glyphs moved, while the ink still stays within the padding.
    for (int tick = 0; tick < 60 + 10; ++tick)
        panel.timerCallback();
    ASSERT_EQ(panel.getScrollOffset(), 10.0f);
    const auto scrolled = snapshot(panel);
    EXPECT_LE(opaqueInk(scrolled).getRight(), 184);
    EXPECT_GE(opaqueInk(scrolled).getX(), 16);
    int moved = 0;
    for (int x = 16; x < 184; ++x)
        for (int y = 0; y < 40; ++y)
            moved += start.getPixelAt(x, y) != scrolled.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(moved, 50);

    // The status line as the editor shows it.
    panel.setStyle(ui_core::TooltipDisplayRoles::StatusLine());
    panel.setSize(400, 28);
    moveTo(smoothing);
    panel.timerCallback();
    savePng(onBackdrop(snapshot(panel), 8), "tooltip-status-line");
    panel.setSize(300, 28);
    moveTo(scale);
    for (int tick = 0; tick < 2 + 60 + 40; ++tick)
        panel.timerCallback();
    savePng(onBackdrop(snapshot(panel), 8), "tooltip-status-line-scrolled");
}
} // namespace
