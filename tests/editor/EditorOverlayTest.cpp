/*
 * Checks the rules for showing the sidechain warning card and where it sits, and that clicks on
 * the card fall through to the plot. It also checks that the status line shows the tooltip of the
 * control under the mouse. Visibility is set on the editor's timer tick, so each change of state
 * is followed by an explicit timerCallback before the check.
 */
#include "EditorFixture.h"

#include "OndrelVersion.h"

namespace
{
using EditorOverlayTest = EditorFixture;

TEST_F(EditorOverlayTest, SidechainWarningShowsOnlyWhenLiveInXYModeWithoutSidechain)
{
    auto& ed = openEditor();
    auto& card = ed.getWarningOverlay();
    ed.timerCallback();
    ASSERT_TRUE(card.isVisible()) << "nothing has arrived on the sidechain yet";
    // The card is 400 wide and centred over the plot: x = 350 − 200 = 150, and y = 482 / 2 −
    // height / 2.
    const int height = card.preferredHeight(400);
    EXPECT_EQ(card.getBounds(), juce::Rectangle<int>(700 / 2 - 200, (550 - 68) / 2 - height / 2, 400, height));

    feed(1024); // with the sidechain
    ed.timerCallback();
    EXPECT_FALSE(card.isVisible());

    // Audio without the sidechain brings the card back.
    feed(1024, sine, softClip, false);
    ed.timerCallback();
    EXPECT_TRUE(card.isVisible());

    setPlain(ParameterIds::visualizationMode, 1);
    ed.timerCallback();
    EXPECT_FALSE(card.isVisible()) << "time mode";
    setPlain(ParameterIds::visualizationMode, 0);
    ed.timerCallback();
    EXPECT_TRUE(card.isVisible());

    click(ed.getControlStrip().getFreezeButton());
    ed.timerCallback();
    EXPECT_FALSE(card.isVisible()) << "frozen";
}

TEST_F(EditorOverlayTest, ClicksOnTheWarningReachThePlot)
{
    auto& ed = openEditor();
    ed.timerCallback();
    auto& card = ed.getWarningOverlay();
    ASSERT_TRUE(card.isVisible());
    // The hit test at the card's centre finds the plot, not the card, so the card takes no mouse
    // input.
    EXPECT_EQ(ed.getComponentAt(card.getBounds().getCentre()), &ed.getVisualizer());

    bool contextMenuAsked = false;
    auto previous = ed.getVisualizer().onMouseEvent;
    // The plot's handler is replaced for this test and restored at the end, so later tests see the
    // original.
    ed.getVisualizer().onMouseEvent = [&](const juce::MouseEvent& e, const juce::String& name) {
        contextMenuAsked = contextMenuAsked || (name == "mouseDown" && e.mods.isRightButtonDown());
    };
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto where = card.getBounds().getCentre().toFloat();
    const juce::MouseEvent rightClick(source, where, juce::ModifierKeys::rightButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f,
                                      0.0f, &ed.getVisualizer(), &ed.getVisualizer(), juce::Time::getCurrentTime(),
                                      where, juce::Time::getCurrentTime(), 1, false);
    // The right click goes to whatever the hit test finds, so the check fails if the card ever
    // intercepts it.
    ed.getComponentAt(card.getBounds().getCentre())->mouseDown(rightClick);
    EXPECT_TRUE(contextMenuAsked);
    ed.getVisualizer().onMouseEvent = previous;
}

TEST_F(EditorOverlayTest, StatusLineFollowsTheControlUnderTheMouse)
{
    auto& ed = openEditor();
    auto& line = ed.getTooltipPanel();
    juce::Point<int> mouse;
    // The mouse position is supplied in editor-local coordinates and converted to screen
    // coordinates, so the test controls which control is under the "mouse".
    line.mouseScreenPosition = [&ed, &mouse] { return ed.localPointToGlobal(mouse).toFloat(); };

    // The status line polls the mouse every 100 ms; the test calls its tick directly.
    EXPECT_EQ(line.getTimerInterval(), 100);
    mouse = ed.getControlStrip().getFreezeButton().getBounds().getCentre();
    line.timerCallback();
    EXPECT_EQ(line.getText(), "Capture snapshot of the distortion.");

    mouse = ed.getControlStrip().getLatencyYBox().getBounds().getCentre();
    line.timerCallback();
    EXPECT_EQ(line.getText(), "Sample delay amount - latency compensation for main input.");

    mouse = ed.getControlStrip().getLogoButton().getBounds().getCentre();
    line.timerCallback();
    EXPECT_EQ(line.getText(), "Korvath Instruments Ondrel Durud v" + juce::String(ondrel::kProductVersion));

    mouse = ed.getVisualizer().getBounds().getCentre();
    line.timerCallback();
    // Over the plot the line is empty.
    EXPECT_TRUE(line.getText().isEmpty()) << "the plot has no tooltip";
}
} // namespace
