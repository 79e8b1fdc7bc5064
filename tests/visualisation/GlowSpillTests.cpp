// The glow spill overlay: where it paints, its pixel operations, its throttle and its attachment to the plot.
#include "VisTestSupport.h"

#include "support/plot-reference/ReferencePlotRenderer.h"
#include "visualisation/GlowSpillOverlay.h"
#include "visualisation/SpillImageOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// An editor-like parent holding the plot and the overlay above it.
struct SpillScene
{
    juce::Component parent;
    std::unique_ptr<ui_core::WaveformVisualizer> plot = std::make_unique<ui_core::WaveformVisualizer>();
    ui_core::GlowSpillOverlay overlay;
    ui_core::WaveformVisualizerStyle style = vis_test::plainStyle(8.0f);

    explicit SpillScene(juce::Rectangle<int> plotBounds = { 40, 40, 300, 200 })
    {
        parent.setBounds(0, 0, 400, 300);
        parent.addAndMakeVisible(*plot);
        parent.addAndMakeVisible(overlay);
        plot->setBounds(plotBounds);
        style.cornerRadius = 6.0f;
        style.glowEnabled = true;
        style.glowIntensity = 0.716f;
        style.primaryColour = juce::Colours::orange;
        plot->setStyle(style);
        overlay.setVisualizer(plot.get());
        // A trace along the plot's edges, so that its spill reaches out of the plot.
        std::vector<juce::Point<double>> pts { { -1, -1 }, { -1, 1 }, { 1, 1 }, { 1, -1 }, { -1, -1 } };
        plot->setPoints(pts);
        vis_test::paint(*plot); // builds the primary path
    }

    void restyle()
    {
        plot->setStyle(style);
        vis_test::paint(*plot);
    }

    juce::Image paintOverlay() { return overlay.createComponentSnapshot(overlay.getLocalBounds(), true, 1.0f); }
};

int maxAlphaIn(const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max(best, (int) image.getPixelAt(x, y).getAlpha());
    return best;
}

TEST(GlowSpill, BoundsCoverThePlotPlusMarginsWithinTheParent)
{
    SpillScene scene;
    // Outer plot (48, 48, 284, 184) in the parent, plus 24 on every side.
    EXPECT_EQ(scene.overlay.getBounds(), juce::Rectangle<int>(24, 24, 332, 232));

    scene.plot->setBounds(0, 0, 300, 200); // at the editor's corner: clipped to the parent
    EXPECT_EQ(scene.overlay.getBounds(), juce::Rectangle<int>(0, 0, 316, 216));
}

TEST(GlowSpill, PaintsOnlyOutsideTheRoundedPlotAndOnlyWithGlow)
{
    SpillScene scene;
    auto image = scene.paintOverlay();
    const auto plotInOverlay = juce::Rectangle<int>(24, 24, 284, 184);
    EXPECT_GT(maxAlphaIn(image, { 0, 0, image.getWidth(), 24 }), 0) << "spill above the plot";
    EXPECT_GT(maxAlphaIn(image, { 0, 0, 24, image.getHeight() }), 0) << "spill left of the plot";
    // Nothing inside the rounded rectangle (a pixel of antialiasing at its edge aside).
    EXPECT_EQ(maxAlphaIn(image, plotInOverlay.reduced(6)), 0);
    EXPECT_EQ(maxAlphaIn(image, { 30, 25, 272, 8 }), 0) << "just inside the top edge";
    EXPECT_EQ(maxAlphaIn(image, { 25, 30, 8, 172 }), 0) << "just inside the left edge";
    EXPECT_EQ(maxAlphaIn(image, { 28, 28, 1, 1 }), 0) << "inside the rounded corner";
    EXPECT_GT(maxAlphaIn(image, { 24, 24, 2, 2 }), 0) << "the corner outside the rounding gets spill";
    EXPECT_EQ(scene.overlay.getRenderCount(), 1);

    scene.style.glowIntensity = 0.0f;
    scene.restyle();
    EXPECT_EQ(maxAlphaIn(scene.paintOverlay(), scene.overlay.getLocalBounds()), 0) << "intensity 0";

    scene.style.glowIntensity = 0.7f;
    scene.style.glowEnabled = false;
    scene.restyle();
    EXPECT_EQ(maxAlphaIn(scene.paintOverlay(), scene.overlay.getLocalBounds()), 0) << "glow off";
}

TEST(GlowSpill, RepaintsReuseTheImageUntilAThrottledRequestArrivesForNewTraces)
{
    SpillScene scene;
    double clock = 1000.0;
    scene.overlay.setClock([&] { return clock; });
    scene.paintOverlay();
    scene.paintOverlay();
    EXPECT_EQ(scene.overlay.getRenderCount(), 1) << "a repaint from elsewhere redraws the cached image";

    // The plot draws new traces before each of its frame callbacks.
    auto newTraces = [&scene, k = 0]() mutable
    {
        scene.plot->setPoints(vis_test::line({ -0.9, -0.9 + 0.1 * ++k }, { 0.9, 0.9 }));
        vis_test::paint(*scene.plot);
    };
    scene.overlay.throttledRepaint();
    scene.paintOverlay();
    EXPECT_EQ(scene.overlay.getRenderCount(), 1) << "a request while the traces stayed the same keeps the image";

    clock += 40.0;
    newTraces();
    scene.overlay.throttledRepaint();
    scene.paintOverlay();
    EXPECT_EQ(scene.overlay.getRenderCount(), 2);

    clock += 20.0; // within 33 ms of the last accepted request
    newTraces();
    scene.overlay.throttledRepaint();
    scene.paintOverlay();
    EXPECT_EQ(scene.overlay.getRenderCount(), 2);

    clock += 20.0;
    scene.overlay.throttledRepaint();
    scene.paintOverlay();
    EXPECT_EQ(scene.overlay.getRenderCount(), 3);

    // Painting only a clip inside the plot does nothing at all.
    juce::Image image(juce::Image::ARGB, scene.overlay.getWidth(), scene.overlay.getHeight(), true);
    juce::Graphics g(image);
    g.reduceClipRegion(100, 100, 20, 20);
    scene.overlay.throttledRepaint();
    clock += 40.0;
    newTraces();
    scene.overlay.throttledRepaint();
    scene.overlay.paint(g);
    EXPECT_EQ(scene.overlay.getRenderCount(), 3);
}

TEST(GlowSpill, FrameCallbackFromThePlotRepaintsOnlyTheBandsAroundIt)
{
    SpillScene scene;
    double clock = 1000.0;
    scene.overlay.setClock([&] { return clock; });
    juce::RectangleList<int> repainted;
    struct Recorder : juce::CachedComponentImage
    {
        juce::RectangleList<int>& areas;
        explicit Recorder(juce::RectangleList<int>& a) : areas(a) {}
        void paint(juce::Graphics&) override {}
        bool invalidateAll() override { areas.add({ -1, -1, 1, 1 }); return true; }
        bool invalidate(const juce::Rectangle<int>& r) override { areas.add(r); return true; }
        void releaseResources() override {}
    };
    scene.overlay.setCachedComponentImage(new Recorder(repainted));
    repainted.clear();

    ASSERT_TRUE(scene.plot->onFrameRendered != nullptr);
    scene.plot->onFrameRendered();
    EXPECT_FALSE(repainted.isEmpty());
    EXPECT_FALSE(repainted.intersects(juce::Rectangle<int>(24, 24, 284, 184))) << "the plot itself is not repainted";
    EXPECT_TRUE(repainted.containsRectangle({ 0, 0, 332, 24 }));
    scene.overlay.setCachedComponentImage(nullptr);
}

TEST(GlowSpill, SurvivesThePlotsDeletionAndSwitchesPlotsCleanly)
{
    SpillScene scene;
    ui_core::WaveformVisualizer other;
    scene.overlay.setVisualizer(&other);
    EXPECT_FALSE(scene.plot->onFrameRendered);
    EXPECT_FALSE(scene.plot->onStateChanged);
    EXPECT_TRUE(other.onFrameRendered);

    scene.overlay.setVisualizer(scene.plot.get());
    EXPECT_FALSE(other.onFrameRendered);
    scene.plot.reset();
    EXPECT_EQ(scene.overlay.getVisualizer(), nullptr);
    EXPECT_EQ(maxAlphaIn(scene.paintOverlay(), scene.overlay.getLocalBounds()), 0);
    scene.overlay.updateOverlayBounds();
}

TEST(SpillImageOps, GainFromTraceWidthIntensityAndRadius)
{
    using ui_core::spill::gainMultiplier;
    EXPECT_EQ(ui_core::spill::blurRadius(2.0f, 4.0f), 4);
    EXPECT_EQ(ui_core::spill::blurRadius(0.2f, 4.0f), 2);
    EXPECT_EQ(ui_core::spill::blurRadius(100.0f, 4.0f), 31);
    // Thin trace: the stroke was widened to 4, H = r + 1.
    EXPECT_EQ(gainMultiplier(2.0f, 0.716f, 4), 256 * 5);
    // G = 10 * (0.8 * 0.5 + 0.8) = 12: H = 5 / 3.
    EXPECT_EQ(gainMultiplier(10.0f, 0.5f, 4), juce::roundToInt(256.0f * 5.0f / 3.0f));
    // H = 20 is limited to 16.
    EXPECT_EQ(gainMultiplier(2.0f, 0.716f, 19), 4096);
    // H at or below 1: no gain.
    EXPECT_EQ(gainMultiplier(40.0f, 1.0f, 2), 0);
}

TEST(SpillImageOps, GainSaturatesEveryChannelAt255)
{
    juce::Image image(juce::Image::ARGB, 2, 1, true);
    {
        juce::Image::BitmapData d(image, juce::Image::BitmapData::writeOnly);
        const juce::uint8 bytes[] = { 10, 15, 16, 17, 1, 0, 255, 100 };
        std::memcpy(d.getLinePointer(0), bytes, 8);
    }
    ui_core::spill::applyGain(image, 4096);
    juce::Image::BitmapData d(image, juce::Image::BitmapData::readOnly);
    const juce::uint8 expected[] = { 160, 240, 255, 255, 16, 0, 255, 255 };
    EXPECT_EQ(std::memcmp(d.getLinePointer(0), expected, 8), 0);
}

TEST(SpillImageOps, EdgeFadeScalesBorderRowsThenColumnsBySmoothstep)
{
    EXPECT_EQ(ui_core::spill::edgeFadeDepth(8.0f, 3, 3), 1);
    EXPECT_EQ(ui_core::spill::edgeFadeDepth(8.0f, 100, 100), 2);
    EXPECT_EQ(ui_core::spill::edgeFadeDepth(1.0f, 100, 100), 1);

    // 3 x 3, n = 1: factor trunc(255 * smoothstep(0.5)) + 1 = 128 on the outer ring, twice at the corners.
    juce::Image image(juce::Image::ARGB, 3, 3, true);
    image.clear(image.getBounds(), juce::Colours::white);
    ui_core::spill::applyEdgeFade(image, 1);
    juce::Image::BitmapData d(image, juce::Image::BitmapData::readOnly);
    EXPECT_EQ(d.getPixelPointer(1, 1)[3], 255);
    EXPECT_EQ(d.getPixelPointer(1, 0)[3], 127);
    EXPECT_EQ(d.getPixelPointer(0, 1)[3], 127);
    EXPECT_EQ(d.getPixelPointer(0, 0)[3], 63);

    // n = 2 on a 6 x 6 image: rows and columns 0 and 5 get trunc(255 * smoothstep(0.25)) + 1 = 40,
    // 1 and 4 get trunc(255 * smoothstep(0.75)) + 1 = 216.
    juce::Image big(juce::Image::ARGB, 6, 6, true);
    big.clear(big.getBounds(), juce::Colours::white);
    ui_core::spill::applyEdgeFade(big, 2);
    juce::Image::BitmapData b(big, juce::Image::BitmapData::readOnly);
    EXPECT_EQ(b.getPixelPointer(2, 0)[3], (255 * 40) >> 8);
    EXPECT_EQ(b.getPixelPointer(2, 4)[3], (255 * 216) >> 8);
    EXPECT_EQ(b.getPixelPointer(0, 1)[3], (((255 * 216) >> 8) * 40) >> 8);
    EXPECT_EQ(b.getPixelPointer(3, 3)[3], 255);
}
} // namespace

namespace
{
// The overlay's own stretch of its image against juce::Graphics' stretched draw, at display scales 1 and 2.
TEST(GlowSpill, OwnStretchMatchesTheReferenceDrawWithinOneStep)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SpillScene scene;
        auto snapshot = [&] { return scene.overlay.createComponentSnapshot(scene.overlay.getLocalBounds(), true, scale); };
        const auto direct = snapshot();
        scene.overlay.setDirectUpscale(false);
        scene.overlay.repaint();
        const auto reference = snapshot();
        EXPECT_EQ(scene.overlay.getRenderCount(), 1) << "both draws use the same rendered image";
        ASSERT_EQ(direct.getBounds(), reference.getBounds());

        int worst = 0, lit = 0;
        const juce::Image::BitmapData a(direct, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b(reference, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < direct.getHeight(); ++y)
            for (int x = 0; x < direct.getWidth() * 4; ++x)
            {
                const int da = a.getLinePointer(y)[x], db = b.getLinePointer(y)[x];
                worst = std::max(worst, std::abs(da - db));
                lit += db > 0 ? 1 : 0;
            }
        EXPECT_GT(lit, 1000) << "scale " << scale;
        EXPECT_LE(worst, 1) << "scale " << scale;
    }
}
} // namespace

namespace
{
// Every output pixel of a bilinear stretch that reads a non-zero image pixel lies in a lit part, and the parts leave
// out most of a sparse image.
TEST(SpillImageOps, LitPartsHoldEveryPixelTheStretchCanLight)
{
    struct Case
    {
        const char* name;
        std::vector<juce::Point<int>> lit;
    };
    const Case cases[] = {
        { "corners", { { 0, 0 }, { 39, 0 }, { 0, 29 }, { 39, 29 } } },
        { "two clusters", { { 5, 3 }, { 6, 3 }, { 7, 4 }, { 30, 20 }, { 31, 21 } } },
        { "columns a gap apart", { { 10, 10 }, { 13, 10 }, { 20, 12 } } },
        { "none", {} },
    };
    for (const int factor : { 2, 4 })
        for (const auto& c : cases)
        {
            juce::Image image(juce::Image::ARGB, 40, 30, true);
            for (const auto& p : c.lit)
                image.setPixelAt(p.x, p.y, juce::Colours::white.withAlpha(0.1f));
            const juce::Image::BitmapData d(image, juce::Image::BitmapData::readOnly);
            for (const auto area : { juce::Rectangle<int>(0, 0, 40 * factor, 30 * factor),
                                     juce::Rectangle<int>(9, 7, 25 * factor, 11 * factor) })
            {
                std::vector<juce::Rectangle<int>> parts;
                std::vector<std::uint8_t> scratch;
                ui_core::spill::litParts(d, area, factor, parts, scratch);
                auto sampled = [factor](int o, int size, int k)
                {
                    const int lo = (int) std::floor(((float) o + 0.5f) / (float) factor - 0.5f);
                    return juce::jlimit(0, size - 1, lo + k);
                };
                long partPixels = 0;
                for (const auto& part : parts)
                {
                    EXPECT_TRUE(area.contains(part)) << c.name;
                    partPixels += (long) part.getWidth() * part.getHeight();
                }
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                    {
                        bool reads = false;
                        for (int ky = 0; ky < 2; ++ky)
                            for (int kx = 0; kx < 2; ++kx)
                                reads |= image.getPixelAt(sampled(x, 40, kx), sampled(y, 30, ky)).getAlpha() != 0;
                        if (! reads)
                            continue;
                        const bool inPart = std::any_of(parts.begin(), parts.end(),
                                                        [x, y](const auto& r) { return r.contains(x, y); });
                        ASSERT_TRUE(inPart) << c.name << " factor " << factor << " misses " << x << ", " << y;
                    }
                EXPECT_LT(partPixels, (long) area.getWidth() * area.getHeight() / 4) << c.name << " factor " << factor;
            }
        }
}

// The overlay's picture against the reference renderer's: the trace stroked by JUCE at quarter resolution and the
// image stretched by JUCE's draw. A single pass of the trace differs only by the stretch's rounding step. The curve
// runs out to the plot's corners and back over itself, four times: there JUCE adds up the antialiased edges of the
// coinciding strokes, the rasteriser keeps the larger coverage, and the spill's gain multiplies the difference (the
// overlay's brightest pixel is 27 where the reference's is 45; on the first 128 points alone both are 27).
struct SpillCase
{
    const char* name;
    bool curve;
    float scale;
    int worst;          // largest channel difference
    double shareBeyond; // of all channels, the most that may differ by more than 6 255ths
};

class GlowSpillReference : public ::testing::TestWithParam<SpillCase>
{
};

TEST_P(GlowSpillReference, OverlayMatchesTheReferenceSpill)
{
    const auto& c = GetParam();
    SpillScene scene;
    if (c.curve)
    {
        scene.plot->setPoints(vis_test::tanhCurve(2048, 2.5));
        vis_test::paint(*scene.plot);
    }
    const auto own = scene.overlay.createComponentSnapshot(scene.overlay.getLocalBounds(), true, c.scale);
    juce::Image reference(juce::Image::ARGB, own.getWidth(), own.getHeight(), true);
    {
        juce::Graphics g(reference);
        g.addTransform(juce::AffineTransform::scale(c.scale));
        plot_reference::ReferencePlotRenderer().paintSpill(g, scene.overlay);
    }

    int worst = 0, lit = 0, beyond = 0;
    double sum = 0.0;
    const juce::Image::BitmapData a(own, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(reference, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < own.getHeight(); ++y)
        for (int x = 0; x < own.getWidth() * 4; ++x)
        {
            const int d = std::abs((int) a.getLinePointer(y)[x] - (int) b.getLinePointer(y)[x]);
            worst = std::max(worst, d);
            sum += d;
            beyond += d > 6 ? 1 : 0;
            lit += b.getLinePointer(y)[x] > 0 ? 1 : 0;
        }
    const double channels = 4.0 * own.getWidth() * own.getHeight();
    if (worst > c.worst || (double) beyond / channels > c.shareBeyond)
    {
        test_support::saveReviewPng(own, "vis-spill-failures", juce::String(c.name) + "-overlay");
        test_support::saveReviewPng(reference, "vis-spill-failures", juce::String(c.name) + "-reference");
    }
    EXPECT_GT(lit, 5000) << "the reference spill is drawn";
    EXPECT_LE(worst, c.worst);
    EXPECT_LE((double) beyond / channels, c.shareBeyond);
    EXPECT_LT(sum / channels, 0.15);
}

const SpillCase kSpillCases[] = {
    { "EdgesScale1", false, 1.0f, 1, 0.0 },
    { "EdgesScale2", false, 2.0f, 1, 0.0 },
    { "CurveScale1", true, 1.0f, 24, 0.008 },
    { "CurveScale2", true, 2.0f, 24, 0.008 },
};

INSTANTIATE_TEST_SUITE_P(Cases, GlowSpillReference, ::testing::ValuesIn(kSpillCases),
                         [](const auto& test) { return std::string(test.param.name); });
} // namespace
