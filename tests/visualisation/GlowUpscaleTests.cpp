// The glow's own stretch against juce::Graphics' stretched drawImage (byte for byte), and the reference renderer's
// plot frames drawn both ways.
#include "VisTestSupport.h"

#include "support/plot-reference/ReferencePlotRenderer.h"
#include "visualisation/GlowUpscale.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Largest difference of any channel between two images of the same size.
int maxChannelDifference(const juce::Image& a, const juce::Image& b)
{
    // A size mismatch is recorded as a failure, but the loop still walks a's dimensions, so both
    // images must really be the same size.
    EXPECT_EQ(a.getBounds(), b.getBounds());
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly), db(b, juce::Image::BitmapData::readOnly);
    int worst = 0;
    // Each row is compared as raw bytes, width times pixelStride of them. This covers every
    // premultiplied colour channel and alpha, so a result of 0 means the two images are identical
    // byte for byte.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth() * da.pixelStride; ++x)
            worst = juce::jmax(worst, std::abs((int) da.getLinePointer(y)[x] - (int) db.getLinePointer(y)[x]));
    return worst;
}

// Premultiplied pixels with a blurred look: soft blobs and hard zero areas.
juce::Image glowLikeImage(int w, int h, unsigned seed)
{
    // The image starts cleared, so every pixel the loop skips stays fully transparent zero.
    juce::Image image(juce::Image::ARGB, w, h, true);
    std::mt19937 rng(seed);
    juce::Image::BitmapData d(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // This leaves hard zero areas in cells of 5 columns by 3 rows, every fourth diagonal
            // band. For example, x 0..4 and y 0..2 give 0 + 0 = 0, so those pixels are skipped.
            if ((x / 5 + y / 3) % 4 == 0)
                continue;
            // The alpha is drawn from the generator before the three colour values. The same seed
            // therefore always yields the same image.
            const auto a = (juce::uint8) (rng() & 0xff);
            d.setPixelColour(x, y, juce::Colour((juce::uint8) (rng() & 0xff), (juce::uint8) (rng() & 0xff),
                                                (juce::uint8) (rng() & 0xff), a));
        }
    return image;
}

// The gradient runs from opaque to half transparent, so the glow is composited over a backdrop
// that differs from pixel to pixel and is partly transparent.
juce::Image backdrop(int w, int h)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff102030), 0, 0, juce::Colour(0x80a0b0c0), (float) w,
                                           (float) h, false));
    g.fillAll();
    return image;
}

// The image drawn stretched by juce::Graphics and by the upscaler plus a 1:1 blit, over the same backdrop.
void expectSameStretch(int factor, juce::Point<float> origin, bool clearBorder)
{
    // The logical rectangle is twice the source's size, so the physical stretch is 2 × scale =
    // factor. For factor 4, scale is 2, and 37 source pixels become 74 logical and 148 physical
    // pixels, which equals 37 × 4.
    const float scale = (float) factor / 2.0f;
    auto src = glowLikeImage(37, 23, 5);
    // Clearing a one-pixel border lets an off-grid origin match. The test's expectation is that
    // juce::Graphics and the upscaler only differ when an edge pixel is non-zero.
    if (clearBorder)
    {
        src.clear({ 0, 0, 37, 1 });
        src.clear({ 0, 22, 37, 1 });
        src.clear({ 0, 0, 1, 23 });
        src.clear({ 36, 0, 1, 23 });
    }
    const juce::Rectangle<float> logical(origin.x, origin.y, 2.0f * 37.0f, 2.0f * 23.0f);
    // A 90 by 60 logical canvas holds the 74 by 46 rectangle at each origin tested, as long as the
    // origin's x is at most 16 and its y at most 14.
    const int w = juce::roundToInt(90.0f * scale), h = juce::roundToInt(60.0f * scale);

    auto reference = backdrop(w, h);
    {
        juce::Graphics g(reference);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImage(src, logical, juce::RectanglePlacement::stretchToFit, false);
    }

    auto direct = backdrop(w, h);
    {
        ui_core::GlowUpscaler::Grid grid;
        // The grid is computed from the physical origin. For example, (3, 4) at scale 2 becomes
        // (6, 8).
        ASSERT_TRUE(ui_core::GlowUpscaler::gridFor(origin.x * scale, origin.y * scale, factor, grid));
        // The origins on the pixel grid are exactly the cases run without a clear border. They
        // must give phase 128 on both axes, and every off-grid origin must give another phase.
        EXPECT_EQ(grid.phaseX != 128 || grid.phaseY != 128, clearBorder);
        juce::Image stretched(juce::Image::ARGB, 37 * factor, 23 * factor, true);
        {
            const juce::Image::BitmapData s(src, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData d(stretched, juce::Image::BitmapData::readWrite);
            ui_core::GlowUpscaler upscaler;
            // In two pieces, as the renderer works tile by tile.
            upscaler.upscale(s, grid, { 0, 0, 37 * factor, 11 * factor }, d, 0, 0);
            upscaler.upscale(s, grid, { 0, 11 * factor, 37 * factor, 12 * factor }, d, 0, 11 * factor);
        }
        juce::Graphics g(direct);
        g.addTransform(juce::AffineTransform::scale(scale));
        // The translation is floor of the physical origin divided by scale, and the context then
        // multiplies by scale again. The stretched pixels therefore land 1:1 on device pixels
        // starting at that floor, and the grid's phase carries the sub-pixel remainder.
        g.drawImageTransformed(stretched, juce::AffineTransform::translation(std::floor(origin.x * scale),
                                                                             std::floor(origin.y * scale))
                                              .scaled(1.0f / scale));
    }

    EXPECT_EQ(maxChannelDifference(reference, direct), 0) << "factor " << factor << " at " << origin.toString();
}

class GlowUpscaleFactor : public testing::TestWithParam<int>
{
};

TEST_P(GlowUpscaleFactor, MatchesTheStretchedDrawOfJuceGraphics)
{
    expectSameStretch(GetParam(), { 3.0f, 4.0f }, false);
}

TEST_P(GlowUpscaleFactor, MatchesItOffThePixelGridWhenTheBorderIsClear)
{
    expectSameStretch(GetParam(), { 3.25f, 4.75f }, true);
    expectSameStretch(GetParam(), { -2.75f, 7.25f }, true);
}

// Both factors divide 256, which gridFor requires.
INSTANTIATE_TEST_SUITE_P(GlowUpscale, GlowUpscaleFactor, testing::Values(2, 4));

// Whole frames of the editor's plot with glow, drawn by the reference renderer: its stretch by GlowUpscaler
// against juce::Graphics alone.
void expectSameFrames(bool timeMode, float scale)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 300, 220);
    auto style = ui_core::WaveformVisualizerRoles::Editor(true, 0.716f);
    plot.setStyle(style);
    if (timeMode)
    {
        // The time series has 2048 samples of a sine with amplitude 0.9 and a period of 300
        // samples, with Y as the tanh of X.
        std::vector<float> x(2048), y(2048);
        for (size_t i = 0; i < x.size(); ++i)
        {
            x[i] = (float) (0.9 * std::sin(2.0 * juce::MathConstants<double>::pi * (double) i / 300.0));
            y[i] = std::tanh(3.0f * x[i]);
        }
        plot.setTimeSeries(x, y);
    }
    else
    {
        plot.setPoints(vis_test::tanhCurve(2048));
    }

    plot_reference::ReferencePlotRenderer renderer;
    // The first snapshot uses the renderer as constructed. The second is taken after
    // setDirectUpscale(false), so the two frames differ only in how the glow is stretched.
    const auto direct = renderer.snapshot(plot, scale);
    renderer.setDirectUpscale(false);
    const auto reference = renderer.snapshot(plot, scale);
    EXPECT_EQ(maxChannelDifference(reference, direct), 0) << "time mode " << timeMode << ", scale " << scale;
    // Glow 1 must exist in both modes, while glow 0 must exist only in time mode.
    EXPECT_TRUE(renderer.getGlow(1).getImage().isValid()) << "the primary trace's glow was drawn";
    EXPECT_EQ(renderer.getGlow(0).getImage().isValid(), timeMode) << "and the time-mode Y trace's";
}

TEST(GlowUpscale, PlotFramesMatchTheReferenceStretchAtScaleOneAndTwo)
{
    // All four combinations of mode and integral scale are checked.
    for (const bool timeMode : { false, true })
        for (const float scale : { 1.0f, 2.0f })
            expectSameFrames(timeMode, scale);
}

TEST(GlowUpscale, FractionalScalesStillDrawTheGlow)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 300, 220);
    plot.setStyle(ui_core::WaveformVisualizerRoles::Editor(true, 0.716f));
    plot.setPoints(vis_test::tanhCurve(2048));
    plot_reference::ReferencePlotRenderer renderer;
    // At scale 1.5 both snapshots must still agree exactly, and the glow must still be drawn.
    const auto direct = renderer.snapshot(plot, 1.5f);
    renderer.setDirectUpscale(false);
    const auto reference = renderer.snapshot(plot, 1.5f);
    EXPECT_EQ(maxChannelDifference(reference, direct), 0) << "1.5 is not an exact factor: both take the same path";
    EXPECT_TRUE(renderer.getGlow(1).getImage().isValid());
}
} // namespace

namespace
{
// What the reference glow draws (only over its needed tiles) equals its whole image stretched by juce::Graphics.
TEST(GlowUpscale, ReferenceGlowEqualsTheWholeImageStretched)
{
    // Widths 2, 1.75 and 5 cover whole and fractional stroke widths at both scales.
    for (const float scale : { 1.0f, 2.0f })
        for (const float width : { 2.0f, 1.75f, 5.0f })
        {
            plot_reference::ReferenceGlow renderer;
            renderer.configure({ juce::Colours::orange, width, 0.716f, 24.0f, 1.0f, 1.0f });
            juce::Path path;
            path.startNewSubPath(40.0f, 150.0f);
            // The path runs from x 40 to 40 + 200 × 1.5 = 340, with y within 150 ± 80. The area
            // spanning 30..350 by 60..250 therefore encloses it.
            for (int i = 1; i <= 200; ++i)
                path.lineTo(40.0f + (float) i * 1.5f, 150.0f - 80.0f * std::sin((float) i * 0.09f));
            const juce::Rectangle<float> area(30.0f, 60.0f, 320.0f, 190.0f);
            const int w = juce::roundToInt(400 * scale), h = juce::roundToInt(300 * scale);

            auto drawn = backdrop(w, h);
            {
                juce::Graphics g(drawn);
                g.addTransform(juce::AffineTransform::scale(scale));
                renderer.draw(g, path, area);
            }
            auto reference = backdrop(w, h);
            {
                juce::Graphics g(reference);
                g.addTransform(juce::AffineTransform::scale(scale));
                g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
                // The reference draws the glow's whole image into its bounds in a single stretched
                // draw, while draw covers only the tiles it needs.
                g.drawImage(renderer.getImage(), renderer.getImageBounds(), juce::RectanglePlacement::stretchToFit, false);
            }
            EXPECT_EQ(maxChannelDifference(reference, drawn), 0) << "scale " << scale << ", width " << width;
        }
}
} // namespace

namespace
{
TEST(GlowUpscale, GridPhaseFollowsTheEdgeWithinItsPixel)
{
    ui_core::GlowUpscaler::Grid grid;
    // Integral coordinates give a centred phase of 128 on both axes.
    ASSERT_TRUE(ui_core::GlowUpscaler::gridFor(6.0f, -36.0f, 2, grid));
    EXPECT_EQ(grid.phaseX, 128);
    EXPECT_EQ(grid.phaseY, 128);
    // Just below 6, firstPixel snaps to 6.0 and the phase stays 128. At factor 4, -59.5 gives
    // firstPixel -60 and phase 0.
    ASSERT_TRUE(ui_core::GlowUpscaler::gridFor(5.99995f, -59.5f, 4, grid)); // float noise just below a boundary
    EXPECT_EQ(grid.phaseX, 128);
    EXPECT_EQ(ui_core::GlowUpscaler::firstPixel(5.99995f), 6.0f);
    EXPECT_EQ(grid.phaseY, 0);
    EXPECT_EQ(ui_core::GlowUpscaler::firstPixel(-59.5f), -60.0f);
    // At factor 2, offsets of a quarter give phases of 64 and -64.
    ASSERT_TRUE(ui_core::GlowUpscaler::gridFor(0.25f, 0.75f, 2, grid));
    EXPECT_EQ(grid.phaseX, 64);
    EXPECT_EQ(grid.phaseY, -64);
    // The origin must be a multiple of 1/256, and the factor must divide 256; otherwise gridFor
    // returns false.
    EXPECT_FALSE(ui_core::GlowUpscaler::gridFor(0.3f, 0.0f, 2, grid)) << "not exact in 1/256";
    EXPECT_FALSE(ui_core::GlowUpscaler::gridFor(0.0f, 0.0f, 3, grid)) << "3 does not divide 256";
}
} // namespace
