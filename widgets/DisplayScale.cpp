/*
 * Snaps requested scales to fixed steps and works out which steps a display of a given logical
 * size can hold, using a table kept in step order. It also turns physical display areas into
 * logical editor limits. maximumLogicalSize builds on logicalExtent, and its result has the form
 * fittedLogicalSize takes as its maximum. clampStoredSize checks a stored size and keepOnScreen
 * pulls a window back into an area. None of the functions keeps any state.
 */
#include "widgets/DisplayScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ui_core::display_scale
{
namespace
{
// Smallest logical display (width, height) each entry of kSteps needs, in the same order.
struct DisplayNeed
{
    int width, height;
};
// Indexed in step with kSteps, so this table must change together with it. Step 1.0 needs nothing,
// and each further step adds 150 x 100.
constexpr std::array<DisplayNeed, kSteps.size()> kStepNeeds { { { 0, 0 },
                                                                { 750, 500 },
                                                                { 900, 600 },
                                                                { 1050, 700 },
                                                                { 1200, 800 } } };

bool fits(const DisplayNeed& need, int logicalWidth, int logicalHeight)
{
    return logicalWidth >= need.width && logicalHeight >= need.height;
}

bool unknownDisplay(int logicalWidth, int logicalHeight)
{
    return logicalWidth <= 0 || logicalHeight <= 0;
}

constexpr int kLargestExtent = std::numeric_limits<int>::max();
} // namespace

float snapToStep(double value)
{
    if (!std::isfinite(value))
        return kSteps.front();

    float best = kSteps.front();
    double bestDistance = std::abs(value - (double) best);
    for (const float step : kSteps)
    {
        const double distance = std::abs(value - (double) step);
        if (distance < bestDistance) // strict, so a tie keeps the smaller step found first
        {
            best = step;
            bestDistance = distance;
        }
    }
    return best;
}

int logicalExtent(int physicalPixels, float hostScale)
{
    if (physicalPixels <= 0 || !std::isfinite(hostScale) || hostScale <= 0.0f)
        return 0;

    // Products in float, as the scale itself is a float: 600 * 1.1f is then 660, not 660.00001.
    const float physical = (float) physicalPixels;
    // n logical pixels at this scale, rounded up to physical pixels, must still leave at least one
    // physical pixel free.
    const auto roomy = [&](std::int64_t n) { return std::ceil((float) n * hostScale) < physical; };
    // Clamps to the int maximum before the cast, so a tiny scale cannot overflow the count.
    const auto toCount = [](float v) { return (std::int64_t) std::min((double) v, (double) kLargestExtent); };

    // ceil(n * s) < P holds exactly when n * s <= P - 1, so floor((P - 1) / s) is the answer up to rounding;
    // the two loops settle it against the rule itself, never above floor(P / s).
    const std::int64_t upper = toCount(std::floor(physical / hostScale));
    // Worked case P = 600, s = 1.5. upper is 400 and n starts at floor(599 / 1.5) = 399.
    // ceil(598.5) = 599 < 600 keeps 399, and ceil(600) = 600 is not below 600, so 400 is refused.
    std::int64_t n = std::min(toCount(std::floor((physical - 1.0f) / hostScale)), upper);
    // These loops correct a start that float rounding made one too high or too low, and never go
    // past upper.
    while (n > 0 && !roomy(n))
        --n;
    while (n < upper && roomy(n + 1))
        ++n;
    return (int) n;
}

float scaleCapForDisplay(int logicalWidth, int logicalHeight)
{
    if (unknownDisplay(logicalWidth, logicalHeight))
        return kSteps.back();

    // Walks from the largest step down and returns the first that fits. For example, 1000 x 650
    // fails 1050 x 700, then fits 900 x 600 and gets 1.5.
    for (size_t i = kSteps.size(); i-- > 0;)
        if (fits(kStepNeeds[i], logicalWidth, logicalHeight))
            return kSteps[i];
    return kSteps.front();
}

std::array<bool, kSteps.size()> allowedSteps(int logicalWidth, int logicalHeight)
{
    // Uses the same table per step, so 1000 x 650 gives true, true, true, false, false.
    std::array<bool, kSteps.size()> allowed {};
    const bool unknown = unknownDisplay(logicalWidth, logicalHeight);
    for (size_t i = 0; i < kSteps.size(); ++i)
        allowed[i] = unknown || fits(kStepNeeds[i], logicalWidth, logicalHeight);
    return allowed;
}

juce::Point<int> maximumLogicalSize(juce::Rectangle<int> area, float effectiveScale)
{
    // For example, 1920 x 1080 at 2.0 gives logical extents of 959 x 539. Both lie inside the
    // limits, so that is the maximum.
    if (!(effectiveScale > 1.0f)) // NaN included: nothing to shrink for
        return { kMaxWidth, kMaxHeight };

    // The lower bounds sit one above the minimum sizes.
    return { juce::jlimit(kMinWidth + 1, kMaxWidth, logicalExtent(area.getWidth(), effectiveScale)),
             juce::jlimit(kMinHeight + 1, kMaxHeight, logicalExtent(area.getHeight(), effectiveScale)) };
}

juce::Point<int> fittedLogicalSize(juce::Point<int> current, juce::Point<int> maximum)
{
    // The minimum wins over the maximum, so (500, 900) against a maximum of (959, 539) gives (600,
    // 539).
    return { current.x < kMinWidth ? kMinWidth : std::min(current.x, maximum.x),
             current.y < kMinHeight ? kMinHeight : std::min(current.y, maximum.y) };
}

juce::Point<int> clampStoredSize(int width, int height)
{
    // For example, (0, 800) gives the default 700 x 550, and (2000, 300) clamps to 1600 x 400.
    if (width < 1 || height < 1)
        return { kDefaultWidth, kDefaultHeight };
    return { juce::jlimit(kMinWidth, kMaxWidth, width), juce::jlimit(kMinHeight, kMaxHeight, height) };
}

juce::Rectangle<int> keepOnScreen(juce::Rectangle<int> window, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return window;

    const int overflowRight = window.getRight() - area.getRight();
    const int overflowBottom = window.getBottom() - area.getBottom();
    if (overflowRight <= 0 && overflowBottom <= 0)
        return window;

    // A window at x 1800, 400 wide, on an area from 0 that is 1920 wide sticks out by 280, so x
    // becomes 1520. A window wider than the area stops at the area's left edge.
    const int x = std::max(window.getX() - std::max(overflowRight, 0), area.getX());
    const int y = std::max(window.getY() - std::max(overflowBottom, 0), area.getY());
    return window.withPosition(x, y);
}

bool sameScale(float a, float b)
{
    // An infinity equals only the same infinity, and NaN equals nothing, not even itself.
    if (!std::isfinite(a) || !std::isfinite(b))
        return a == b;

    const float difference = std::abs(a - b);
    // The absolute test covers values near zero, where the relative bound shrinks to nothing, so 0
    // and 1e-40 compare equal.
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * std::max(std::abs(a), std::abs(b));
}
} // namespace ui_core::display_scale
