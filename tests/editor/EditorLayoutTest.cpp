/*
 * Checks the editor's layout. The strip's controls must sit at fixed positions at several window
 * sizes, and no visible control may overlap another or leave the editor. Other checks cover
 * default widths, where the popup panels open, review snapshots, and whether the opaque plot
 * matches compositing over the editor's fill. Each test drives state through the fixture's
 * openEditor, click, feed, setPlain and timerCallback. Clicking freeze swaps the right-hand row:
 * live shows the mode and time window combos, frozen shows the algorithm and capture length combos
 * in their places.
 */
#include "EditorFixture.h"

#include "support/ReviewImages.h"

#include <algorithm>

namespace
{
using EditorLayoutTest = EditorFixture;

// Parameterised on a width and height pair, supplied by the instantiation below, so each test here
// runs once per size.
class EditorLayoutAtSize : public EditorFixture, public ::testing::WithParamInterface<juce::Point<int>>
{
};

TEST_P(EditorLayoutAtSize, ControlsSitWhereTheStripPutsThem)
{
    auto& ed = openEditor();
    auto& strip = ed.getControlStrip();
    const int w = GetParam().x, h = GetParam().y;
    ed.setSize(w, h);
    // The strip is 68 pixels tall at the bottom and the plot fills everything above it; at 700 by
    // 550, top is 482.
    const int top = h - 68;

    EXPECT_EQ(strip.getBackground().getBounds(), juce::Rectangle<int>(0, top, w, 68));
    EXPECT_EQ(ed.getVisualizer().getBounds(), juce::Rectangle<int>(0, 0, w, top));
    EXPECT_EQ(strip.getLogoButton().getBounds(), juce::Rectangle<int>(0, top, 68, 68));
    // The status line is inset 72 pixels from each side and ends 4 pixels above the bottom; at 700
    // by 550 it is (72, 532, 556, 14).
    EXPECT_EQ(ed.getTooltipPanel().getBounds(), juce::Rectangle<int>(72, h - 18, w - 144, 14));
    // The three buttons start after the 68 pixel logo at offsets 24, 71 and 118, a step of 47: 43
    // pixels of button plus a 4 pixel gap.
    EXPECT_EQ(strip.getPlayButton().getBounds(), juce::Rectangle<int>(68 + 24, top + 3, 43, 43));
    EXPECT_EQ(strip.getFreezeButton().getBounds(), juce::Rectangle<int>(68 + 71, top + 3, 43, 43));
    EXPECT_EQ(strip.getSaveButton().getBounds(), juce::Rectangle<int>(68 + 118, top + 3, 43, 43));

    // Right to left without gaps, live: smoothing, time window, mode, Y lag, X lag, scale.
    auto expectRow = [&](std::initializer_list<juce::Component*> rightToLeft) {
        // The row starts 8 pixels in from the right edge; each control's right edge must equal the
        // left edge of the one checked before it, so any gap or overlap fails.
        int right = w - 8;
        for (auto* c : rightToLeft)
        {
            EXPECT_TRUE(c->isVisible()) << c->getName();
            EXPECT_EQ(c->getRight(), right) << c->getName();
            EXPECT_EQ(c->getY(), top);
            EXPECT_EQ(c->getHeight(), 50);
            right = c->getX();
        }
    };
    expectRow({ &strip.getSmoothingDisplay(), &strip.getTimeWindowCombo(), &strip.getModeCombo(),
                &strip.getLatencyYBox(), &strip.getLatencyXBox(), &strip.getScaleDisplay() });
    EXPECT_FALSE(strip.getAlgorithmCombo().isVisible());
    EXPECT_FALSE(strip.getCaptureLengthCombo().isVisible());

    // After freezing, capture length and algorithm must take exactly the slots that time window
    // and mode held, with the outer four controls unmoved.
    click(strip.getFreezeButton());
    expectRow({ &strip.getSmoothingDisplay(), &strip.getCaptureLengthCombo(), &strip.getAlgorithmCombo(),
                &strip.getLatencyYBox(), &strip.getLatencyXBox(), &strip.getScaleDisplay() });
    EXPECT_FALSE(strip.getModeCombo().isVisible());
    EXPECT_FALSE(strip.getTimeWindowCombo().isVisible());
}

TEST_P(EditorLayoutAtSize, NoControlOverlapsAnotherOrLeavesTheEditor)
{
    auto& ed = openEditor();
    auto& strip = ed.getControlStrip();
    ed.setSize(GetParam().x, GetParam().y);
    for (const bool frozen : { false, true })
    {
        if (frozen)
            click(strip.getFreezeButton());
        std::vector<juce::Component*> controls {
            &strip.getLogoButton(),      &strip.getPlayButton(),         &strip.getFreezeButton(),
            &strip.getSaveButton(),      &strip.getScaleDisplay(),       &strip.getLatencyXBox(),
            &strip.getLatencyYBox(),     &strip.getSmoothingDisplay(),   &strip.getAlgorithmCombo(),
            &strip.getCaptureLengthCombo(), &strip.getModeCombo(),       &strip.getTimeWindowCombo(),
            &ed.getTooltipPanel()
        };
        // Hidden controls are dropped, so only what is shown must fit and stay apart.
        controls.erase(std::remove_if(controls.begin(), controls.end(), [](auto* c) { return ! c->isVisible(); }),
                       controls.end());
        // Starting j at i + 1 tests each pair once.
        for (size_t i = 0; i < controls.size(); ++i)
        {
            EXPECT_TRUE(ed.getLocalBounds().contains(controls[i]->getBounds())) << controls[i]->getName();
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i]->getBounds().intersects(controls[j]->getBounds()))
                    << controls[i]->getName() << " overlaps " << controls[j]->getName() << (frozen ? " (frozen)" : " (live)");
        }
    }
}

// The sizes are the default 700 by 550, the 600 by 400 minimum, the 1600 by 2000 maximum, and a
// wide but short 1600 by 400.
INSTANTIATE_TEST_SUITE_P(Sizes, EditorLayoutAtSize,
                         ::testing::Values(juce::Point<int>(700, 550), juce::Point<int>(600, 400),
                                           juce::Point<int>(1600, 2000), juce::Point<int>(1600, 400)));

TEST_F(EditorLayoutTest, StartsAtTheDefaultSizeWithPairedWidths)
{
    auto& ed = openEditor();
    auto& strip = ed.getControlStrip();
    EXPECT_EQ(ed.getWidth(), 700);
    EXPECT_EQ(ed.getHeight(), 550);
    EXPECT_EQ(strip.getScaleDisplay().getWidth(), 122);
    EXPECT_EQ(strip.getSmoothingDisplay().getWidth(), 72);
    EXPECT_EQ(strip.getLatencyXBox().getWidth(), strip.getLatencyYBox().getWidth());
    EXPECT_EQ(strip.getAlgorithmCombo().getWidth(), strip.getModeCombo().getWidth());
    EXPECT_EQ(strip.getCaptureLengthCombo().getWidth(), strip.getTimeWindowCombo().getWidth());

    // The lag boxes fit "512.00" in their value font.
    const auto& style = strip.getLatencyXBox().getStyle();
    // The lag box must be at least as wide as "512.00" measured in its own value font, rounded up
    // to whole pixels.
    EXPECT_GE(strip.getLatencyXBox().getWidth(), (int) std::ceil(style.valueFont.getStringWidthFloat("512.00")));
}

TEST_F(EditorLayoutTest, PopupPanelsOpenAboveTheirDisplays)
{
    auto& ed = openEditor();
    auto& strip = ed.getControlStrip();
    // Calls the display's callback directly instead of clicking it.
    strip.getScaleDisplay().onShowControls();
    EXPECT_TRUE(strip.getScaleControlsPanel().isVisible());
    const auto display = strip.getScaleDisplay().getBounds();
    // The panel is 100 pixels tall, with the display's x and width, and ends where the display
    // starts; at the default size the display's top is 482, so the panel spans 382 to 482.
    EXPECT_EQ(strip.getScaleControlsPanel().getBounds(), display.withY(display.getY() - 100).withHeight(100));

    // The smoothing panel only opens while its display is enabled, which it is only while frozen.
    strip.getSmoothingDisplay().onShowControls();
    EXPECT_FALSE(strip.getSmoothingControlsPanel().isVisible());
    click(strip.getFreezeButton());
    // Freezing also closes the scale panel that was left open.
    EXPECT_FALSE(strip.getScaleControlsPanel().isVisible());
    strip.getSmoothingDisplay().onShowControls();
    const auto smoothing = strip.getSmoothingDisplay().getBounds();
    EXPECT_EQ(strip.getSmoothingControlsPanel().getBounds(), smoothing.withY(smoothing.getY() - 100).withHeight(100));
}

TEST_F(EditorLayoutTest, RendersForReview)
{
    auto& ed = openEditor();
    auto& strip = ed.getControlStrip();
    // Snapshots the whole editor with its children at scale 1, saves it as a PNG for review, and
    // returns it for pixel checks.
    auto shoot = [&ed](const char* name) {
        const auto image = ed.createComponentSnapshot(ed.getLocalBounds(), true, 1.0f);
        test_support::saveReviewPng(image, "editor-renders", name);
        return image;
    };
    // A timer tick before any sidechain audio arrives leaves the warning card shown, which is the
    // first snapshot.
    ed.timerCallback();
    const auto warning = shoot("editor-no-sidechain");

    setPlain(ParameterIds::captureLength, 0);
    feed(20000);
    ed.timerCallback();
    const auto live = shoot("editor-live");
    // The strip is drawn below the plot, and the card is gone once the sidechain brings audio.
    EXPECT_NE(live.getPixelAt(350, 550 - 30), live.getPixelAt(350, 100));
    const auto cardCentre = ed.getWarningOverlay().getBounds().getCentre();
    // The same point at the card's centre must change once the card is hidden.
    EXPECT_NE(warning.getPixelAt(cardCentre.x, cardCentre.y), live.getPixelAt(cardCentre.x, cardCentre.y));

    click(strip.getFreezeButton());
    ASSERT_TRUE(waitForRefit());
    strip.getSmoothingDisplay().onShowControls();
    // Lets queued messages run so the smoothing panel is painted in the frozen snapshot.
    pumpMessagesFor(std::chrono::milliseconds(100));
    shoot("editor-frozen");

    // Mode 1 is time mode.
    setPlain(ParameterIds::visualizationMode, 1);
    click(strip.getPlayButton());
    ed.timerCallback();
    shoot("editor-time");
}
} // namespace

namespace
{
// The plot declares itself opaque and paints the editor's background under its own rounded edge, so that JUCE skips
// the editor's fill beneath it: every pixel must be what the plot drawn over the editor's fill gives.
TEST_F(EditorLayoutTest, TheOpaquePlotPaintsWhatTheEditorBehindItWould)
{
    // The sidechain audio is fed first so the plot has content to draw over its rounded edge.
    auto& ed = openEditor();
    setPlain(ParameterIds::captureLength, 0);
    feed(20000);
    ed.timerCallback();
    auto& plot = ed.getVisualizer();
    ASSERT_TRUE(plot.isOpaque());
    // The fractional scale 1.5 puts the plot's edges on partial pixels, where the two paths are
    // most likely to differ.
    for (const float scale : { 1.0f, 1.5f, 2.0f })
    {
        const auto opaque = ed.createComponentSnapshot(ed.getLocalBounds(), true, scale);
        // With no underlay colour the plot stops declaring itself opaque, so JUCE paints the
        // editor's fill beneath it; that snapshot is the reference.
        plot.setUnderlayColour(std::nullopt);
        ASSERT_FALSE(plot.isOpaque());
        const auto overEditor = ed.createComponentSnapshot(ed.getLocalBounds(), true, scale);
        // The underlay is set back to the editor's background colour, so the next scale starts
        // opaque again.
        plot.setUnderlayColour(ed.getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));

        ASSERT_EQ(opaque.getBounds(), overEditor.getBounds());
        int differing = 0;
        // Every differing pixel is counted, but only the first four are reported, which keeps the
        // output short; the total is checked after the loop.
        for (int y = 0; y < opaque.getHeight(); ++y)
            for (int x = 0; x < opaque.getWidth(); ++x)
                if (opaque.getPixelAt(x, y) != overEditor.getPixelAt(x, y) && ++differing <= 4)
                    ADD_FAILURE() << "scale " << scale << " at " << x << ", " << y << ": "
                                  << opaque.getPixelAt(x, y).toString() << " instead of "
                                  << overEditor.getPixelAt(x, y).toString();
        EXPECT_EQ(differing, 0) << "scale " << scale;
    }
}
} // namespace
