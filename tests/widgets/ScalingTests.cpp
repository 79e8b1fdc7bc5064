// UI scale snapping, display fitting arithmetic and the scaled size limits the host sees.
#include "widgets/DisplayScale.h"
#include "widgets/ScaledEditorConstrainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
namespace ds = ui_core::display_scale;
using Size = juce::Point<int>;

// Steps run from 1.0 to 2.0 in quarters. Values halfway between two steps go to the smaller one:
// 1.125 gives 1.0, 1.375 gives 1.25 and 1.625 gives 1.5. Values above 2 give 2.0, while zero,
// negatives, NaN and both infinities give 1.0.
TEST(DisplayScale, SnapsToNearestStepAndTiesGoToTheSmaller)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct { double value; float expected; } cases[] = {
        { 1.3, 1.25f },  { 1.375, 1.25f }, { 1.9, 2.0f },  { 1.125, 1.0f }, { 1.625, 1.5f }, { 1.6, 1.5f },
        { 1.0, 1.0f },   { 1.25, 1.25f },  { 1.5, 1.5f },  { 1.75, 1.75f }, { 2.0, 2.0f },
        { 0.0, 1.0f },   { -3.0, 1.0f },   { 5.0, 2.0f },  { nan, 1.0f },   { inf, 1.0f },  { -inf, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ds::snapToStep(c.value), c.expected) << c.value;
}

TEST(DisplayScale, LogicalExtentLeavesRoomBelowThePhysicalSize)
{
    // Each expected n is the largest value with ceil(n × s) < P. For 1920 at 1.5, 1280 × 1.5 =
    // 1920 is not below 1920, so the answer is 1279. For 661 at 1.1, 601 × 1.1 rounds up to 662,
    // so the answer is 600. A non-positive size, a non-positive scale or NaN gives 0.
    const struct { int physical; float scale; int expected; } cases[] = {
        { 1366, 1.0f, 1365 }, { 768, 1.0f, 767 },   { 1920, 1.5f, 1279 }, { 1080, 1.5f, 719 },
        { 2560, 1.25f, 2047 }, { 100, 3.0f, 33 },   { 1000, 1.1f, 908 },  { 661, 1.1f, 600 },
        { 1, 1.0f, 0 },       { 0, 1.0f, 0 },       { -5, 1.0f, 0 },      { 1000, 0.0f, 0 },
        { 1000, -1.0f, 0 },   { 1000, std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
    {
        const int n = ds::logicalExtent(c.physical, c.scale);
        EXPECT_EQ(n, c.expected) << c.physical << " at " << c.scale;
        // The rule itself, where it has an answer: n fits with room, n + 1 does not (or exceeds floor(P / s)).
        if (n > 0)
        {
            EXPECT_LT(std::ceil((float) n * c.scale), (float) c.physical);
            EXPECT_TRUE(std::ceil((float) (n + 1) * c.scale) >= (float) c.physical
                        || (float) (n + 1) > std::floor((float) c.physical / c.scale));
        }
    }
}

TEST(DisplayScale, CapAndAllowedStepsFollowTheLogicalDisplaySize)
{
    // Read from the rows, step k needs a logical display of at least 600 × k by 400 × k: 1200×800
    // for 2.0, 1050×700 for 1.75, 900×600 for 1.5 and 750×500 for 1.25, so 1050×699 only reaches
    // 1.5. A zero width or height gives the full cap with every step allowed.
    const struct { int width, height; float cap; std::array<bool, 5> allowed; } cases[] = {
        { 1200, 800, 2.0f, { true, true, true, true, true } },
        { 1199, 800, 1.75f, { true, true, true, true, false } },
        { 1365, 767, 1.75f, { true, true, true, true, false } },
        { 1050, 699, 1.5f, { true, true, true, false, false } },
        { 900, 600, 1.5f, { true, true, true, false, false } },
        { 899, 2000, 1.25f, { true, true, false, false, false } },
        { 750, 500, 1.25f, { true, true, false, false, false } },
        { 749, 500, 1.0f, { true, false, false, false, false } },
        { 100, 100, 1.0f, { true, false, false, false, false } },
        { 0, 500, 2.0f, { true, true, true, true, true } },
        { 700, 0, 2.0f, { true, true, true, true, true } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ds::scaleCapForDisplay(c.width, c.height), c.cap) << c.width << " x " << c.height;
        EXPECT_EQ(ds::allowedSteps(c.width, c.height), c.allowed) << c.width << " x " << c.height;
    }
}

TEST(DisplayScale, SmallLaptopDisplayCapsTwoHundredPercentAtOneSeventyFive)
{
    const float preferred = 2.0f;
    const float hostScale = 1.0f;
    // 1366×768 at host scale 1 gives a logical 1365×767. The 767 height is short of the 800 that
    // 2.0 needs but meets the 700 for 1.75, so a preferred 200 % is capped at 1.75.
    const int nW = ds::logicalExtent(1366, hostScale);
    const int nH = ds::logicalExtent(768, hostScale);
    EXPECT_EQ(std::min(ds::scaleCapForDisplay(nW, nH), preferred), 1.75f);
}

TEST(DisplayScale, FittingShrinksOnlyAboveOneHundredPercent)
{
    const juce::Rectangle<int> fullHd { 0, 0, 1920, 1080 };
    // The maximum is the logical extent of the area at the scale, clamped to 1600×2000. When the
    // extent falls below the 600×400 minimum, as with 399×249 for 800×500 at 2.0, the maximum
    // becomes 601×401. The fitted size keeps the current size within the minimum and that maximum.
    const struct { juce::Rectangle<int> area; float scale; Size current; Size maximum; Size fitted; } cases[] = {
        // 150 % at host scale 1 on a 1920-wide user area: a 1600-wide editor becomes 1279 wide.
        { fullHd, 1.5f, { 1600, 900 }, { 1279, 719 }, { 1279, 719 } },
        { fullHd, 1.5f, { 1000, 600 }, { 1279, 719 }, { 1000, 600 } },
        // At 100 % the plain maxima hold whatever the display.
        { { 0, 0, 1366, 768 }, 1.0f, { 1600, 2000 }, { 1600, 2000 }, { 1600, 2000 } },
        // Too small a display keeps the maxima one above the minimum; below-minimum sizes grow to it.
        { { 0, 0, 800, 500 }, 2.0f, { 1000, 700 }, { 601, 401 }, { 601, 401 } },
        { fullHd, 1.5f, { 500, 300 }, { 1279, 719 }, { 600, 400 } },
        // A tall display still stops at the maximum height.
        { { 0, 0, 3000, 5000 }, 1.5f, { 1600, 2000 }, { 1600, 2000 }, { 1600, 2000 } },
    };
    for (const auto& c : cases)
    {
        const Size maximum = ds::maximumLogicalSize(c.area, c.scale);
        EXPECT_EQ(maximum, c.maximum) << c.area.toString() << " at " << c.scale;
        EXPECT_EQ(ds::fittedLogicalSize(c.current, maximum), c.fitted) << c.area.toString() << " at " << c.scale;
    }
}

TEST(DisplayScale, StoredSizeIsClampedOrReplacedByTheDefault)
{
    // The width is clamped to 600..1600 and the height to 400..2000 when both are positive. A zero
    // or negative value in either dimension replaces the whole size with the 700×550 default.
    const struct { int width, height; Size expected; } cases[] = {
        { 5000, 100, { 1600, 400 } }, { 0, 900, { 700, 550 } },   { 800, 0, { 700, 550 } },
        { -5, 700, { 700, 550 } },    { 1, 1, { 600, 400 } },     { 1000, 700, { 1000, 700 } },
        { 1000, 2500, { 1000, 2000 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ds::clampStoredSize(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST(DisplayScale, KeepOnScreenMovesLeftAndUpButNotPastTheOrigin)
{
    const juce::Rectangle<int> screen { 0, 0, 1920, 1040 };
    // A window overhanging the right or bottom edge moves back by its overhang. For example, 1500
    // + 800 - 1920 = 380 gives x 1120, and 700 + 600 - 1040 = 260 gives y 440. A window wider or
    // taller than the area is clamped at the origin instead of going negative. An empty area
    // leaves the window unchanged.
    const struct { juce::Rectangle<int> window, area, expected; } cases[] = {
        { { 100, 100, 800, 600 }, screen, { 100, 100, 800, 600 } },
        { { 1500, 100, 800, 600 }, screen, { 1120, 100, 800, 600 } },
        { { 1500, 700, 800, 600 }, screen, { 1120, 440, 800, 600 } },
        { { 100, 100, 2000, 1200 }, screen, { 0, 0, 2000, 1200 } },
        // Once moved, the origin clamp applies to both axes.
        { { -50, 900, 300, 300 }, screen, { 0, 740, 300, 300 } },
        // Nothing sticks out past right or bottom: left alone, even left of the area.
        { { 50, 0, 300, 300 }, { 100, 50, 1000, 800 }, { 50, 0, 300, 300 } },
        { { 1500, 700, 800, 600 }, {}, { 1500, 700, 800, 600 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ds::keepOnScreen(c.window, c.area), c.expected) << c.window.toString() << " in " << c.area.toString();
}

TEST(DisplayScale, SameScaleToleratesOnlyFloatRounding)
{
    const float tiny = std::numeric_limits<float>::min();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Adjacent floats such as 1.0 and the next one up count as the same scale, but 1.0 and 1.0001
    // do not. Half the smallest normal float matches 0, while 1e-37 does not. NaN never matches
    // itself, and equal infinities do match.
    const struct { float a, b; bool same; } cases[] = {
        { 1.5f, 1.5f, true },          { 1.0f, std::nextafter(1.0f, 2.0f), true },
        { 2.0f, std::nextafter(2.0f, 3.0f), true }, { 1.0f, 1.0001f, false },
        { 1.25f, 1.5f, false },        { 0.0f, tiny / 2.0f, true },
        { 0.0f, 1.0e-37f, false },     { nan, nan, false },
        { inf, inf, true },            { inf, 1.0f, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ds::sameScale(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

class ScaledConstrainerTest : public ::testing::Test
{
protected:
    ScaledConstrainerTest()
    {
        // The plain limits come from the ds constants, which the expectations below show as
        // 600×400 and 1600×2000. The editor pointer gives the constrainer the editor's own bounds
        // to compare against.
        editor.setBounds(0, 0, 1000, 700);
        constrainer.editor = &editor;
        constrainer.setSizeLimits(ds::kMinWidth, ds::kMinHeight, ds::kMaxWidth, ds::kMaxHeight);
    }

    // Size the constrainer lets through for a request stretching right and bottom.
    Size check(Size request, juce::Rectangle<int> previous)
    {
        juce::Rectangle<int> bounds { 0, 0, request.x, request.y };
        constrainer.checkBounds(bounds, previous, { 0, 0, 100000, 100000 }, false, false, true, true);
        return { bounds.getWidth(), bounds.getHeight() };
    }

    juce::Component editor;
    ui_core::ScaledEditorConstrainer constrainer;
};

TEST_F(ScaledConstrainerTest, HostRequestsGetScaledLimitsAndTheEditorsOwnGetPlainOnes)
{
    const juce::Rectangle<int> hostSide { 0, 0, 1500, 1050 };
    // In these cases a request whose previous bounds (1500×1050) differ from the editor's 1000×700
    // gets limits multiplied by the scale: 600 × 1.5 = 900 and 2000 × 1.5 = 3000. A request from
    // the editor's own bounds gets the plain limits. A scale of 1.0005 behaves like 1.0, and
    // 1234×876 passes unchanged in every case.
    const struct { float scale; bool fromHost; Size minimum, maximum; } cases[] = {
        { 1.5f, true, { 900, 600 }, { 2400, 3000 } },
        { 1.25f, true, { 750, 500 }, { 2000, 2500 } },
        { 1.1f, true, { 660, 440 }, { 1760, 2200 } },
        { 1.5f, false, { 600, 400 }, { 1600, 2000 } },
        { 1.0f, true, { 600, 400 }, { 1600, 2000 } },
        { 1.0005f, true, { 600, 400 }, { 1600, 2000 } },
    };
    for (const auto& c : cases)
    {
        constrainer.effectiveScale = c.scale;
        const auto previous = c.fromHost ? hostSide : editor.getBounds();
        EXPECT_EQ(check({ 10, 10 }, previous), c.minimum) << c.scale << (c.fromHost ? " host" : " editor");
        EXPECT_EQ(check({ 100000, 100000 }, previous), c.maximum) << c.scale << (c.fromHost ? " host" : " editor");
        EXPECT_EQ(check({ 1234, 876 }, previous), Size(1234, 876)) << c.scale;
    }
    // The temporary limits leave the constrainer's own untouched.
    EXPECT_EQ(constrainer.getMinimumWidth(), ds::kMinWidth);
    EXPECT_EQ(constrainer.getMaximumHeight(), ds::kMaxHeight);
}

TEST_F(ScaledConstrainerTest, WithoutAnEditorEveryRequestGetsThePlainLimits)
{
    // With no editor, even a request from other bounds at scale 1.5 is capped at the plain
    // 1600×2000.
    constrainer.editor = nullptr;
    constrainer.effectiveScale = 1.5f;
    EXPECT_EQ(check({ 100000, 100000 }, { 0, 0, 1500, 1050 }), Size(1600, 2000));
}

TEST_F(ScaledConstrainerTest, CornerDragSetsResizingAndReportsItsEnd)
{
    int ends = 0;
    // The callback checks resizing itself, which proves the flag is cleared before onResizeEnd
    // runs.
    constrainer.onResizeEnd = [&] {
        EXPECT_FALSE(constrainer.resizing);
        ++ends;
    };
    constrainer.resizeStart();
    EXPECT_TRUE(constrainer.resizing);
    EXPECT_EQ(ends, 0);
    constrainer.resizeEnd();
    EXPECT_FALSE(constrainer.resizing);
    EXPECT_EQ(ends, 1);

    constrainer.onResizeEnd = nullptr;
    constrainer.resizeStart();
    constrainer.resizeEnd(); // no callback set: only the flag changes
    EXPECT_FALSE(constrainer.resizing);
}
} // namespace
