// The blur step of the phosphor glow, behind an interface so that the renderer and the spill overlay can keep a
// strategy made for one radius and replace it when the radius changes.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace ui_core
{
class PhosphorBlur
{
public:
    virtual ~PhosphorBlur() = default;
    virtual void blur(juce::Image& image) const = 0;
    virtual int radius() const noexcept = 0;
};

// The integer stack blur at a fixed radius (at least 1).
std::unique_ptr<PhosphorBlur> makeStackBlurStrategy(int radius);

// Keeps one strategy and replaces it when asked for another radius; counts the replacements.
class BlurSlot
{
public:
    // Returns true when an existing strategy was replaced (not when the first one was made).
    bool ensureRadius(int radius);
    void run(juce::Image& image) const;

    int currentRadius() const noexcept { return strategy != nullptr ? strategy->radius() : 0; }
    int rebuilds() const noexcept { return rebuildCount; }

private:
    std::unique_ptr<PhosphorBlur> strategy;
    int rebuildCount = 0;
};
} // namespace ui_core
