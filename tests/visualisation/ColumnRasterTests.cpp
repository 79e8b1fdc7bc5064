// The column rasteriser of time traces against the general polyline rasteriser and against the literal area of a
// capsule, its clipping of far-off points, and its touched-rows bookkeeping.
#include "visualisation/ColumnRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Points = std::vector<juce::Point<float>>;

constexpr int kWidth = 200, kHeight = 120;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The trace y(x) sampled every step pixels from x0 to x1.
Points sampled(float x0, float x1, float step, const std::function<float(float)>& y)
{
    Points pts;
    for (float x = x0; x <= x1 + 1.0e-3f; x += step)
        pts.push_back({ x, y(x) });
    return pts;
}

struct Difference
{
    int worst = 0;
    double mean = 0.0; // over the pixels either mask lights
    int lit = 0;
    juce::Point<int> where;
};

Difference compare(const ui_core::CoverageMask& a, const ui_core::CoverageMask& b)
{
    Difference d;
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const int p = a.at(x, y), q = b.at(x, y);
            if (p == 0 && q == 0)
                continue;
            ++d.lit;
            sum += std::abs(p - q);
            if (std::abs(p - q) > d.worst)
                d.worst = std::abs(p - q), d.where = { x, y };
        }
    d.mean = d.lit > 0 ? sum / d.lit : 0.0;
    return d;
}

ui_core::CoverageMask stroked(const Points& pts, float width, bool columns)
{
    ui_core::CoverageMask mask;
    mask.setSize(kWidth, kHeight);
    if (columns)
        ui_core::ColumnRaster().stroke(mask, pts.data(), (int) pts.size(), width);
    else
        ui_core::strokePolyline(mask, pts.data(), (int) pts.size(), width);
    return mask;
}

// The rejected shortcut: per column, the centreline's vertical extent grown by half the width at both ends, with
// exact vertical coverage. Too bold wherever the trace slants.
ui_core::CoverageMask boldSpans(const Points& pts, float width)
{
    ui_core::CoverageMask mask;
    mask.setSize(kWidth, kHeight);
    for (int c = 0; c < kWidth; ++c)
    {
        float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
        for (size_t i = 0; i + 1 < pts.size(); ++i)
        {
            const auto a = pts[i], b = pts[i + 1];
            const float x0 = std::max(a.x, (float) c), x1 = std::min(b.x, (float) c + 1.0f);
            if (x0 > x1)
                continue;
            for (const float x : { x0, x1 })
            {
                const float y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
                top = std::min(top, y - 0.5f * width);
                bottom = std::max(bottom, y + 0.5f * width);
            }
        }
        for (int r = 0; r < kHeight && top <= bottom; ++r)
        {
            const float cover = std::max(0.0f, std::min(bottom, r + 1.0f) - std::max(top, (float) r));
            mask.row(r)[c] = (std::uint8_t) std::lround(std::min(cover, 1.0f) * 255.0f);
        }
    }
    return mask;
}


// The literal definition: the share of a pixel's sample points within half the width of the polyline, on a
// Fibonacci lattice of 610 points (edges at any angle land within about 1/255 of their area).
ui_core::CoverageMask literalUnion(const Points& trace, float width)
{
    Points pts;
    for (const auto p : trace)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            pts.push_back(p);
    constexpr int kSamples = 610, kStep = 377;
    const double h = 0.5 * width;
    ui_core::CoverageMask mask;
    mask.setSize(kWidth, kHeight);
    // The segments each column can reach, so that a pixel checks only those.
    std::vector<std::vector<size_t>> near((size_t) kWidth);
    for (size_t i = 0; i < pts.size(); ++i)
    {
        const auto a = pts[i], b = pts[i + 1 < pts.size() ? i + 1 : i];
        const int c0 = std::max(0, (int) std::floor(std::min(a.x, b.x) - h - 1.0));
        const int c1 = std::min(kWidth - 1, (int) std::floor(std::max(a.x, b.x) + h + 1.0));
        for (int c = c0; c <= c1; ++c)
            near[(size_t) c].push_back(i);
    }
    for (int c = 0; c < kWidth; ++c)
        for (int r = 0; r < kHeight; ++r)
        {
            std::vector<size_t> here;
            for (const auto i : near[(size_t) c])
            {
                const auto a = pts[i], b = pts[i + 1 < pts.size() ? i + 1 : i];
                if (std::min(a.y, b.y) - h - 1.0 <= r + 1.0 && std::max(a.y, b.y) + h + 1.0 >= r)
                    here.push_back(i);
            }
            if (here.empty())
                continue;
            auto inStroke = [&](double px, double py, double reach)
            {
                for (const auto i : here)
                {
                    const juce::Point<double> a = pts[i].toDouble(), b = pts[i + 1 < pts.size() ? i + 1 : i].toDouble();
                    const auto ab = b - a;
                    const double len2 = ab.x * ab.x + ab.y * ab.y;
                    const double t = len2 > 0.0 ? juce::jlimit(0.0, 1.0, ((px - a.x) * ab.x + (py - a.y) * ab.y) / len2)
                                                : 0.0;
                    if (std::hypot(px - a.x - t * ab.x, py - a.y - t * ab.y) <= reach)
                        return true;
                }
                return false;
            };
            // A pixel whose centre lies half its diagonal inside or outside the stroke is wholly so.
            constexpr double kHalfDiagonal = 0.7072;
            if (! inStroke(c + 0.5, r + 0.5, h + kHalfDiagonal))
                continue;
            if (h > kHalfDiagonal && inStroke(c + 0.5, r + 0.5, h - kHalfDiagonal))
            {
                mask.row(r)[c] = 255;
                continue;
            }
            int inside = 0;
            for (int k = 0; k < kSamples; ++k)
                inside += inStroke(c + (k + 0.5) / kSamples, r + ((k * kStep) % kSamples + 0.5) / kSamples, h) ? 1 : 0;
            mask.row(r)[c] = (std::uint8_t) std::lround(255.0 * inside / kSamples);
        }
    return mask;
}

struct TraceCase
{
    const char* name;
    Points points;
};

// centre + amplitude * sin(2 pi x / period), sampled every step pixels from x0 to x1.
Points sine(float x0, float x1, float step, float centre, float amplitude, float period)
{
    const float pi = juce::MathConstants<float>::pi;
    return sampled(x0, x1, step, [=](float x) { return centre + amplitude * std::sin(2.0f * pi * x / period); });
}

std::vector<TraceCase> traceCases()
{
    auto gappy = sine(3.0f, 196.0f, 0.4f, 60.0f, 40.0f, 50.0f);
    for (size_t i = 17; i < gappy.size(); i += 37)
        gappy[i].y = kNaN;
    for (size_t i = 60; i < gappy.size(); i += 91)
        gappy[i] = { kNaN, kNaN };
    for (size_t i = 200; i < 206; ++i)
        gappy[i].y = kNaN; // a run of samples lost: their neighbours are joined across it
    return {
        // Near-vertical edges: 26 and 52 pixels per pixel at the zero crossings, with sharp turns.
        { "steep", sine(2.0f, 198.0f, 0.25f, 60.0f, 50.0f, 12.0f) },
        { "steeper", sine(2.0f, 198.0f, 0.39f, 60.0f, 50.0f, 6.0f) },
        { "flat", sampled(5.0f, 195.0f, 0.4f, [](float) { return 40.3f; }) },
        { "slow", sine(5.0f, 195.0f, 0.4f, 60.0f, 10.0f, 150.0f) },
        // Slope 1 and -1, turning every 40 pixels.
        { "diagonal",
          sampled(4.0f, 196.0f, 0.4f, [](float x) { return 30.5f + std::abs(std::fmod(x, 80.0f) - 40.0f); }) },
        // Out of the mask above and below, and from left of it to right of it.
        { "clipped", sine(-30.0f, 230.0f, 0.4f, 60.0f, 90.0f, 70.0f) },
        { "gaps", gappy },
    };
}

// Against the literal union, in 255ths per pixel and on average over the lit pixels. Measured: worst 1 to 5 (the
// lattice's own error included), mean at most 0.48.
constexpr int kLiteralWorst = 8;
constexpr double kLiteralMean = 0.6;

// Against strokePolyline, which differs by design: it merges vertices within 0.01 pixel of a straight run, and
// takes at caps a straight edge for the arc and at joins each pixel's largest single coverage instead of the union
// (the literal union agrees with the columns there). Measured: worst 43, mean at most 1.25. Traces whose arms share
// pixels ("steeper") are left out: there strokePolyline's largest coverage is up to half a pixel short of the union.
constexpr int kPolylineWorst = 48;
constexpr double kPolylineMean = 1.5;

const float kWidths[] = { 1.0f, 2.0f, 4.0f };

TEST(ColumnRaster, TimeTracesCoverTheAreaOfTheUnionOfTheirCapsules)
{
    for (const auto& trace : traceCases())
        for (const float width : kWidths)
        {
            const auto d = compare(stroked(trace.points, width, true), literalUnion(trace.points, width));
            EXPECT_GT(d.lit, 0) << trace.name << " width " << width;
            EXPECT_LE(d.worst, kLiteralWorst) << trace.name << " width " << width << " at " << d.where.x << ", "
                                              << d.where.y;
            EXPECT_LT(d.mean, kLiteralMean) << trace.name << " width " << width;
        }
}

TEST(ColumnRaster, TimeTracesMatchThePolylineRasteriser)
{
    for (const auto& trace : traceCases())
    {
        if (std::string(trace.name) == "steeper")
            continue;
        for (const float width : { 1.0f, 1.36f, 2.0f, 4.0f }) // 1.36: the primary glow's width at half resolution
        {
            const auto d = compare(stroked(trace.points, width, true), stroked(trace.points, width, false));
            EXPECT_GT(d.lit, 0) << trace.name << " width " << width;
            EXPECT_LE(d.worst, kPolylineWorst) << trace.name << " width " << width << " at " << d.where.x << ", "
                                               << d.where.y;
            EXPECT_LT(d.mean, kPolylineMean) << trace.name << " width " << width;
        }
    }
}

// Both tolerances reject the rejected shortcut on slanted traces.
TEST(ColumnRaster, TheTolerancesRejectSpansThatIgnoreTheSlant)
{
    for (const auto& trace : traceCases())
    {
        if (std::string(trace.name) != "diagonal" && std::string(trace.name) != "steep")
            continue;
        for (const float width : kWidths)
        {
            const auto bold = boldSpans(trace.points, width);
            const auto literal = compare(bold, literalUnion(trace.points, width));
            const auto polyline = compare(bold, stroked(trace.points, width, false));
            EXPECT_TRUE(literal.worst > kLiteralWorst && literal.mean >= kLiteralMean) << trace.name << " " << width;
            EXPECT_TRUE(polyline.worst > kPolylineWorst && polyline.mean >= kPolylineMean) << trace.name << " "
                                                                                           << width;
        }
    }
}

struct EdgeCase
{
    const char* name;
    Points points;
};

// Shapes of a few pixels, where a mean says little: each pixel within the literal tolerance.
TEST(ColumnRaster, StepsAndDotsCoverTheirUnion)
{
    const EdgeCase cases[] = {
        // x repeats: vertical steps.
        { "steps", { { 10.0f, 10.0f }, { 10.0f, 100.0f }, { 50.5f, 100.0f }, { 50.5f, 20.3f }, { 120.0f, 20.3f } } },
        { "dot", { { 60.3f, 40.6f } } },
        { "repeated point", { { 60.3f, 40.6f }, { 60.3f, 40.6f }, { 60.3f, 40.6f } } },
        { "one pixel", { { 100.25f, 50.5f }, { 100.75f, 50.5f } } },
        { "from far off", { { -1.0e9f, -1.0e9f }, { 1.0e9f, 1.0e9f } } },
    };
    for (const auto& c : cases)
        for (const float width : kWidths)
        {
            const auto d = compare(stroked(c.points, width, true), literalUnion(c.points, width));
            EXPECT_GT(d.lit, 0) << c.name << " width " << width;
            EXPECT_LE(d.worst, kLiteralWorst) << c.name << " width " << width << " at " << d.where.x << ", "
                                              << d.where.y;
        }
}

TEST(ColumnRaster, FarOffPointsAreCutToTheMaskNotWrapped)
{
    // Width 2 throughout: a row-aligned line covers its row whole and the rows beside it half.
    // From far left along row 60 to x = 20.
    const auto fromLeft = stroked({ { -1.0e30f, 60.5f }, { 20.0f, 60.5f } }, 2.0f, true);
    // Down through the whole mask at x = 40.25 between points 1e30 away: x 39.25 to 41.25 in every row.
    const auto through = stroked({ { 40.0f, 1.0e30f }, { 40.5f, -1.0e30f } }, 2.0f, true);
    // From x = 80 along row 70 to the largest float.
    const auto toRight = stroked({ { 80.0f, 70.5f }, { 3.0e38f, 70.5f } }, 2.0f, true);
    for (int y = 0; y < kHeight; ++y)
    {
        const int expected[3] = { 191, 255, 64 };
        for (int x = 0; x < kWidth; ++x)
        {
            ASSERT_EQ(through.at(x, y), x >= 39 && x <= 41 ? expected[x - 39] : 0) << x << ", " << y;
            const auto across = [y](int row) { return y == row ? 255 : (std::abs(y - row) == 1 ? 128 : 0); };
            if (x < 19)
            {
                ASSERT_EQ(fromLeft.at(x, y), across(60)) << x << ", " << y;
            }
            if (x > 21)
            {
                ASSERT_EQ(fromLeft.at(x, y), 0) << x << ", " << y;
            }
            if (x > 80)
            {
                ASSERT_EQ(toRight.at(x, y), across(70)) << x << ", " << y;
            }
            if (x < 78)
            {
                ASSERT_EQ(toRight.at(x, y), 0) << x << ", " << y;
            }
        }
    }
    // Entirely below, and below from far off: nothing.
    EXPECT_TRUE(stroked({ { 10.0f, 1.0e20f }, { 100.0f, 1.0e20f } }, 2.0f, true).getTouched().isEmpty());
    EXPECT_TRUE(stroked({ { -1.0e30f, 1.0e3f }, { 1.0e30f, 1.0e6f } }, 2.0f, true).getTouched().isEmpty());
}

TEST(ColumnRaster, ATraceThatTurnsBackIsLeftToThePolylineRasteriser)
{
    const Points back { { 10.0f, 10.0f }, { 90.0f, 50.0f }, { 30.0f, 90.0f }, { 150.0f, 60.0f } };
    const auto d = compare(stroked(back, 2.0f, true), stroked(back, 2.0f, false));
    EXPECT_GT(d.lit, 0);
    EXPECT_EQ(d.worst, 0);
}

TEST(ColumnRaster, WritesOnlyWhereItRecordsAndKeepsTheBrighterPixel)
{
    for (const auto& trace : traceCases())
    {
        auto mask = stroked(trace.points, 2.0f, true);
        // The recorded rows' column ranges and the touched rectangle are exactly those of the lit pixels.
        juce::Rectangle<int> lit;
        for (int y = 0; y < kHeight; ++y)
        {
            int left = kWidth, right = 0;
            for (int x = 0; x < kWidth; ++x)
                if (mask.at(x, y) != 0)
                    left = std::min(left, x), right = x + 1;
            if (left < right)
            {
                EXPECT_EQ(mask.rowLeft(y), left) << trace.name << " row " << y;
                EXPECT_EQ(mask.rowRight(y), right) << trace.name << " row " << y;
                const juce::Rectangle<int> row(left, y, right - left, 1);
                lit = lit.isEmpty() ? row : lit.getUnion(row);
            }
            else
                EXPECT_GE(mask.rowLeft(y), mask.rowRight(y)) << trace.name << " row " << y;
        }
        EXPECT_EQ(mask.getTouched(), lit) << trace.name;
        mask.clear();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(mask.at(x, y), 0) << trace.name << " " << x << ", " << y;
    }

    // A second trace over the first: each pixel keeps the brighter.
    const auto cases = traceCases();
    const auto& a = cases[0].points;
    const auto& b = cases[3].points;
    auto both = stroked(a, 2.0f, true);
    ui_core::ColumnRaster().stroke(both, b.data(), (int) b.size(), 2.0f);
    const auto first = stroked(a, 2.0f, true), second = stroked(b, 2.0f, true);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(both.at(x, y), std::max(first.at(x, y), second.at(x, y))) << x << ", " << y;
}
} // namespace
