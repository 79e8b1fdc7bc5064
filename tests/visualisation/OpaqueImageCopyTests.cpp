// The software renderer's copy of an opaque RGB image into an ARGB image (the finished plot frame into the
// window's image) gives exactly the source's pixels, opaque, and touches nothing outside the drawn area.
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <random>

namespace
{
TEST(OpaqueImageCopy, RgbIntoArgbCopiesEveryPixelOpaqueAndNothingElse)
{
    std::mt19937 rng(3);
    for (const int width : { 1, 2, 3, 16, 17, 32, 1023 })
    {
        juce::Image source(juce::Image::RGB, width, 5, false);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < width; ++x)
                source.setPixelAt(x, y, juce::Colour((juce::uint32) rng() | 0xff000000u));
        const auto background = juce::Colour(0x40102030);
        juce::Image target(juce::Image::ARGB, width + 4, 9, false);
        target.clear(target.getBounds(), background);
        const auto before = target.createCopy();
        {
            juce::Graphics g(target);
            g.drawImageAt(source, 2, 3);
        }
        for (int y = 0; y < target.getHeight(); ++y)
            for (int x = 0; x < target.getWidth(); ++x)
            {
                const bool inside = x >= 2 && x < 2 + width && y >= 3 && y < 8;
                const auto expected = inside ? source.getPixelAt(x - 2, y - 3) : before.getPixelAt(x, y);
                ASSERT_EQ(target.getPixelAt(x, y).getARGB(), expected.getARGB())
                    << "width " << width << " at " << x << ", " << y;
            }
    }
}
} // namespace
