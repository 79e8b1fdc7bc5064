#include "visualisation/TraceRaster.h"
#include "visualisation/VectorClones.h"

#include <algorithm>
#include <cmath>

namespace ui_core
{
namespace
{
// Rows are padded by a vector's width so that the widest store of a run never leaves the row.
constexpr int kRowPadding = 32; // at least one block
// A pixel square reaches at most half its diagonal past its centre, so beyond this no edge can touch it.
constexpr float kPixelReach = 0.7072f;
// Below this the edge normal's minor component only selects an empty quadratic zone.
constexpr float kMinorFloor = 1.0e-6f;

struct Segment
{
    float ax, ay, dx, dy, invLength2, halfWidth;
};

Segment makeSegment(juce::Point<float> a, juce::Point<float> b, float width) noexcept
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    return { a.x, a.y, dx, dy, length2 > 1.0e-12f ? 1.0f / length2 : 0.0f, 0.5f * width };
}

// The share of a pixel square on the inner side of a straight edge at signed distance s from its centre, for an
// edge normal with components major >= minor: the distribution of the square projected on the normal is a
// trapezoid, whose integral is linear in the middle and quadratic at both ends.
inline __attribute__((always_inline)) float edgeShare(float s, float major, float minor, float invMajor, float invTwiceArea) noexcept
{
    const float h = 0.5f * (major + minor), k = 0.5f * (major - minor);
    const float low = std::max(s + h, 0.0f);
    const float high = std::max(h - s, 0.0f);
    const float lowShare = low * low * invTwiceArea;
    const float highShare = 1.0f - high * high * invTwiceArea;
    const float linear = 0.5f + s * invMajor;
    return s < -k ? lowShare : (s > k ? highShare : linear);
}

inline __attribute__((always_inline)) float coverageAt(const Segment& g, float cx, float cy) noexcept
{
    const float px = cx - g.ax, py = cy - g.ay;
    const float t = std::min(std::max((px * g.dx + py * g.dy) * g.invLength2, 0.0f), 1.0f);
    const float vx = px - t * g.dx, vy = py - t * g.dy;
    const float d = std::sqrt(vx * vx + vy * vy);
    const bool centred = d < 1.0e-6f;
    const float invD = 1.0f / (centred ? 1.0f : d);
    const float nx = centred ? 1.0f : std::fabs(vx) * invD;
    const float ny = centred ? 0.0f : std::fabs(vy) * invD;
    const float major = std::max(nx, ny);
    const float minor = std::max(std::min(nx, ny), kMinorFloor);
    const float invMajor = 1.0f / major;
    const float invTwiceArea = 0.5f / (major * minor);
    const float c = edgeShare(g.halfWidth - d, major, minor, invMajor, invTwiceArea)
                    - edgeShare(-g.halfWidth - d, major, minor, invMajor, invTwiceArea);
    return std::min(std::max(c, 0.0f), 1.0f);
}

// The edge geometry of a segment's straight part, the same for every pixel whose nearest point lies inside it.
struct Interior
{
    float nx, ny; // unit normal
    float major, minor, invMajor, invTwiceArea;
};

Interior makeInterior(const Segment& g) noexcept
{
    const float length = std::sqrt(g.dx * g.dx + g.dy * g.dy);
    Interior e {};
    if (length <= 0.0f)
        return e;
    e.nx = -g.dy / length;
    e.ny = g.dx / length;
    const float ax = std::fabs(e.nx), ay = std::fabs(e.ny);
    e.major = std::max(ax, ay);
    e.minor = std::max(std::min(ax, ay), kMinorFloor);
    e.invMajor = 1.0f / e.major;
    e.invTwiceArea = 0.5f / (e.major * e.minor);
    return e;
}

// coverageAt for a pixel whose nearest point of the segment is inside it: no square root, no division.
inline __attribute__((always_inline)) float interiorCoverageAt(const Segment& g, const Interior& e, float cx,
                                                               float cy) noexcept
{
    const float d = std::fabs((cx - g.ax) * e.nx + (cy - g.ay) * e.ny);
    const float c = edgeShare(g.halfWidth - d, e.major, e.minor, e.invMajor, e.invTwiceArea)
                    - edgeShare(-g.halfWidth - d, e.major, e.minor, e.invMajor, e.invTwiceArea);
    return std::min(std::max(c, 0.0f), 1.0f);
}


// Runs are whole blocks of this many pixels, one AVX2 vector of floats; the mask's row padding takes the overhang.
constexpr int kBlock = 8;
constexpr int kChunk = 256;

struct Run
{
    int y, x0, n; // n a multiple of kBlock, at most kChunk
};
constexpr int kRunBatch = 64;

// Coverage in 1/255 of the pixels of a batch of rows' runs. Only floats and 32-bit integers in the coverage loop,
// so that a vector holds eight pixels (with the bytes in the same loop the compiler would take 32 pixels per
// vector, more than most runs have). Each pixel then keeps the larger of its coverage and the segment's (the runs
// and joins of one polyline), or is covered by either as if the two were independent (separate dots, which JUCE
// unites). One call per batch, so that the per-row cost stays small for steep, short segments.
ONDREL_VECTOR_CLONES
void coverRuns(const Segment g, const Interior* interior, const Run* runs, int count, std::uint8_t* pixels,
               int stride, bool unite)
{
    std::int32_t values[kChunk];
    for (int r = 0; r < count; ++r)
    {
        const auto run = runs[r];
        const float cy = (float) run.y + 0.5f;
        if (interior != nullptr)
            for (int k = 0; k < run.n; ++k)
                values[k] = (std::int32_t) (interiorCoverageAt(g, *interior, (float) (run.x0 + k) + 0.5f, cy) * 255.0f
                                            + 0.5f);
        else
            for (int k = 0; k < run.n; ++k)
                values[k] = (std::int32_t) (coverageAt(g, (float) (run.x0 + k) + 0.5f, cy) * 255.0f + 0.5f);
        auto* o = pixels + (size_t) run.y * (size_t) stride + run.x0;
        if (unite)
            for (int k = 0; k < run.n; ++k)
                o[k] = (std::uint8_t) (o[k] + values[k] - (o[k] * values[k] + 127) / 255);
        else
            for (int k = 0; k < run.n; ++k)
                o[k] = (std::uint8_t) std::max((std::int32_t) o[k], values[k]);
    }
}

void drawSegment(CoverageMask& mask, const Segment& g, bool unite)
{
    const int w = mask.getWidth(), h = mask.getHeight();
    const float reach = g.halfWidth + kPixelReach;
    const float bx = g.ax + g.dx, by = g.ay + g.dy;
    const float minY = std::min(g.ay, by) - reach, maxY = std::max(g.ay, by) + reach;
    // Pixel centres y + 0.5 within [minY, maxY]; the comparisons in float keep huge coordinates from overflowing.
    const float firstRow = std::max(std::ceil(minY - 0.5f), 0.0f);
    const float lastRow = std::min(std::floor(maxY - 0.5f), (float) (h - 1));
    if (! (firstRow <= lastRow))
        return;
    const bool flat = std::abs(g.dy) < 1.0e-6f;
    const float invDy = flat ? 0.0f : 1.0f / g.dy;
    int touchedLeft = w, touchedRight = -1;
    // Rows further than the reach from both ends' rows only meet the straight part of the stroke: a pixel nearest
    // to an end lies within the reach of it, hence of its row.
    const Interior interior = makeInterior(g);
    const bool hasInterior = g.invLength2 > 0.0f && ! flat;
    const float innerTop = std::min(g.ay, by) + reach, innerBottom = std::max(g.ay, by) - reach;
    Run runs[kRunBatch];
    int count = 0;
    bool batchInterior = false;
    auto flush = [&]
    {
        if (count > 0)
            coverRuns(g, batchInterior ? &interior : nullptr, runs, count, mask.row(0), mask.getStride(), unite);
        count = 0;
    };
    for (int y = (int) firstRow; y <= (int) lastRow; ++y)
    {
        const float cy = (float) y + 0.5f;
        const bool rowInterior = hasInterior && cy > innerTop && cy < innerBottom;
        if (rowInterior != batchInterior)
        {
            flush();
            batchInterior = rowInterior;
        }
        float left, right;
        if (flat)
        {
            left = std::min(g.ax, bx);
            right = std::max(g.ax, bx);
        }
        else
        {
            // The part of the segment within reach of this row, widened by the reach.
            const float t1 = (cy - reach - g.ay) * invDy, t2 = (cy + reach - g.ay) * invDy;
            const float tLow = std::min(std::max(std::min(t1, t2), 0.0f), 1.0f);
            const float tHigh = std::min(std::max(std::max(t1, t2), 0.0f), 1.0f);
            const float xa = g.ax + tLow * g.dx, xb = g.ax + tHigh * g.dx;
            left = std::min(xa, xb);
            right = std::max(xa, xb);
        }
        const float firstColumn = std::max(std::ceil(left - reach - 0.5f), 0.0f);
        const float lastColumn = std::min(std::floor(right + reach - 0.5f), (float) (w - 1));
        if (! (firstColumn <= lastColumn))
            continue;
        const int x0 = (int) firstColumn, x1 = (int) lastColumn;
        // Whole blocks: pixels past the last column lie in the row padding and are never read.
        const int n = (x1 - x0 + kBlock) / kBlock * kBlock;
        for (int done = 0; done < n; done += kChunk)
        {
            if (count == kRunBatch)
                flush();
            runs[count++] = { y, x0 + done, std::min(kChunk, n - done) };
        }
        mask.touchRow(y, x0, x1 + 1);
        touchedLeft = std::min(touchedLeft, x0);
        touchedRight = std::max(touchedRight, x1);
    }
    flush();
    if (touchedRight >= touchedLeft)
        mask.touch(juce::Rectangle<int>::leftTopRightBottom(touchedLeft, (int) firstRow, touchedRight + 1,
                                                            (int) lastRow + 1));
}

bool finite(juce::Point<float> p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Strokes a-b, first cutting it (in double, Liang-Barsky) to the mask grown by a margin that puts the cut ends'
// caps out of sight: far-off coordinates would otherwise cost the float distances their precision.
void drawClipped(CoverageMask& mask, juce::Point<float> a, juce::Point<float> b, float width, bool unite = false)
{
    const double margin = 0.5 * width + 4.0;
    const double lo[2] = { -margin, -margin };
    const double hi[2] = { mask.getWidth() + margin, mask.getHeight() + margin };
    const double p0[2] = { a.x, a.y }, d[2] = { (double) b.x - a.x, (double) b.y - a.y };
    if (p0[0] >= lo[0] && p0[0] <= hi[0] && p0[1] >= lo[1] && p0[1] <= hi[1] && p0[0] + d[0] >= lo[0]
        && p0[0] + d[0] <= hi[0] && p0[1] + d[1] >= lo[1] && p0[1] + d[1] <= hi[1])
    {
        drawSegment(mask, makeSegment(a, b, width), unite);
        return;
    }
    double t0 = 0.0, t1 = 1.0;
    for (int axis = 0; axis < 2; ++axis)
    {
        if (d[axis] == 0.0)
        {
            if (p0[axis] < lo[axis] || p0[axis] > hi[axis])
                return;
            continue;
        }
        double ta = (lo[axis] - p0[axis]) / d[axis], tb = (hi[axis] - p0[axis]) / d[axis];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return;
    }
    const juce::Point<float> ca((float) (p0[0] + t0 * d[0]), (float) (p0[1] + t0 * d[1]));
    const juce::Point<float> cb((float) (p0[0] + t1 * d[0]), (float) (p0[1] + t1 * d[1]));
    drawSegment(mask, makeSegment(ca, cb, width), unite);
}
} // namespace

void CoverageMask::setSize(int newWidth, int newHeight)
{
    newWidth = std::max(newWidth, 0);
    newHeight = std::max(newHeight, 0);
    const int newStride = newWidth + kRowPadding;
    const size_t needed = (size_t) newStride * (size_t) newHeight;
    if (newWidth == width && newHeight == height)
    {
        clear();
        return;
    }
    width = newWidth;
    height = newHeight;
    stride = newStride;
    if (pixels.size() < needed)
        pixels.resize(needed);
    left.assign((size_t) height, width);
    right.assign((size_t) height, 0);
    std::fill(pixels.begin(), pixels.begin() + (std::ptrdiff_t) needed, std::uint8_t(0));
    touched = {};
}

void CoverageMask::clear()
{
    if (touched.isEmpty())
        return;
    for (int y = touched.getY(); y < touched.getBottom(); ++y)
    {
        if (left[(size_t) y] < right[(size_t) y])
            std::fill(row(y) + left[(size_t) y], row(y) + right[(size_t) y], std::uint8_t(0));
        left[(size_t) y] = width;
        right[(size_t) y] = 0;
    }
    touched = {};
}

float segmentCoverage(juce::Point<float> a, juce::Point<float> b, float width, float x, float y) noexcept
{
    return coverageAt(makeSegment(a, b, width), x + 0.5f, y + 0.5f);
}

namespace
{
// Vertices closer than this (in mask pixels) to a straight run are merged into it: dense traces (thousands of
// points a few pixels apart) then cost one segment per straight stretch, at a shift of coverage below 1/255.
constexpr float kMergeTolerance = 0.01f;

float cross(juce::Point<float> a, juce::Point<float> b) noexcept
{
    return a.x * b.y - a.y * b.x;
}

// Walks a polyline merging runs of nearly collinear vertices: from an anchor, every direction the run may take
// keeps each skipped vertex within the tolerance of it; the run ends where no direction is left, or where it
// would turn back.
template <typename Emit>
void mergeRuns(const juce::Point<float>* points, int n, Emit&& emit)
{
    int anchor = -1, last = -1;
    juce::Point<float> low, high; // unit bounds of the directions still allowed from the anchor
    bool bounded = false;
    float reach = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const auto p = points[i];
        if (! finite(p))
            continue;
        if (anchor < 0)
        {
            anchor = last = i;
            bounded = false;
            reach = 0.0f;
            continue;
        }
        const auto v = p - points[anchor];
        const float r = std::sqrt(v.x * v.x + v.y * v.y);
        bool fits = r >= reach;
        juce::Point<float> lo, hi;
        if (fits && r > kMergeTolerance)
        {
            const float s = kMergeTolerance / r, c = std::sqrt(1.0f - s * s);
            const auto u = v / r;
            lo = { u.x * c + u.y * s, u.y * c - u.x * s };  // u turned by -asin(s)
            hi = { u.x * c - u.y * s, u.y * c + u.x * s };  // u turned by +asin(s)
            if (bounded)
            {
                // The new vertex must lie within the allowed directions, and the bounds narrow to its own.
                fits = cross(low, u) >= 0.0f && cross(u, high) >= 0.0f;
                if (fits)
                {
                    if (cross(low, lo) > 0.0f)
                        low = lo;
                    if (cross(hi, high) > 0.0f)
                        high = hi;
                }
            }
            else
            {
                low = lo;
                high = hi;
                bounded = true;
            }
        }
        if (fits)
        {
            reach = std::max(reach, r);
            last = i;
            continue;
        }
        emit(points[anchor], points[last]);
        anchor = last;
        last = i;
        const auto w = p - points[anchor];
        const float rw = std::sqrt(w.x * w.x + w.y * w.y);
        bounded = false;
        reach = rw;
        if (rw > kMergeTolerance)
        {
            const float s = kMergeTolerance / rw, c = std::sqrt(1.0f - s * s);
            const auto u = w / rw;
            low = { u.x * c + u.y * s, u.y * c - u.x * s };
            high = { u.x * c - u.y * s, u.y * c + u.x * s };
            bounded = true;
        }
    }
    if (anchor >= 0)
        emit(points[anchor], points[last]);
}
} // namespace

void strokePolyline(CoverageMask& mask, const juce::Point<float>* points, int n, float width)
{
    if (mask.getWidth() <= 0 || mask.getHeight() <= 0 || width <= 0.0f)
        return;
    mergeRuns(points, n, [&](juce::Point<float> a, juce::Point<float> b) { drawClipped(mask, a, b, width); });
}

void strokeDots(CoverageMask& mask, const juce::Point<float>* points, int n, float width)
{
    if (mask.getWidth() <= 0 || mask.getHeight() <= 0 || width <= 0.0f)
        return;
    for (int i = 0; i < n; ++i)
        if (finite(points[i]))
            drawClipped(mask, points[i], points[i], width, true);
}
} // namespace ui_core
