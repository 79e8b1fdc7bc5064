// The embedded typefaces, each parsed once from the binary resources and kept for the process.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace ui_core
{
enum class FontWeight : std::uint8_t
{
    Regular = 0,
    Medium = 1,
    SemiBold = 2,
    Bold = 3
};

struct FontCatalog
{
    static juce::Typeface::Ptr interRegular();
    static juce::Typeface::Ptr interMedium();
    static juce::Typeface::Ptr interSemiBold();
    static juce::Typeface::Ptr interBold();
    static juce::Typeface::Ptr nunitoRegular();
    static juce::Typeface::Ptr nunitoMedium();
    static juce::Typeface::Ptr nunitoSemiBold();
    static juce::Typeface::Ptr nunitoBold();
    static juce::Typeface::Ptr monoRegular();
    static juce::Typeface::Ptr monoBold();

    // Inter SemiBold for SemiBold, Inter Medium for every other weight.
    static juce::Font ui(FontWeight weight, float height);

    // Space Mono Regular whatever the weight.
    static juce::Font mono(FontWeight weight, float height);

    // A font of the given height drawn with the given typeface.
    static juce::Font fontFor(juce::Typeface::Ptr typeface, float height);
};
} // namespace ui_core
