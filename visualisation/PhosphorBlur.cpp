/*
 * Wraps the scalar stack blur as a PhosphorBlur with its radius fixed when it is built. BlurSlot
 * makes a new strategy only when a different radius is asked for.
 */
#include "visualisation/PhosphorBlur.h"

#include "visualisation/StackBlur.h"

namespace ui_core
{
namespace
{
class StackBlurStrategy final : public PhosphorBlur
{
public:
    // Radii below 1 become 1, so ensureRadius(0) never matches radius() and makes a new strategy
    // on every call.
    explicit StackBlurStrategy(int r) : blurRadius(juce::jmax(1, r)) {}
    void blur(juce::Image& image) const override { stackBlurScalar(image, blurRadius); }
    int radius() const noexcept override { return blurRadius; }

private:
    int blurRadius;
};
} // namespace

std::unique_ptr<PhosphorBlur> makeStackBlurStrategy(int radius)
{
    return std::make_unique<StackBlurStrategy>(radius);
}

bool BlurSlot::ensureRadius(int radius)
{
    if (strategy != nullptr && strategy->radius() == radius)
        return false;
    const bool replaced = strategy != nullptr;
    strategy = makeStackBlurStrategy(radius);
    ++rebuildCount;
    return replaced;
}

void BlurSlot::run(juce::Image& image) const
{
    // Before the first ensureRadius, run leaves the image as it is.
    if (strategy != nullptr)
        strategy->blur(image);
}
} // namespace ui_core
