// The plot painted headlessly: traces on the expected pixels, the glow's reach, and the two layer caches.
#include "VisTestSupport.h"

#include "support/plot-reference/ReferenceLayer.h"
#include "visualisation/CpuPhosphorRenderer.h"

#include <gtest/gtest.h>

namespace
{
using vis_test::paint;
using vis_test::plainStyle;

TEST(PlotRendering, AHorizontalAndADiagonalLineLandOnTheirPixels)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 220, 120);
    // The horizontal line y = 0 maps to screen y 60, the middle of the inner rectangle's 10 to
    // 110.
    plot.setStyle(plainStyle(10.0f)); // inner (10, 10, 200, 100)

    plot.setPoints(vis_test::line({ -1, 0 }, { 1, 0 }));
    auto image = paint(plot);
    for (int x = 12; x < 208; x += 7)
    {
        EXPECT_GT(image.getPixelAt(x, 60).getBrightness(), 0.9f) << x;
        // Pixels four above and below the centre stay pure background, so the plain trace is only
        // a few pixels thick and has no glow.
        EXPECT_EQ(image.getPixelAt(x, 56), juce::Colours::black) << x;
        EXPECT_EQ(image.getPixelAt(x, 64), juce::Colours::black) << x;
    }
    // The margin is never painted, while the plot's background inside it is opaque black.
    EXPECT_EQ(image.getPixelAt(5, 60), juce::Colours::transparentBlack); // margin: outside the plot

    plot.setPoints(vis_test::line({ -1, -1 }, { 1, 1 }));
    image = paint(plot);
    for (double t : { 0.1, 0.25, 0.5, 0.75, 0.9 })
    {
        // The diagonal maps t to x = 10 + 200t and y = 110 - 100t; for example, t = 0.25 gives
        // (60, 85).
        const int x = (int) (10 + 200 * t), y = (int) (110 - 100 * t);
        EXPECT_GT(image.getPixelAt(x, y).getBrightness(), 0.5f) << t;
        EXPECT_EQ(image.getPixelAt(x, y - 8), juce::Colours::black) << t;
    }
    // At x 60 the diagonal is at y 85, so (60, 60) lies 25 pixels away and must stay background.
    EXPECT_EQ(image.getPixelAt(60, 60), juce::Colours::black);
}

TEST(PlotRendering, TimeModeNeedsTwoEqualTraces)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 120, 80);
    auto style = plainStyle();
    style.secondaryColour = juce::Colours::red;
    style.secondaryAlpha = 1.0f;
    style.secondaryWidth = 2.0f;
    plot.setStyle(style);

    // In this 80-high plot with no margin, +0.5 maps to y 20 and -0.5 to y 60. Three equal samples
    // each give flat lines, with the X trace in the primary colour and the Y trace in red.
    plot.setTimeSeries({ 0.5f, 0.5f, 0.5f }, { -0.5f, -0.5f, -0.5f });
    auto image = paint(plot);
    EXPECT_GT(image.getPixelAt(60, 20).getBrightness(), 0.9f);            // X at +0.5
    EXPECT_GT(image.getPixelAt(60, 60).getRed(), 200);                    // Y at -0.5
    EXPECT_LT(image.getPixelAt(60, 60).getGreen(), 40);

    // The X and Y series differ in length (3 against 2), so neither trace is drawn.
    plot.setTimeSeries({ 0.5f, 0.5f, 0.5f }, { -0.5f, -0.5f });
    image = paint(plot);
    EXPECT_EQ(image.getPixelAt(60, 20), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(60, 60), juce::Colours::black);

    plot.setTimeSeries({ 0.5f }, { -0.5f });
    // A single sample per series is also not drawn.
    EXPECT_EQ(paint(plot).getPixelAt(60, 20), juce::Colours::black);
}

TEST(PlotRendering, EachFeedDropsTheOtherModesData)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 120, 80);
    auto style = plainStyle();
    style.secondaryColour = juce::Colours::red;
    style.secondaryAlpha = 1.0f;
    plot.setStyle(style);
    const std::vector<float> x { 0.5f, 0.5f, 0.5f }, y { -0.5f, -0.5f, -0.5f };

    // X-Y, then time: the diagonal is gone at once; the next frame traces X alone at +0.5 (y = 20).
    plot.setPoints(vis_test::line({ -1, -1 }, { 1, 1 }));
    paint(plot);
    // The diagonal covers over 70 of the 80 rows, which confirms the X-Y path exists before the
    // switch.
    ASSERT_GT(plot.getPrimaryPath().getBounds().getHeight(), 70.0f);
    plot.setTimeSeries(x, y);
    // setTimeSeries clears the primary path straight away, before any paint.
    EXPECT_TRUE(plot.getPrimaryPath().isEmpty());
    auto image = paint(plot);
    EXPECT_NEAR(plot.getPrimaryPath().getBounds().getCentreY(), 20.0f, 0.5f);
    EXPECT_LT(plot.getPrimaryPath().getBounds().getHeight(), 1.0f);
    // In this 120 x 80 plot the diagonal at x 20 ran at y = 80 - 20 * 80 / 120, about 66.7, so
    // this pixel must now be background.
    EXPECT_EQ(image.getPixelAt(20, 66), juce::Colours::black); // where the diagonal ran

    // A trace too short to draw leaves nothing of the X-Y data behind either.
    plot.setPoints(vis_test::line({ -1, -1 }, { 1, 1 }));
    paint(plot);
    plot.setTimeSeries({ 0.5f }, { -0.5f });
    image = paint(plot);
    // A one-sample series draws no trace, yet the earlier X-Y path is still gone.
    EXPECT_TRUE(plot.getPrimaryPath().isEmpty());
    EXPECT_EQ(image.getPixelAt(20, 66), juce::Colours::black);

    // Time, then X-Y: both traces are gone at once; the next frame draws the diagonal and no Y trace.
    plot.setTimeSeries(x, y);
    paint(plot);
    ASSERT_FALSE(plot.getSecondaryPath().isEmpty());
    plot.setPoints(vis_test::line({ -1, -1 }, { 1, 1 }));
    EXPECT_TRUE(plot.getPrimaryPath().isEmpty());
    // setPoints clears both the primary and the secondary path in the same call.
    EXPECT_TRUE(plot.getSecondaryPath().isEmpty());
    image = paint(plot);
    EXPECT_TRUE(plot.getSecondaryPath().isEmpty());
    EXPECT_GT(plot.getPrimaryPath().getBounds().getHeight(), 70.0f);
    // The Y trace at -0.5 ran along y 60.
    EXPECT_EQ(image.getPixelAt(100, 60), juce::Colours::black); // where the Y trace ran
}

TEST(PlotRendering, GlowReachesBeyondTheCoreButNotBeyondTheCoveredRectangle)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 400, 300);
    // The line runs from screen (96, 150) to (304, 134) inside inner (70, 70, 260, 160).
    auto style = plainStyle(70.0f); // inner (70, 70, 260, 160)
    plot.setStyle(style);
    plot.setPoints(vis_test::line({ -0.8, 0 }, { 0.8, 0.2 }));
    const auto plain = paint(plot);

    style.glowEnabled = true;
    plot.setStyle(style);
    const auto glowing = paint(plot);

    // pad = width + reach * width * spread = 2 + 24 * 2 = 50: the covered rectangle is (20, 20, 360, 260).
    const juce::Rectangle<int> covered(20, 20, 360, 260);
    // The covered rectangle is the inner one grown by the pad on every side: 70 - 50 = 20 and 260
    // + 100 = 360. Outside it, the glowing and plain frames must match pixel for pixel.
    EXPECT_TRUE(vis_test::samePixels(plain, glowing, { 0, 0, 400, covered.getY() }));
    EXPECT_TRUE(vis_test::samePixels(plain, glowing, { 0, covered.getBottom(), 400, 300 - covered.getBottom() }));
    EXPECT_TRUE(vis_test::samePixels(plain, glowing, { 0, 0, covered.getX(), 300 }));
    EXPECT_TRUE(vis_test::samePixels(plain, glowing, { covered.getRight(), 0, 400 - covered.getRight(), 300 }));

    // A few pixels off the line, the plain plot is background and the glow has lit it.
    const auto mid = plot.normalizedToScreen({ 0.5, 0.55 }).toInt();
    // (0.5, 0.55) lands on the line's midpoint at screen (200, 142). Four pixels above, the plain
    // frame shows background, and 60 above, the glow has faded out.
    EXPECT_EQ(plain.getPixelAt(mid.x, mid.y - 4), juce::Colours::black);
    EXPECT_GT(glowing.getPixelAt(mid.x, mid.y - 4).getBrightness(), 0.05f);
    EXPECT_EQ(glowing.getPixelAt(mid.x, mid.y - 60), juce::Colours::black);
}

TEST(PlotRendering, CachesRebuildOnResizeStyleAndScaleAndAreReusedOtherwise)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 200, 150);
    auto style = plainStyle(4.0f);
    style.gridEnabled = true;
    style.cornerRadius = 6.0f;
    style.insetShadowEnabled = true;
    style.boundaryFadeEnabled = true;
    plot.setStyle(style);
    plot.setPoints(vis_test::tanhCurve(256));

    const auto& staticLayer = plot.getStaticLayerCache();
    const auto& bezelLayer = plot.getBezelCache();
    // Returns a pair of rebuild counts: the static layer first, then the bezel.
    auto counts = [&] { return std::make_pair(staticLayer.getRebuildCount(), bezelLayer.getRebuildCount()); };

    paint(plot);
    // The first paint builds each layer once, with the static image as wide as the 200-unit
    // component at scale 1.
    EXPECT_EQ(counts(), std::make_pair(1, 1));
    EXPECT_EQ(staticLayer.getImage().getWidth(), 200);

    paint(plot);
    plot.setPoints(vis_test::tanhCurve(128));
    paint(plot);
    EXPECT_EQ(counts(), std::make_pair(1, 1)) << "new data alone must reuse both layers";

    plot.setSize(240, 150);
    paint(plot);
    // A resize invalidates both layers.
    EXPECT_EQ(counts(), std::make_pair(2, 2));

    style.backgroundColour = juce::Colours::darkblue;
    plot.setStyle(style);
    plot.setStyle(style); // equal style: no invalidation
    paint(plot);
    // Only the first setStyle changed anything, so each count rose by one, not two.
    EXPECT_EQ(counts(), std::make_pair(3, 3));

    plot.setGridStrength(6.0f);
    paint(plot);
    EXPECT_EQ(counts(), std::make_pair(4, 3)) << "grid strength touches only the static layer";

    paint(plot, 2.0f);
    // Scale 2 rebuilds both layers; the static image becomes 240 * 2 = 480 pixels wide.
    EXPECT_EQ(counts(), std::make_pair(5, 4));
    EXPECT_EQ(staticLayer.getImage().getWidth(), 480);
    EXPECT_FLOAT_EQ(staticLayer.getScale(), 2.0f);
    paint(plot, 2.005f); // below the 0.01 threshold
    EXPECT_EQ(counts(), std::make_pair(5, 4));
    paint(plot, 1.0f);
    // Going back to scale 1 is a change of 1.0, so both layers rebuild again.
    EXPECT_EQ(counts(), std::make_pair(6, 5));
}

TEST(PlotRendering, ZeroSizePlotDrawsNothingAndHoldsNoImage)
{
    ui_core::WaveformVisualizer plot;
    plot.setStyle(plainStyle());
    plot.setPoints(vis_test::tanhCurve(64));
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    juce::Graphics g(image);
    // The plot never had setBounds, so it is zero-sized. Painting it must leave the 4 x 4 target
    // untouched and allocate no static image.
    plot.paintEntireComponent(g, true);
    EXPECT_FALSE(plot.getStaticLayerCache().getImage().isValid());
    EXPECT_EQ(image.getPixelAt(1, 1), juce::Colours::transparentBlack);
}

TEST(PlotRendering, ScaledPaintMatchesTheLogicalLayout)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 220, 120);
    plot.setStyle(plainStyle(10.0f));
    plot.setPoints(vis_test::line({ -1, 0 }, { 1, 0 }));
    const auto image = paint(plot, 2.0f);
    ASSERT_EQ(image.getWidth(), 440);
    // At scale 2 the logical line at y 60 lands on pixel row 120. Row 110, five logical units
    // away, is background, and x 10 (logical 5) is in the margin.
    EXPECT_GT(image.getPixelAt(200, 120).getBrightness(), 0.9f);
    EXPECT_EQ(image.getPixelAt(200, 110), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(10, 120), juce::Colours::transparentBlack);
}

TEST(PlotBezel, ShadowDarkensTheEdgeAndTheFadeCoversTheCorners)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 200, 120);
    auto style = plainStyle(8.0f);
    style.backgroundColour = juce::Colours::black;
    style.cornerRadius = 12.0f;
    style.insetShadowEnabled = true;
    style.insetShadowSize = 6.0f;
    style.boundaryFadeEnabled = true;
    style.boundaryFadeColour = juce::Colours::blue;
    plot.setStyle(style);
    // The inner rectangle is the outer one inset by the 12 radius, 8 + 12 = 20, so this vertical
    // line runs along its left edge.
    plot.setPoints(vis_test::line({ -1, -1 }, { -1, 1 }, 8)); // the left edge of the inner rectangle, x = 20
    const auto image = paint(plot);

    // Both the pixel outside the radius-12 rounded corner and the margin take the boundary fade
    // colour.
    EXPECT_EQ(image.getPixelAt(9, 9), juce::Colours::blue);   // outside the rounded corner
    EXPECT_EQ(image.getPixelAt(2, 60), juce::Colours::blue);  // margin
    // The trace at x = 20 lies deeper than the shadow (6 px from x = 8), so it stays bright.
    EXPECT_GT(image.getPixelAt(20, 60).getBrightness(), 0.5f);
    // Far from both the trace and the shadowed edge, the background stays pure black.
    EXPECT_EQ(image.getPixelAt(100, 60), juce::Colours::black);
}

TEST(PhosphorRenderer, GlowStrokeWidthAndBlurRadiusFollowTheTraceWidthAndIntensity)
{
    using R = ui_core::CpuPhosphorRenderer;
    R::Config c;
    c.width = 2.0f;
    c.intensity = 0.0f;
    // The glow stroke is 0.808 trace widths at intensity 0 and 1.6 at intensity 1. An alphaScale
    // of 0.5 at intensity 1 gives 1.2.
    EXPECT_FLOAT_EQ(R::strokeWidthFor(c), 0.808f * 2.0f);
    c.intensity = 1.0f;
    EXPECT_FLOAT_EQ(R::strokeWidthFor(c), 1.6f * 2.0f);
    c.alphaScale = 0.5f;
    EXPECT_FLOAT_EQ(R::strokeWidthFor(c), 1.2f * 2.0f);
    c.reach = 24.0f;
    c.spread = 1.0f;
    // The pad is width + reach * width * spread = 2 + 24 * 2 * 1 = 50.
    EXPECT_FLOAT_EQ(R::padFor(c), 50.0f);

    // Inputs 0.5 and 2 both give 2, 7 gives 7, and 40 is held at 31.
    EXPECT_EQ(R::blurRadiusFor(0.5f), 2);
    EXPECT_EQ(R::blurRadiusFor(2.0f), 2);
    EXPECT_EQ(R::blurRadiusFor(7.0f), 7);
    EXPECT_EQ(R::blurRadiusFor(40.0f), 31);
}

TEST(PhosphorRenderer, ImageIsReusedCountdownRunsAndARadiusChangeRestartsIt)
{
    ui_core::CpuPhosphorRenderer renderer;
    const juce::Point<float> line[] = { { 10, 10 }, { 90, 90 } };
    const juce::Rectangle<float> area(0, 0, 100, 100);

    // Width 2 and reach 12 are the default geometry, so configuring them starts no countdown.
    renderer.configure({ juce::Colours::white, 2.0f, 0.5f, 12.0f, 1.0f, 1.0f }); // the defaults' geometry
    EXPECT_EQ(renderer.framesRemaining, 0);
    // A reach change starts a countdown of 30. The following configure back to reach 12 does not
    // reset it, and each renderCoverage then takes one off.
    renderer.configure({ juce::Colours::white, 2.0f, 0.5f, 24.0f, 1.0f, 1.0f }); // reach change: countdown 30
    EXPECT_EQ(renderer.framesRemaining, 30);
    renderer.configure({ juce::Colours::white, 2.0f, 0.5f, 12.0f, 1.0f, 1.0f });
    renderer.renderCoverage(line, 2, ui_core::TraceStroke::Polyline, area);
    EXPECT_EQ(renderer.framesRemaining, 29);
    const auto* firstImage = renderer.getImage().getPixelData();
    // pad 2 + 12 * 2 = 26: covered (-26, -26, 152, 152), 76 x 76 pixels.
    EXPECT_EQ(renderer.getImage().getWidth(), 76);
    // The pad is 2 + 12 * 2 = 26, so the covered rectangle is the 100 area grown by 26 per side,
    // 152 units. The image holds it in 76 pixels, one pixel per two units.
    EXPECT_EQ(renderer.getImageBounds(), juce::Rectangle<float>(-26, -26, 152, 152));

    renderer.renderCoverage(line, 2, ui_core::TraceStroke::Polyline, area);
    // The same pixel data pointer shows that the second render drew into the existing image
    // instead of allocating a new one.
    EXPECT_EQ(renderer.getImage().getPixelData(), firstImage);
    EXPECT_EQ(renderer.framesRemaining, 28);

    renderer.configure({ juce::Colours::white, 8.0f, 0.5f, 12.0f, 1.0f, 1.0f });
    renderer.framesRemaining = 0;
    renderer.renderCoverage(line, 2, ui_core::TraceStroke::Polyline, area); // radius 2 -> 8 replaces the strategy
    EXPECT_EQ(renderer.getBlurRadius(), 8);
    // Width 8 moves the blur radius from 2 to 8. This restarts the zeroed countdown at 30, and
    // this render takes it to 29.
    EXPECT_EQ(renderer.framesRemaining, 29);

    renderer.releaseImage();
    EXPECT_FALSE(renderer.getImage().isValid());
    const auto before = renderer.framesRemaining;
    renderer.renderCoverage(line, 0, ui_core::TraceStroke::Polyline, area);
    // A zero-point trace returns before rendering: no image is allocated and the countdown is not
    // touched.
    EXPECT_EQ(renderer.framesRemaining, before) << "an empty trace is not rendered";
    EXPECT_FALSE(renderer.getImage().isValid());
}

TEST(PlotState, DisplayModeChangeDropsRendererImagesAndAsksForAFrame)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 200, 100);
    auto style = plainStyle();
    style.glowEnabled = true;
    plot.setStyle(style);
    plot.setPoints(vis_test::tanhCurve(64));
    paint(plot);
    ASSERT_TRUE(plot.getPrimaryRenderer().getImage().isValid());

    int stateChanges = 0;
    plot.onStateChanged = [&] { ++stateChanges; };
    // A fixed clock, then a vertical blank, clears the frame request left over from setPoints, so
    // the next pending request can only come from the mode change.
    plot.getFramePacer().setClock([] { return 1.0e6; });
    plot.getFramePacer().verticalBlank(); // flush what setPoints asked for
    plot.setDisplayMode(ui_core::DisplayMode::Scatter);
    // Switching mode releases the renderer's image, restarts its countdown at 30, requests a frame
    // and calls onStateChanged once.
    EXPECT_FALSE(plot.getPrimaryRenderer().getImage().isValid());
    EXPECT_EQ(plot.getPrimaryRenderer().framesRemaining, 30);
    EXPECT_TRUE(plot.getFramePacer().isPending());
    EXPECT_EQ(stateChanges, 1);
    // Setting the mode it already has changes nothing and fires no callback.
    plot.setDisplayMode(ui_core::DisplayMode::Scatter);
    EXPECT_EQ(stateChanges, 1);
}

TEST(PlotState, MouseEventsAreForwardedByName)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 50, 50);
    juce::StringArray names;
    plot.onMouseEvent = [&](const juce::MouseEvent&, const juce::String& name) { names.add(name); };
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // A single synthetic event at (5, 5), reused for every handler.
    const juce::MouseEvent e(source, { 5, 5 }, {}, 0, 0, 0, 0, 0, &plot, &plot, juce::Time::getCurrentTime(), { 5, 5 },
                             juce::Time::getCurrentTime(), 1, false);
    plot.mouseDown(e);
    plot.mouseDrag(e);
    plot.mouseUp(e);
    plot.mouseMove(e);
    plot.mouseExit(e);
    plot.mouseDoubleClick(e);
    // Each handler forwards the event with its own name, in the order the handlers were called.
    EXPECT_EQ(names.joinIntoString(","), "mouseDown,mouseDrag,mouseUp,mouseMove,mouseExit,mouseDoubleClick");
    bool self = true, children = true;
    // The bezel takes no clicks for itself or its children, so mouse events pass through it to the
    // plot.
    plot.getBezel().getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}
} // namespace

namespace
{
// The reference renderer's layer blit: the static layer's opaque middle blitted from its RGB copy gives the same
// pixels as the whole ARGB image.
TEST(ReferenceLayer, OpaqueCopyBlitsTheSamePixels)
{
    // Every combination of display scale 1 or 2 with an opaque or a translucent layer.
    for (const float scale : { 1.0f, 2.0f })
        for (const bool opaque : { true, false })
        {
            // The layer is a rounded rectangle with a faint one-unit line across it, so both the
            // corners and a blended stripe get compared.
            auto layer = [opaque](juce::Graphics& g)
            {
                g.setColour(opaque ? juce::Colours::darkslateblue : juce::Colours::darkslateblue.withAlpha(0.6f));
                g.fillRoundedRectangle({ 8.0f, 3.0f, 100.0f, 70.0f }, 6.0f);
                g.setColour(juce::Colours::white.withAlpha(0.3f));
                g.fillRect(30.0f, 3.0f, 1.0f, 70.0f);
            };
            auto drawWith = [&](juce::Rectangle<float> hint, plot_reference::ReferenceLayer& cache)
            {
                juce::Image target(juce::Image::ARGB, juce::roundToInt(120 * scale), juce::roundToInt(80 * scale), true);
                juce::Graphics g(target);
                // The half-transparent gradient under the layer makes any blending difference
                // between the two copies show up in the pixels.
                g.setGradientFill(juce::ColourGradient(juce::Colours::orange, 0, 0, juce::Colours::teal.withAlpha(0.5f),
                                                       120.0f * scale, 80.0f * scale, false));
                g.fillAll();
                g.addTransform(juce::AffineTransform::scale(scale));
                cache.draw(g, 120, 80, layer, {}, hint);
                // The rebuild count checked below stays at 1 only if this second draw reuses the
                // cached image.
                cache.draw(g, 120, 80, layer, {}, hint); // the second draw reuses the image
                return target;
            };
            plot_reference::ReferenceLayer plain, split;
            const auto reference = drawWith({}, plain);
            // The hint (14, 9, 88, 58) is the layer's rectangle (8, 3, 100, 70) inset by its
            // corner radius 6, so the rounded corners fall outside the opaque part.
            const auto result = drawWith({ 14.0f, 9.0f, 88.0f, 58.0f }, split);
            // With the translucent fill there is no opaque area, so the whole image is blitted as
            // ARGB.
            EXPECT_EQ(split.getOpaqueArea().isEmpty(), ! opaque) << scale;
            EXPECT_EQ(split.getRebuildCount(), 1);
            EXPECT_TRUE(vis_test::samePixels(reference, result, reference.getBounds())) << scale << " " << opaque;
        }
}
} // namespace
