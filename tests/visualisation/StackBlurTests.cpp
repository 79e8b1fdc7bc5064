// The stack blur against a literal weighted sum over clamped neighbours, byte for byte.
#include "visualisation/PhosphorBlur.h"
#include "visualisation/StackBlur.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using Bytes = std::vector<int>; // w * h * 4, row-major

// Copies every pixel's four bytes into one flat vector, in the bitmap's own byte order and
// row-major, so two images can be compared with a single vector equality.
Bytes bytesOf(const juce::Image& image)
{
    juce::Image::BitmapData d(image, juce::Image::BitmapData::readOnly);
    Bytes out;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            for (int c = 0; c < 4; ++c)
                out.push_back(d.getPixelPointer(x, y)[c]);
    return out;
}

// One pass of the definition: sum of (r + 1 - |i|) * p[clamp(x + i)] over i = -r..r, divided by (r + 1)^2.
Bytes referencePass(const Bytes& in, int w, int h, int r, bool horizontal)
{
    // Every element is written below, so the initial values never reach the result.
    Bytes out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
            {
                // The weights of one pass add up to (r + 1)^2; for r = 2 they are 1 + 2 + 3 + 2 +
                // 1 = 9.
                long sum = 0;
                for (int i = -r; i <= r; ++i)
                {
                    // Clamping repeats the edge pixel: at x = 0 with r = 2, the taps at -2, -1 and
                    // 0 all read pixel 0, which then carries weight 1 + 2 + 3 = 6 of 9.
                    const int sx = horizontal ? std::clamp(x + i, 0, w - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + i, 0, h - 1);
                    sum += (r + 1 - std::abs(i)) * in[(size_t) ((sy * w + sx) * 4 + c)];
                }
                // Integer division truncates, so each pass rounds down, and the blur under test
                // has to round the same way to match byte for byte.
                out[(size_t) ((y * w + x) * 4 + c)] = (int) (sum / ((r + 1) * (r + 1)));
            }
    return out;
}

Bytes referenceBlur(const Bytes& in, int w, int h, int radius)
{
    // Clamps the radius the same way the parameterised cases expect: 0 and -3 become 1, and 40
    // becomes 31.
    const int r = std::clamp(radius, 1, 31);
    // The row pass is truncated before the column pass reads it, so the expected bytes are those
    // of rows first, then columns.
    return referencePass(referencePass(in, w, h, r, true), w, h, r, false);
}

// Premultiplied noise: every colour byte at most its alpha, as JUCE keeps ARGB images.
juce::Image noiseImage(int w, int h, unsigned seed)
{
    // The last argument clears the image, so pixels start fully transparent.
    juce::Image image(juce::Image::ARGB, w, h, true);
    // A fixed seed gives each case the same noise on every run.
    std::mt19937 rng(seed);
    juce::Image::BitmapData d(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto a = (juce::uint8) (rng() % 256);
            auto* p = d.getPixelPointer(x, y);
            // Byte 3 takes the alpha; colour bytes are drawn from 0..a so none exceeds it, and a
            // zero alpha gives zero colour without drawing a number.
            for (int c = 0; c < 4; ++c)
                p[c] = c == 3 ? a : (juce::uint8) (a == 0 ? 0 : rng() % (a + 1u));
        }
    return image;
}

// The radius is passed to the blur as given, so it may lie outside 1..31.
struct BlurCase
{
    int w, h, radius;
};

// An empty fixture that exists only so the cases below can be parameterised.
class StackBlurExactness : public ::testing::TestWithParam<BlurCase>
{
};

TEST_P(StackBlurExactness, MatchesTheLiteralWeightedSum)
{
    const auto [w, h, radius] = GetParam();
    // The seed mixes size and radius so each case gets its own noise; for { 7, 5, 1 } it is 7 *
    // 131 + 5 * 17 + 1 = 1003.
    auto image = noiseImage(w, h, (unsigned) (w * 131 + h * 17 + radius));
    // The expected bytes come from the image before blurring, because stackBlurScalar changes it
    // in place.
    const auto expected = referenceBlur(bytesOf(image), w, h, radius);
    ui_core::stackBlurScalar(image, radius);
    EXPECT_EQ(bytesOf(image), expected);
}

// Radii wider than the image exercise edge repetition on both sides at once; 0, -3 and 40 are clamped.
INSTANTIATE_TEST_SUITE_P(SmallImages, StackBlurExactness,
                         ::testing::Values(BlurCase { 1, 1, 1 }, BlurCase { 7, 5, 1 }, BlurCase { 9, 6, 2 },
                                           BlurCase { 3, 11, 4 }, BlurCase { 16, 13, 7 }, BlurCase { 5, 4, 31 },
                                           BlurCase { 70, 3, 31 }, BlurCase { 6, 6, 0 }, BlurCase { 6, 6, -3 },
                                           BlurCase { 40, 9, 40 }));

TEST(StackBlur, EdgePixelsRepeatSoAUniformImageStaysUniform)
{
    juce::Image image(juce::Image::ARGB, 12, 9, true);
    image.clear(image.getBounds(), juce::Colour(200, 100, 50));
    // With radius 5 on a 12 by 9 image every window reaches past an edge, yet the weights still
    // sum to 36, so each pass gives value * 36 / 36 exactly.
    ui_core::stackBlurScalar(image, 5);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(image.getPixelAt(x, y), juce::Colour(200, 100, 50)) << x << "," << y;
}

TEST(StackBlur, ASinglePixelSpreadsAsATriangleTent)
{
    // Radius 3: the row pass leaves 255 * (4 - |dx|) / 16, the column pass weights that by (4 - |dy|) / 16, and
    // nothing reaches beyond three pixels.
    juce::Image image(juce::Image::ARGB, 15, 15, true);
    // The centre pixel at (7, 7) leaves room for three pixels of spread on every side of the 15 by
    // 15 image.
    image.setPixelAt(7, 7, juce::Colours::white);
    ui_core::stackBlurScalar(image, 3);
    EXPECT_EQ(image.getPixelAt(4, 7).getAlpha(), 3);  // (255 * 1 / 16 = 15) * 4 / 16
    EXPECT_EQ(image.getPixelAt(7, 7).getAlpha(), 15); // (255 * 4 / 16 = 63) * 4 / 16
    int nonZero = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0)
            {
                ++nonZero;
                EXPECT_LE(std::abs(x - 7), 3);
                EXPECT_LE(std::abs(y - 7), 3);
            }
    // At least one pixel beyond the centre must be lit, so an image left untouched cannot pass.
    EXPECT_GT(nonZero, 1);
}

TEST(StackBlur, NullAndEmptyImagesAreLeftAlone)
{
    // A default-constructed image is null; the blur has to return without making it valid.
    juce::Image none;
    ui_core::stackBlurScalar(none, 4);
    EXPECT_FALSE(none.isValid());
}

TEST(PhosphorBlurSlot, KeepsTheStrategyWhileTheRadiusStaysAndCountsNewOnes)
{
    ui_core::BlurSlot slot;
    EXPECT_FALSE(slot.ensureRadius(4)); // first strategy is not a replacement
    EXPECT_FALSE(slot.ensureRadius(4));
    // Asking twice for the same radius builds the strategy only once.
    EXPECT_EQ(slot.rebuilds(), 1);
    // A different radius reports a replacement and counts a second build.
    EXPECT_TRUE(slot.ensureRadius(6));
    EXPECT_EQ(slot.currentRadius(), 6);
    EXPECT_EQ(slot.rebuilds(), 2);

    auto image = noiseImage(10, 8, 3);
    const auto expected = referenceBlur(bytesOf(image), 10, 8, 6);
    // The slot blurs at its current radius, 6, and must match the reference exactly.
    slot.run(image);
    EXPECT_EQ(bytesOf(image), expected);
}
} // namespace
