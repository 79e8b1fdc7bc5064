// The control strip as its own part, in a plain host: its selectors take their labels from the parameter layout,
// its layout, the live and frozen looks, its pop-up panels and its attachments.
#include "EditorFixture.h"
#include "editor/ControlStrip.h"

#include <thread>

namespace
{
class ControlStripTest : public EditorFixture
{
protected:
    ControlStripTest()
    {
        strip.refreshStyles();
        strip.addTo(host);
        strip.attach();
        // Set after attach, so layouts counts only requests made from here on.
        strip.onLayoutChanged = [this] { ++layouts; };
        host.setSize(700, 68);
        // Lays the strip out over the host's full 700 x 68.
        strip.layout(host.getLocalBounds(), 68);
    }

    static juce::StringArray labelsOf(ui_core::InlineComboBox& box)
    {
        juce::StringArray labels;
        for (const auto& option : box.getOptions())
            labels.add(option.label);
        return labels;
    }

    juce::Component host;
    ControlStrip strip { processor->parameters, processor->undoManager };
    int layouts = 0;
};

TEST_F(ControlStripTest, SelectorsListTheChoicesOfTheirParameters)
{
    const std::pair<ui_core::InlineComboBox*, const char*> selectors[] = {
        { &strip.getAlgorithmCombo(), ParameterIds::captureAlgorithm },
        { &strip.getCaptureLengthCombo(), ParameterIds::captureLength },
        { &strip.getModeCombo(), ParameterIds::visualizationMode },
        { &strip.getTimeWindowCombo(), ParameterIds::timeWindow },
    };
    for (const auto& [box, id] : selectors)
    {
        // Each selector's parameter must be a choice parameter, and its choices are the selector's
        // labels in order.
        const auto* choice = dynamic_cast<juce::AudioParameterChoice*>(processor->parameters.getParameter(id));
        ASSERT_NE(choice, nullptr) << id;
        EXPECT_EQ(labelsOf(*box), choice->choices) << id;
        EXPECT_EQ(box->getOptions().front().id, 1) << "option n + 1 stands for choice n";
    }
    // Live and frozen swap Mode for Algorithm and Time Window for Capture Length, so each swapped
    // pair shares one width.
    EXPECT_EQ(strip.getAlgorithmCombo().getWidth(), strip.getModeCombo().getWidth());
    EXPECT_EQ(strip.getCaptureLengthCombo().getWidth(), strip.getTimeWindowCombo().getWidth());
}

TEST_F(ControlStripTest, LiveAndFrozenLooksShowTheirOwnControls)
{
    struct Look
    {
        bool frozen;
        std::vector<juce::Component*> shown, hidden, enabled, disabled;
    };
    // The frozen look is the live one with every list swapped: what live shows, frozen hides, and
    // what live enables, frozen disables.
    const Look looks[] = {
        { false,
          { &strip.getModeCombo(), &strip.getTimeWindowCombo() },
          { &strip.getAlgorithmCombo(), &strip.getCaptureLengthCombo() },
          { &strip.getFreezeButton(), &strip.getScaleDisplay(), &strip.getLatencyXBox(), &strip.getLatencyYBox() },
          { &strip.getPlayButton(), &strip.getSaveButton(), &strip.getSmoothingDisplay() } },
        { true,
          { &strip.getAlgorithmCombo(), &strip.getCaptureLengthCombo() },
          { &strip.getModeCombo(), &strip.getTimeWindowCombo() },
          { &strip.getPlayButton(), &strip.getSaveButton(), &strip.getSmoothingDisplay() },
          { &strip.getFreezeButton(), &strip.getScaleDisplay(), &strip.getLatencyXBox(), &strip.getLatencyYBox() } },
    };
    for (const auto& look : looks)
    {
        SCOPED_TRACE(look.frozen ? "frozen" : "live");
        strip.showFrozen(look.frozen);
        strip.layout(host.getLocalBounds(), 68);
        for (auto* c : look.shown)
            EXPECT_TRUE(c->isVisible()) << c->getName();
        for (auto* c : look.hidden)
            EXPECT_FALSE(c->isVisible()) << c->getName();
        for (auto* c : look.enabled)
            EXPECT_TRUE(c->isEnabled()) << c->getName();
        for (auto* c : look.disabled)
            EXPECT_FALSE(c->isEnabled()) << c->getName();
        // In both looks the smoothing display ends 8 px short of the host's right edge, at 692.
        EXPECT_EQ(strip.getSmoothingDisplay().getRight(), 700 - 8);
    }

    // The time window only matters in time mode.
    strip.showFrozen(false);
    // In live mode the time window starts disabled. It is enabled only after the mode parameter
    // changes and timeWindowFollowsMode is called.
    EXPECT_FALSE(strip.getTimeWindowCombo().isEnabled());
    setPlain(ParameterIds::visualizationMode, 1.0f);
    strip.timeWindowFollowsMode();
    EXPECT_TRUE(strip.getTimeWindowCombo().isEnabled());
}

TEST_F(ControlStripTest, APopUpPanelOpensAboveItsReadOutAndAsksForALayout)
{
    strip.getScaleDisplay().onShowControls();
    EXPECT_TRUE(strip.getScaleControlsPanel().isVisible());
    // Opening the panel asks for one layout, and closing it asks for another.
    EXPECT_EQ(layouts, 1);
    strip.layout(host.getLocalBounds(), 68);
    const auto display = strip.getScaleDisplay().getBounds();
    // After layout the panel is 100 px tall, ends where the display starts, and shares its x and
    // width.
    EXPECT_EQ(strip.getScaleControlsPanel().getBounds(), display.withY(display.getY() - 100).withHeight(100));
    strip.getScaleDisplay().onHideControls();
    EXPECT_FALSE(strip.getScaleControlsPanel().isVisible());
    EXPECT_EQ(layouts, 2);
}

TEST_F(ControlStripTest, AutomationOffTheMessageThreadReachesTheControlsOnlyWhenServed)
{
    auto* parameter = processor->parameters.getParameter(ParameterIds::latencyX);
    // The value is set on another thread and that thread is joined, so the change is complete
    // before the checks.
    std::thread([parameter] { parameter->setValueNotifyingHost(parameter->convertTo0to1(12.5f)); }).join();
    // The box keeps its old value until serveParameterChanges runs on this thread.
    EXPECT_NE(strip.getLatencyXBox().getValue(), 12.5);
    strip.serveParameterChanges();
    EXPECT_DOUBLE_EQ(strip.getLatencyXBox().getValue(), 12.5);
}
} // namespace
