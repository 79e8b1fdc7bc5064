#include "visualisation/ColumnRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui_core
{
namespace
{
// Below this (mask pixels) a piece's length or one of its components counts as zero: the shape moves by less.
constexpr float kTiny = 1.0e-4f;
// The top and bottom of the cross-section are taken as straight between samples this far apart (pixels), and
// halved where the middle strays from the chord by more than kBendTolerance measured across the edge; at most
// kMaxHalvings times, so the finest straight piece is 1/64 pixel (round caps and the tips of sharp peaks).
constexpr float kSampleStep = 1.0f;
constexpr float kBendTolerance = 1.0f / 64.0f;
constexpr int kMaxHalvings = 5;

// The integral of clamp(u, 0, 1): the mean of the clamp over a piece where u goes linearly from a to b is the
// difference of this at b and a over b - a.
inline float antiderivative(float u) noexcept
{
    return u <= 0.0f ? 0.0f : (u >= 1.0f ? u - 0.5f : 0.5f * u * u);
}

bool finite(juce::Point<float> p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}
} // namespace

bool ColumnRaster::collectPieces(const juce::Point<float>* points, int n, int width, int height)
{
    pieces.clear();
    chains.clear();
    // The cut ends' caps stay out of sight beyond this margin, as in strokePolyline.
    const double margin = (double) halfWidth + 4.0;
    const double lo[2] = { -margin, -margin };
    const double hi[2] = { width + margin, height + margin };
    bool joined = false; // the last piece ended at the next segment's start
    auto addPiece = [&](juce::Point<float> a, juce::Point<float> b, bool startsChain, bool endsChain)
    {
        if (startsChain && ! pieces.empty())
            pieces.back().endsChain = true;
        Piece p {};
        p.ax = a.x, p.ay = a.y, p.bx = b.x, p.by = b.y;
        p.left = a.x - halfWidth;
        p.right = b.x + halfWidth;
        p.endsChain = endsChain;
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length < kTiny)
            p.kind = Piece::Kind::Point;
        else if (dx < kTiny)
            p.kind = Piece::Kind::Vertical;
        else
        {
            p.kind = std::abs(dy) < kTiny ? Piece::Kind::Flat : Piece::Kind::Sloped;
            p.slope = dy / dx;
            p.thickness = halfWidth * length / dx;
            if (p.kind == Piece::Kind::Sloped)
            {
                p.backStep = dx / dy;
                p.farStep = length * length / dy;
            }
        }
        pieces.push_back(p);
        if (startsChain)
            chains.push_back({ p.left, p.right, a.y, b.y });
        else
            chains.back().right = p.right, chains.back().rightY = b.y;
    };
    // Each segment cut (in double, Liang-Barsky) to the grown mask: far-off coordinates would otherwise cost the
    // float arithmetic its precision. A cut end lies on the boundary that cut it, its other coordinate following
    // from the slope: that keeps its precision where the segment's parameter does not (a segment 1e30 long crosses
    // the mask within one rounding step of it).
    auto addSegment = [&](juce::Point<float> a, juce::Point<float> b)
    {
        const double p0[2] = { a.x, a.y }, d[2] = { (double) b.x - a.x, (double) b.y - a.y };
        double t0 = 0.0, t1 = 1.0, bound0 = 0.0, bound1 = 0.0;
        int axis0 = -1, axis1 = -1;
        for (int axis = 0; axis < 2; ++axis)
        {
            if (d[axis] == 0.0)
            {
                if (p0[axis] < lo[axis] || p0[axis] > hi[axis])
                {
                    joined = false;
                    return;
                }
                continue;
            }
            const bool forward = d[axis] > 0.0;
            const double enter = forward ? lo[axis] : hi[axis], leave = forward ? hi[axis] : lo[axis];
            const double ta = (enter - p0[axis]) / d[axis], tb = (leave - p0[axis]) / d[axis];
            if (ta > t0)
                t0 = ta, axis0 = axis, bound0 = enter;
            if (tb < t1)
                t1 = tb, axis1 = axis, bound1 = leave;
        }
        if (t0 > t1)
        {
            joined = false;
            return;
        }
        auto cut = [&](int axis, double bound)
        {
            const int other = 1 - axis;
            double p[2];
            p[axis] = bound;
            p[other] = std::min(std::max(p0[other] + (bound - p0[axis]) * (d[other] / d[axis]), lo[other]), hi[other]);
            return juce::Point<float>((float) p[0], (float) p[1]);
        };
        const auto ca = axis0 < 0 ? a : cut(axis0, bound0);
        const auto cb = axis1 < 0 ? b : cut(axis1, bound1);
        addPiece(ca, cb, ! (joined && axis0 < 0), axis1 >= 0);
        joined = axis1 < 0;
    };

    int previous = -1, count = 0;
    for (int i = 0; i < n; ++i)
    {
        if (! finite(points[i]))
            continue;
        ++count;
        if (previous >= 0)
        {
            if (points[i].x < points[previous].x)
                return false;
            addSegment(points[previous], points[i]);
        }
        previous = i;
    }
    if (count == 1)
        addSegment(points[previous], points[previous]);
    if (! pieces.empty())
        pieces.back().endsChain = true;
    return true;
}

ColumnRaster::Span ColumnRaster::spanAt(float s) const noexcept
{
    Span span { std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest() };
    const float h = halfWidth, h2 = h * h;
    auto disk = [&](float cx, float cy)
    {
        const float u = s - cx;
        if (std::abs(u) <= h)
        {
            const float r = std::sqrt(std::max(h2 - u * u, 0.0f));
            span.top = std::min(span.top, cy - r);
            span.bottom = std::max(span.bottom, cy + r);
        }
    };
    const int count = (int) pieces.size();
    for (int k = firstPiece; k < count && pieces[(size_t) k].left <= s; ++k)
    {
        const auto& p = pieces[(size_t) k];
        if (p.right < s)
            continue;
        disk(p.ax, p.ay);
        if (p.endsChain)
            disk(p.bx, p.by);
        const float u = s - p.ax;
        float low, high;
        switch (p.kind)
        {
            case Piece::Kind::Point:
                continue;
            case Piece::Kind::Vertical:
                if (std::abs(u) > h)
                    continue;
                low = std::min(p.ay, p.by) - p.ay;
                high = std::max(p.ay, p.by) - p.ay;
                break;
            case Piece::Kind::Flat:
                if (u < 0.0f || s > p.bx)
                    continue;
                low = u * p.slope - p.thickness;
                high = u * p.slope + p.thickness;
                break;
            case Piece::Kind::Sloped:
            default:
            {
                // Within the band's half-height of the centreline, and between the lines through a and b
                // perpendicular to it.
                const float v1 = -u * p.backStep, v2 = p.farStep - u * p.backStep;
                low = std::max(u * p.slope - p.thickness, std::min(v1, v2));
                high = std::min(u * p.slope + p.thickness, std::max(v1, v2));
                if (low > high)
                    continue;
                break;
            }
        }
        span.top = std::min(span.top, p.ay + low);
        span.bottom = std::max(span.bottom, p.ay + high);
    }
    return span;
}

// Adds a straight edge f (from f0 to f1 across a piece of the given weight, the piece's width) to the column: each
// row's coverage grows by the weight times the row's share below the edge, averaged over the piece. A negative
// weight takes the share below the bottom edge away again. Stored as increments from the row above, so that the
// rows wholly inside the span cost nothing here.
void ColumnRaster::addEdge(float f0, float f1, float weight) noexcept
{
    const float lowest = std::floor(std::min(f0, f1)), highest = std::ceil(std::max(f0, f1));
    if (lowest > (float) (rows - 1))
    {
        // Below the mask: no row's share changes, but whatever lies above reaches the last row.
        highRow = rows - 1;
        return;
    }
    // From the first row the edge reaches (row 0 for an edge above the mask, which it then covers whole) to the
    // row beneath it, or the last row.
    const int first = (int) std::max(lowest, 0.0f);
    const int last = std::max((int) std::min(highest, (float) (rows - 1)), first);
    // The share of row r lying below the edge, averaged over the piece: 0 above the edge, 1 beneath it. The
    // distance the edge travels is the same for every row, so its inverse is taken once.
    const float run = f0 - f1;
    const bool level = std::abs(run) < 1.0e-3f;
    const float inverseRun = level ? 0.0f : 1.0f / run;
    auto shareBelow = [&](int r)
    {
        const float a = (float) r + 1.0f - f0, b = (float) r + 1.0f - f1;
        if (a <= 0.0f && b <= 0.0f)
            return 0.0f;
        if (a >= 1.0f && b >= 1.0f)
            return 1.0f;
        if (level)
            return std::min(std::max(0.5f * (a + b), 0.0f), 1.0f);
        return (antiderivative(b) - antiderivative(a)) * inverseRun;
    };
    // Rows the edge crosses from top to bottom within the piece grow by the same step, 1 / |run|, one after the
    // other: a steep edge adds that to a range of rows at once, and only its ends row by row.
    const float top = std::min(f0, f1), bottom = std::max(f0, f1);
    const int steadyFrom = (int) std::max(std::ceil(top) + 1.0f, (float) first + 1.0f);
    const int steadyTo = (int) std::min(std::floor(bottom) - 1.0f, (float) last);
    float previous = 0.0f;
    for (int r = first; r <= last; ++r)
    {
        if (r == steadyFrom && steadyFrom < steadyTo && ! level)
        {
            const float step = weight * std::abs(inverseRun);
            steps[(size_t) steadyFrom] += step;
            if (steadyTo + 1 < rows)
                steps[(size_t) steadyTo + 1] -= step;
            r = steadyTo;
            previous = shareBelow(r);
            continue;
        }
        const float share = shareBelow(r);
        increments[(size_t) r] += weight * (share - previous);
        previous = share;
    }
    lowRow = std::min(lowRow, first);
    highRow = std::max(highRow, last);
}

void ColumnRaster::addLinear(float s0, Span a, float s1, Span b) noexcept
{
    const float weight = s1 - s0;
    if (weight <= 0.0f)
        return;
    addEdge(a.top, b.top, weight);
    addEdge(a.bottom, b.bottom, -weight);
}

void ColumnRaster::integrate(float s0, Span a, float s1, Span b, int depth) noexcept
{
    const float sm = 0.5f * (s0 + s1);
    Span m = spanAt(sm);
    if (! m.lit())
        m = { 0.5f * (a.top + b.top), 0.5f * (a.bottom + b.bottom) };
    if (depth < kMaxHalvings)
    {
        // The middle's distance from the chord, measured across the edge rather than down the column: steep edges
        // move little sideways for a large vertical difference.
        const float run = s1 - s0;
        auto bends = [&](float f0, float fm, float f1)
        {
            return std::abs(fm - 0.5f * (f0 + f1)) * run > kBendTolerance * (run + std::abs(f1 - f0));
        };
        if (bends(a.top, m.top, b.top) || bends(a.bottom, m.bottom, b.bottom))
        {
            integrate(s0, a, sm, m, depth + 1);
            integrate(sm, m, s1, b, depth + 1);
            return;
        }
    }
    addLinear(s0, a, sm, m);
    addLinear(sm, m, s1, b);
}

void ColumnRaster::resolveColumn(int column) noexcept
{
    auto& out = resolved[nextResolved];
    out.column = column;
    out.top = -1;
    out.bottom = -1;
    float coverage = 0.0f, step = 0.0f;
    for (int r = lowRow; r <= highRow; ++r)
    {
        step += steps[(size_t) r];
        coverage += increments[(size_t) r] + step;
        increments[(size_t) r] = 0.0f;
        steps[(size_t) r] = 0.0f;
        const int value = (int) (std::min(std::max(coverage, 0.0f), 1.0f) * 255.0f + 0.5f);
        out.values[(size_t) r] = (std::uint8_t) value;
        if (value != 0)
        {
            out.top = out.top < 0 ? r : out.top;
            out.bottom = r;
        }
    }
    lowRow = rows;
    highRow = -1;
    nextResolved = 1 - nextResolved;
}

void ColumnRaster::writeResolved(CoverageMask& mask, Resolved& column, juce::Rectangle<int>& touched) noexcept
{
    const int c = column.column;
    if (c < 0)
        return;
    column.column = -1;
    if (column.top < 0)
        return;
    for (int r = column.top; r <= column.bottom; ++r)
    {
        const int value = column.values[(size_t) r];
        if (value == 0)
            continue;
        auto& pixel = mask.row(r)[c];
        pixel = (std::uint8_t) std::max((int) pixel, value);
        mask.touchRow(r, c, c + 1);
    }
    const auto area = juce::Rectangle<int>(c, column.top, 1, column.bottom - column.top + 1);
    touched = touched.isEmpty() ? area : touched.getUnion(area);
}

void ColumnRaster::stroke(CoverageMask& mask, const juce::Point<float>* points, int n, float width)
{
    const int w = mask.getWidth(), h = mask.getHeight();
    if (w <= 0 || h <= 0 || ! (width > 0.0f) || ! std::isfinite(width))
        return;
    halfWidth = 0.5f * width;
    if (! collectPieces(points, n, w, h))
    {
        strokePolyline(mask, points, n, width);
        return;
    }
    if (pieces.empty())
        return;
    rows = h;
    if (increments.size() < (size_t) h)
    {
        increments.resize((size_t) h);
        steps.resize((size_t) h);
        for (auto& r : resolved)
            r.values.resize((size_t) h);
    }
    for (auto& r : resolved)
        r.column = -1;
    lowRow = rows;
    highRow = -1;
    firstPiece = 0;

    // Columns whose square any capsule reaches; the pieces lie within the grown mask, so the casts are safe.
    const int firstColumn = (int) std::min(std::max(std::floor(pieces.front().left), 0.0f), (float) w);
    const int lastColumn = (int) std::min(std::floor(pieces.back().right), (float) (w - 1));
    const int count = (int) pieces.size();
    size_t firstChain = 0;
    juce::Rectangle<int> touched;
    float samples[16];
    Span spans[16];
    for (int c = firstColumn; c <= lastColumn; ++c)
    {
        const float left = (float) c, right = left + 1.0f;
        while (firstPiece < count && pieces[(size_t) firstPiece].right < left)
            ++firstPiece;
        while (firstChain < chains.size() && chains[firstChain].right < left)
            ++firstChain;
        // The regular samples, plus the ends of the chains inside the column: a cap's extreme point is where the
        // cross-section starts, and the edges cannot be taken as straight across it.
        int k = 0;
        for (float s = left; s <= right && k < 16; s += kSampleStep)
            samples[k++] = s;
        for (size_t j = firstChain; j < chains.size() && chains[j].left <= right && k < 16; ++j)
            for (const float end : { chains[j].left, chains[j].right })
                if (end > left && end < right && k < 16)
                    samples[k++] = end;
        std::sort(samples, samples + k);
        for (int i = 0; i < k; ++i)
        {
            spans[i] = spanAt(samples[i]);
            if (! spans[i].lit())
                for (size_t j = firstChain; j < chains.size() && chains[j].left <= right; ++j)
                {
                    // A chain's extreme points, where rounding can lose the single point of its cap.
                    if (samples[i] == chains[j].left)
                        spans[i] = { chains[j].leftY, chains[j].leftY };
                    else if (samples[i] == chains[j].right)
                        spans[i] = { chains[j].rightY, chains[j].rightY };
                }
        }
        // Where the trace is steep each pixel lies in a cache line of its own, which the write would wait for:
        // fetch the rows the samples reach now, and write each column only once the next has been worked out.
        float top = (float) rows, bottom = -1.0f;
        for (int i = 0; i < k; ++i)
            if (spans[i].lit())
                top = std::min(top, spans[i].top), bottom = std::max(bottom, spans[i].bottom);
        for (int r = (int) std::max(top, 0.0f); r <= (int) std::min(bottom, (float) (rows - 1)); ++r)
            __builtin_prefetch(mask.row(r) + c, 1);
        for (int i = 0; i + 1 < k; ++i)
            if (spans[i].lit() && spans[i + 1].lit())
                integrate(samples[i], spans[i], samples[i + 1], spans[i + 1], 0);
        if (lowRow <= highRow)
        {
            resolveColumn(c);
            writeResolved(mask, resolved[nextResolved], touched);
        }
    }
    writeResolved(mask, resolved[1 - nextResolved], touched);
    if (! touched.isEmpty())
        mask.touch(touched);
}
} // namespace ui_core
