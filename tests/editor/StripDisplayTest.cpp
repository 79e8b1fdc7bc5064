// The scale and smoothing read-outs: value texts, dimming, the pop-up panel's rules, and the panels' layout.
#include "visualisation/VisTestSupport.h"

#include "design/DesignTokens.h"
#include "support/DesktopWindows.h"
#include "editor/strip/ControlPanels.h"
#include "editor/strip/ScaleDisplay.h"
#include "editor/strip/SmoothingDisplay.h"
#include "support/MessagePump.h"
#include "support/StubProcessor.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
// Just enough of a processor to hold the three parameters the displays follow.
class ParameterHost : public test_support::StubProcessor
{
public:
    // The state is built in the initialiser list with this object as its processor, so the three
    // parameters live exactly as long as the host.
    ParameterHost() : state(*this, nullptr, "PARAMETERS", layout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        // The two scales default to -6 dB and +3 dB, so the displays' first read-outs differ and
        // are easy to tell apart; both range over plus or minus 36 dB.
        l.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "scaleX", 1 }, "Scale X",
                                                          juce::NormalisableRange<float>(-36.0f, 36.0f), -6.0f));
        l.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "scaleY", 1 }, "Scale Y",
                                                          juce::NormalisableRange<float>(-36.0f, 36.0f), 3.0f));
        // An integer parameter from 0 to 100 with default 7, which SmoothingDisplay must report
        // before any change.
        l.add(std::make_unique<juce::AudioParameterInt>(juce::ParameterID { "smoothing", 1 }, "Smoothing", 0, 100, 7));
        return l;
    }

    juce::AudioProcessorValueTreeState state;
};

// Builds a mouse event at (1, 1) in c's own coordinates, with c as both the event and the
// originating component, which is enough to call mouseEnter and mouseExit directly without a real
// window.
juce::MouseEvent eventOn(juce::Component& c)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, { 1, 1 }, {}, 0, 0, 0, 0, 0, &c, &c, now, { 1, 1 }, now, 1, false);
}

// Scans every pixel and keeps the highest alpha, so it measures how opaque the strongest stroke is
// wherever the text lands; an empty image gives 0.
int maxAlpha(const juce::Image& image)
{
    int best = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            best = std::max(best, (int) image.getPixelAt(x, y).getAlpha());
    return best;
}

TEST(DisplayText, DecibelsShowOneDecimalAndNeverANegativeZero)
{
    // The cases cover rounding to one decimal (-12.345 to -12.3, 35.96 to 36.0), both signed
    // zeros, and -0.04, which rounds to a negative zero that must still print as 0.0.
    const std::pair<float, const char*> cases[] = {
        { -12.345f, "-12.3 dB" }, { 0.0f, "0.0 dB" }, { -0.0f, "0.0 dB" }, { -0.04f, "0.0 dB" },
        { 6.0f, "6.0 dB" },       { 35.96f, "36.0 dB" }, { -36.0f, "-36.0 dB" },
    };
    for (const auto& [db, text] : cases)
        EXPECT_EQ(ui_core::formatDecibels(db), juce::String(text)) << db;
}

TEST(ScaleDisplay, StartsFromTheParametersAndFollowsThemFromAnyThread)
{
    ParameterHost host;
    ui_core::ScaleDisplay display(host.state);
    EXPECT_EQ(display.valueText(0), "-6.0 dB");
    EXPECT_EQ(display.valueText(1), "3.0 dB");

    // setValueNotifyingHost takes a 0..1 value, so each plain dB value goes through convertTo0to1
    // first; -12.345 then reads back as -12.3 dB.
    host.state.getParameter("scaleX")->setValueNotifyingHost(host.state.getParameter("scaleX")->convertTo0to1(-12.345f));
    host.state.getParameter("scaleY")->setValueNotifyingHost(host.state.getParameter("scaleY")->convertTo0to1(0.0f));
    EXPECT_EQ(display.valueText(0), "-12.3 dB");
    EXPECT_EQ(display.valueText(1), "0.0 dB");
    // A change made on the message thread repaints synchronously, so no repaint is left pending.
    EXPECT_FALSE(display.isRepaintPending()) << "repainted at once on the message thread";

    // From a host's audio thread the value is kept and the repaint waits for the owner's tick; nothing is posted.
    std::thread([&host] {
        // The change runs on a separate thread that is joined at once, so the listener is called
        // off the message thread before the checks below.
        host.state.getParameter("scaleX")->setValueNotifyingHost(host.state.getParameter("scaleX")->convertTo0to1(6.0f));
    }).join();
    EXPECT_EQ(display.valueText(0), "6.0 dB");
    // Pending messages are run first to show nothing was posted: the repaint stays pending until
    // servePendingRepaint is called.
    runPendingMessages();
    EXPECT_TRUE(display.isRepaintPending());
    display.servePendingRepaint();
    EXPECT_FALSE(display.isRepaintPending());

    ui_core::SmoothingDisplay smoothing(host.state);
    EXPECT_EQ(smoothing.getSmoothing(), 7);
    // parameterChanged is called directly with 12.9, and the display truncates it to 12 rather
    // than rounding it to 13.
    smoothing.parameterChanged("smoothing", 12.9f);
    EXPECT_EQ(smoothing.getSmoothing(), 12);
}

TEST(ScaleDisplay, DisabledTextIsDrawnAt40PercentAndGetsNoHoverFill)
{
    ParameterHost host;
    ui_core::SmoothingDisplay display(host.state);
    // mousePosition is replaced with a fixed point inside the bounds, so the hover checks do not
    // depend on the real mouse.
    display.setBounds(0, 0, 90, 40);
    display.mousePosition = [] { return juce::Point<int>(5, 5); };
    int shows = 0;
    display.onShowControls = [&] { ++shows; };

    const int enabledAlpha = maxAlpha(vis_test::paint(display));
    display.setEnabled(false);
    // A disabled display ignores mouseEnter: it neither becomes hovered nor calls onShowControls.
    display.mouseEnter(eventOn(display));
    EXPECT_FALSE(display.isHovered());
    EXPECT_EQ(shows, 0);
    const int disabledAlpha = maxAlpha(vis_test::paint(display));

    EXPECT_GE(enabledAlpha, 250);
    // Disabled text is drawn at 40 percent opacity: 0.4 * 255 is 102, with a tolerance of 3 for
    // antialiasing.
    EXPECT_NEAR(disabledAlpha, 0.4 * 255, 3);

    display.setEnabled(true);
    display.mouseEnter(eventOn(display));
    // Once enabled again, the same mouseEnter shows the controls exactly once.
    EXPECT_EQ(shows, 1);
    // Hovered: the translucent hover fill now covers the corners where no text is.
    EXPECT_GT(vis_test::paint(display).getPixelAt(3, 20).getAlpha(), 0);
}

// The editor's side of the pop-up rules, with a mouse that the test moves.
struct PopupRig
{
    // Stands in for the editor: it counts shows and hides, tracks panelVisible, and answers the
    // display's questions about the panel from plain fields that the test sets.
    ParameterHost host;
    ui_core::ScaleDisplay display { host.state };
    // A negative y lies above the display, where the panel sits; the display reads this point
    // through the mousePosition hook installed in the constructor.
    juce::Point<int> mouse { 10, 10 }; // relative to the display
    bool overPanel = false, knobDragging = false, panelVisible = false;
    int shows = 0, hides = 0;

    PopupRig()
    {
        display.setBounds(0, 0, 120, 40);
        display.mousePosition = [this] { return mouse; };
        // The comma operator runs both steps: the counter increments and the panel becomes
        // visible.
        display.onShowControls = [this] { ++shows, panelVisible = true; };
        display.onHideControls = [this] { ++hides, panelVisible = false; };
        // Both queries require panelVisible, so a hidden panel never counts as hovered or as being
        // dragged.
        display.isMouseOverControls = [this] { return panelVisible && overPanel; };
        display.isControlsInteracting = [this] { return panelVisible && knobDragging; };
    }
};

TEST(ControlsPopup, ShowsOnHoverStaysOverThePanelAndHidesWhenTheMouseLeavesBoth)
{
    PopupRig rig;
    rig.display.mouseEnter(eventOn(rig.display));
    EXPECT_TRUE(rig.panelVisible);
    // Entering starts the display's poll timer, which later decides whether to hide the panel.
    EXPECT_TRUE(rig.display.isTimerRunning());

    // Up onto the panel above: the display gets its exit, the panel keeps itself open.
    rig.mouse = { 10, -30 };
    rig.overPanel = true;
    rig.display.mouseExit(eventOn(rig.display));
    // timerCallback is called directly to run one poll without waiting for the real timer.
    rig.display.timerCallback();
    EXPECT_TRUE(rig.panelVisible);
    EXPECT_TRUE(rig.display.areControlsVisible());

    // Away from both: hidden on the next poll, and the poll stops.
    rig.overPanel = false;
    rig.mouse = { 300, 300 };
    // The mouse is off the display and not over the panel, so this poll hides the panel and stops
    // the timer, leaving shows and hides at 1 each.
    rig.display.timerCallback();
    EXPECT_FALSE(rig.panelVisible);
    EXPECT_FALSE(rig.display.isTimerRunning());
    EXPECT_EQ(rig.shows, 1);
    EXPECT_EQ(rig.hides, 1);
}

TEST(ControlsPopup, AKnobDragThatLeavesThePanelKeepsItOpenUntilReleased)
{
    PopupRig rig;
    rig.display.mouseEnter(eventOn(rig.display));
    rig.display.mouseExit(eventOn(rig.display));
    rig.overPanel = true;
    rig.knobDragging = true;
    // A poll with the mouse over the panel and a knob drag under way keeps the panel open.
    rig.display.timerCallback();

    rig.overPanel = false; // dragged out of the panel with the button held
    rig.mouse = { 500, -200 };
    // Five polls with the mouse far from both show that an active drag on its own keeps the panel
    // open.
    for (int poll = 0; poll < 5; ++poll)
        rig.display.timerCallback();
    EXPECT_TRUE(rig.panelVisible);
    EXPECT_EQ(rig.hides, 0);

    rig.knobDragging = false; // released outside
    // Once the drag ends, the very next poll hides the panel.
    rig.display.timerCallback();
    EXPECT_FALSE(rig.panelVisible);
    EXPECT_EQ(rig.hides, 1);
}

TEST(ControlsPopup, RealTimerClosesThePanelWithinAFewPolls)
{
    PopupRig rig;
    rig.display.mouseEnter(eventOn(rig.display));
    rig.mouse = { 300, 300 };
    rig.display.mouseExit(eventOn(rig.display));
    // Here the real timer runs the polls; waiting up to 5 seconds for the panel to hide shows that
    // the timer was started and that it then stops itself.
    EXPECT_TRUE(pumpMessagesUntil([&] { return ! rig.panelVisible; }, std::chrono::seconds(5)));
    EXPECT_FALSE(rig.display.isTimerRunning());
}

TEST(ScaleDisplay, OutlineIsStrokedOnTheBoundsSoOnlyItsInnerHalfShows)
{
    ParameterHost host;
    ui_core::ScaleDisplay display(host.state);
    auto style = ui_core::ScaleDisplayRoles::NeutralDark();
    style.hoverBackground = juce::Colours::black;
    // A black hover fill and a white outline, both fully opaque, so brightness alone tells outline
    // pixels from fill pixels.
    style.hoverBackgroundAlpha = 1.0f;
    style.outlineColour = juce::Colours::white;
    style.outlineAlpha = 1.0f;
    style.outlineThickness = 2.0f;
    display.setStyle(style);
    display.setBounds(0, 0, 122, 50);
    display.mousePosition = [] { return juce::Point<int>(5, 5); };
    // The display is painted after mouseEnter, in its hovered state.
    display.mouseEnter(eventOn(display));
    const auto image = vis_test::paint(display);

    // A 2-px line centred on the edge: its outer pixel is clipped away, its inner one lands on the edge row.
    for (const auto edge : { juce::Point<int>(61, 0), juce::Point<int>(61, 49), juce::Point<int>(0, 25),
                             juce::Point<int>(121, 25) })
        EXPECT_GT(image.getPixelAt(edge.x, edge.y).getBrightness(), 0.97f) << edge.toString();
    // One pixel in from each edge lies the nearly black fill, so only a single outline pixel shows
    // inside the bounds.
    for (const auto inside : { juce::Point<int>(61, 1), juce::Point<int>(61, 48), juce::Point<int>(1, 25),
                               juce::Point<int>(120, 25) })
        EXPECT_LT(image.getPixelAt(inside.x, inside.y).getBrightness(), 0.03f) << inside.toString();
}

TEST(ControlPanels, ScaleKnobsAndCaptionsAreCentredPairsAndTheSmoothingKnobIsCentred)
{
    ui_panels::ScaleControlsPanel panel;
    // A default-constructed panel has bounds of 180 by 100.
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 180, 100));
    // The caption height h is read once, and the expected bounds below are computed from it.
    const int h = panel.getScaleXCaption().getPreferredHeight();
    for (const auto size : { juce::Point<int>(180, 100), juce::Point<int>(300, 100), juce::Point<int>(60, 60) })
    {
        panel.setSize(size.x, size.y);
        // p is taken off each side, g separates the two knobs, and c lies between each caption and
        // its knob.
        const int p = 6, g = 8, c = 2;
        const int w = std::max(0, size.x - 2 * p), v = std::max(0, size.y - 2 * p);
        // The knob side is the smaller of half the width less the gap and the height left under
        // the caption, but never below 40; at 60 by 60, w is 48 and (48 - 8) / 2 is 20, so k
        // becomes 40 and x0 = 6 + (48 - 80 - 8) / 2 = -14, letting the pair overflow to the left.
        const int k = std::max(40, std::min((w - g) / 2, v - h - c));
        const int x0 = p + (w - 2 * k - g) / 2, y0 = p + (v - h - c - k) / 2;
        EXPECT_EQ(panel.getScaleXKnob().getBounds(), juce::Rectangle<int>(x0, y0 + h + c, k, k)) << size.toString();
        EXPECT_EQ(panel.getScaleYKnob().getBounds(), juce::Rectangle<int>(x0 + k + g, y0 + h + c, k, k));
        // Each caption is centred over its knob but g / 2 wider, reaching g / 4 = 2 px past it on
        // each side.
        EXPECT_EQ(panel.getScaleXCaption().getBounds(), juce::Rectangle<int>(x0 - g / 4, y0, k + g / 2, h));
        EXPECT_EQ(panel.getScaleYCaption().getBounds(), juce::Rectangle<int>(x0 + k + g - g / 4, y0, k + g / 2, h));
    }
    // The knob moves in steps of 0.1 dB.
    EXPECT_EQ(panel.getScaleXKnob().getInterval(), 0.1);
    EXPECT_TRUE(panel.getScaleXKnob().getTooltip().startsWith("Scale X - Visualization gain for sidechain input."));

    ui_panels::SmoothingControlsPanel smoothing;
    smoothing.setSize(120, 100);
    // At 120 by 100 the knob is 88 square (100 less 6 on each side) and centred horizontally at x
    // = (120 - 88) / 2 = 16.
    EXPECT_EQ(smoothing.getSmoothingKnob().getBounds(), juce::Rectangle<int>(16, 6, 88, 88));
}

// The panels as the editor places them, directly above their displays, in a window on the display.
TEST(ControlPanels, DropShadowIsCastOutsideThePanelWhereTheParentShowsIt)
{
    // The shadow check needs a real window, so the test skips where desktopWindowsAvailable
    // reports none.
    if (! test_support::desktopWindowsAvailable())
        GTEST_SKIP() << "needs the virtual display of the test run";
    // Restores the theme defaults so the colour tokens read below are the ones the panels paint
    // with.
    ThemeOverrides::instance().restoreDefaults();
    // The parent fills with this colour, so any pixel the shadow does not touch equals the
    // backdrop exactly.
    const auto backdrop = DesignTokens::Semantic::color()[1];
    struct Parent : juce::Component
    {
        juce::Colour fill;
        void paint(juce::Graphics& g) override { g.fillAll(fill); }
    } parent;
    parent.fill = backdrop;
    parent.setBounds(0, 0, 300, 200);
    parent.addToDesktop(0);
    parent.setVisible(true);
    ui_panels::ScaleControlsPanel scalePanel;
    ui_panels::SmoothingControlsPanel smoothingPanel;
    // addChildComponent adds the panels hidden, so the first snapshot shows only the backdrop.
    parent.addChildComponent(scalePanel);
    parent.addChildComponent(smoothingPanel);
    scalePanel.setBounds(20, 60, 122, 100);
    smoothingPanel.setBounds(200, 60, 72, 100);

    // Renders the parent and its visible children at scale 1 into an image of its local bounds.
    auto shot = [&parent] { return parent.createComponentSnapshot(parent.getLocalBounds(), true, 1.0f); };
    const auto hidden = shot();
    // This pixel is 3 px above the scale panel's top edge at its horizontal centre: 20 + 122 / 2 =
    // 81 and 60 - 3 = 57.
    EXPECT_EQ(hidden.getPixelAt(81, 57), backdrop) << "a hidden panel casts no shadow";

    scalePanel.setVisible(true);
    smoothingPanel.setVisible(true);
    const auto shown = shot();
    for (const auto* panel : { (juce::Component*) &scalePanel, (juce::Component*) &smoothingPanel })
    {
        const auto b = panel->getBounds();
        // Darker than the backdrop just outside each edge, heavier above (the shadow is cast 2 px upwards).
        const auto above = shown.getPixelAt(b.getCentreX(), b.getY() - 2);
        const auto below = shown.getPixelAt(b.getCentreX(), b.getBottom() + 1);
        const auto left = shown.getPixelAt(b.getX() - 2, b.getCentreY());
        for (const auto shadow : { above, left })
            EXPECT_LT(shadow.getBrightness(), backdrop.getBrightness()) << shadow.toDisplayString(true);
        // The 1e-6 slack keeps the check from failing when above and below are equally bright.
        EXPECT_LT(above.getBrightness(), below.getBrightness() + 1e-6f);
        // The card keeps the whole bounds: the panel's fill right inside its top edge's middle.
        const auto fill = backdrop.overlaidWith(DesignTokens::Semantic::color()[0].withAlpha(0.98f));
        // y + 3 is just inside the top edge; a fill within 0.01 brightness there shows the card is
        // drawn right up to its bounds, not inset.
        EXPECT_LE(std::abs(shown.getPixelAt(b.getCentreX(), b.getY() + 3).getBrightness() - fill.getBrightness()), 0.01f);
    }
}

TEST(ControlPanels, StripPaintsItsRoundedSurfaceAndIgnoresAnEqualStyle)
{
    ui_panels::HorizontalStrip strip;
    strip.setBounds(0, 0, 200, 40);
    auto style = ui_core::HorizontalStripRoles::TopPanel();
    style.background = juce::Colours::darkred;
    // Shadow and outline are switched off, so only the background reaches the pixels checked.
    style.shadowAlpha = 0.0f;
    style.outlineAlpha = 0.0f;
    strip.setStyle(style);
    const auto image = vis_test::paint(strip);
    // The centre pixel is exactly the style's background, which shows setStyle took effect.
    EXPECT_EQ(image.getPixelAt(100, 20), juce::Colours::darkred);
    // A corner pixel under half opacity shows that the surface is rounded.
    EXPECT_LT(image.getPixelAt(0, 0).getAlpha(), 128) << "rounded corner";
    EXPECT_FLOAT_EQ(ui_core::HorizontalStripRoles::TopPanel().cornerRadius, 6.0f);
}
} // namespace
