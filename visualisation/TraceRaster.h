// Anti-aliased coverage of thick polylines and dots with round joins and caps, written into 8-bit masks that the
// glow and the core layers of the plot are made from.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ui_core
{
// An 8-bit coverage image that remembers the rows and columns written since it was last cleared, so that clearing
// and compositing touch only those.
class CoverageMask
{
public:
    // Keeps the storage when the size only shrinks or stays; the mask is cleared either way.
    void setSize(int width, int height);
    void clear();

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    // Rows are padded, so that vector stores past the last column stay inside the row.
    int getStride() const noexcept { return stride; }
    std::uint8_t* row(int y) noexcept { return pixels.data() + (size_t) y * (size_t) stride; }
    const std::uint8_t* row(int y) const noexcept { return pixels.data() + (size_t) y * (size_t) stride; }
    std::uint8_t at(int x, int y) const noexcept { return row(y)[x]; }

    // The columns [left, right) written in row y since the last clear (left >= right when none).
    int rowLeft(int y) const noexcept { return left[(size_t) y]; }
    int rowRight(int y) const noexcept { return right[(size_t) y]; }
    void touchRow(int y, int x0, int x1) noexcept
    {
        left[(size_t) y] = std::min(left[(size_t) y], x0);
        right[(size_t) y] = std::max(right[(size_t) y], x1);
    }

    // The smallest rectangle holding every pixel written since the last clear (empty when none).
    juce::Rectangle<int> getTouched() const noexcept { return touched; }
    void touch(juce::Rectangle<int> area) noexcept { touched = touched.isEmpty() ? area : touched.getUnion(area); }

private:
    std::vector<std::uint8_t> pixels;
    std::vector<int> left, right;
    int width = 0, height = 0, stride = 0;
    juce::Rectangle<int> touched;
};

// Coverage of one pixel (x, y) by the segment a-b stroked with the given width and round ends, as the rasteriser
// defines it: with d the distance from the pixel centre to the segment and n the unit direction from the nearest
// point of the segment to the centre, the pixel square's share on the inner side of a straight edge at distance
// d - width / 2 with normal n, less its share beyond the far edge (width / 2 + d). For straight runs that is the
// exact area of the pixel inside the stroke; at caps and joins the edge is taken as locally straight.
float segmentCoverage(juce::Point<float> a, juce::Point<float> b, float width, float x, float y) noexcept;

// Strokes the polyline of n points (mask pixel coordinates) into the mask: each pixel keeps the largest coverage
// of any segment, so a join is exactly as bright as the runs it connects. Non-finite points are skipped (their
// neighbours are joined); pixels outside the mask are clipped. One point draws a dot.
void strokePolyline(CoverageMask& mask, const juce::Point<float>* points, int n, float width);

// A round dot of the given diameter at each point; overlapping dots add up as independent coverages do
// (1 - (1 - a)(1 - b)), closer to the union of separate shapes than the maximum a polyline's joins need.
void strokeDots(CoverageMask& mask, const juce::Point<float>* points, int n, float width);
} // namespace ui_core
