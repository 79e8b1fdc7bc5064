#include "widgets/ScaledEditorConstrainer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui_core
{
namespace
{
// Products in float, as the scale is a float (600 * 1.1f gives 660, not 661). JUCE's default maxima are near
// INT_MAX / 2, so the result is clamped before it becomes an int again.
int toInt(float value)
{
    return (int) std::clamp((double) value, 0.0, (double) std::numeric_limits<int>::max());
}

int scaledMinimum(int limit, float scale)
{
    return toInt(std::ceil((float) limit * scale));
}

int scaledMaximum(int limit, float scale)
{
    return toInt(std::floor((float) limit * scale));
}
} // namespace

void ScaledEditorConstrainer::checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                          const juce::Rectangle<int>& limits, bool isStretchingTop,
                                          bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    const bool scaled = editor != nullptr && std::abs(effectiveScale - 1.0f) >= 0.001f
                        && previousBounds != editor->getBounds();
    if (!scaled)
    {
        ComponentBoundsConstrainer::checkBounds(bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                isStretchingBottom, isStretchingRight);
        return;
    }

    const int minWidth = scaledMinimum(getMinimumWidth(), effectiveScale);
    const int minHeight = scaledMinimum(getMinimumHeight(), effectiveScale);

    // Plain setters: setSizeLimits asserts on a zero minimum, which a scaled copy may legitimately have.
    ComponentBoundsConstrainer hostSide;
    hostSide.setMinimumWidth(minWidth);
    hostSide.setMaximumWidth(std::max(minWidth, scaledMaximum(getMaximumWidth(), effectiveScale)));
    hostSide.setMinimumHeight(minHeight);
    hostSide.setMaximumHeight(std::max(minHeight, scaledMaximum(getMaximumHeight(), effectiveScale)));
    hostSide.setMinimumOnscreenAmounts(getMinimumWhenOffTheTop(), getMinimumWhenOffTheLeft(),
                                       getMinimumWhenOffTheBottom(), getMinimumWhenOffTheRight());
    hostSide.setFixedAspectRatio(std::max(0.0, getFixedAspectRatio()));
    hostSide.checkBounds(bounds, previousBounds, limits, isStretchingTop, isStretchingLeft, isStretchingBottom,
                         isStretchingRight);
}

void ScaledEditorConstrainer::resizeStart()
{
    resizing = true;
}

void ScaledEditorConstrainer::resizeEnd()
{
    resizing = false;
    if (onResizeEnd)
        onResizeEnd();
}
} // namespace ui_core
