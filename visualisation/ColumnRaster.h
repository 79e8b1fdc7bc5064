// Anti-aliased coverage of thick polylines whose x never decreases (the time traces), one vertical span per pixel
// column: far fewer pixels visited than the general rasteriser's row runs when the trace is steep and dense.
#pragma once

#include "visualisation/TraceRaster.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace ui_core
{
class ColumnRaster
{
public:
    // Strokes the polyline of n points (mask pixel coordinates) with round joins and caps into the mask, each pixel
    // keeping the larger of its coverage and what the mask held. Coverage is the area of the pixel inside the union
    // of the segments' capsules: per column the union's cross-section is one interval, whose top and bottom are
    // followed across the column piecewise linearly (finer where they bend) and integrated exactly over each row.
    // Non-finite points are skipped (their neighbours are joined), points outside the mask are clipped. A trace whose
    // x turns back is handed to strokePolyline.
    void stroke(CoverageMask& mask, const juce::Point<float>* points, int n, float width);

private:
    // A segment cut to the mask grown by the margin, with what the cross-section of its capsule needs.
    struct Piece
    {
        float ax, ay, bx, by;
        float left, right;        // the x range its capsule covers
        float slope, thickness;   // centreline dy/dx and the band's vertical half-height (dx > 0)
        float backStep, farStep;  // the band's end lines: v >= -u * backStep, v <= farStep - u * backStep (dy != 0)
        enum class Kind : unsigned char { Sloped, Flat, Vertical, Point } kind;
        bool endsChain;           // b is not the next piece's a: its cap is drawn here
    };
    // A run of joined pieces: where its caps start and end.
    struct Chain
    {
        float left, right, leftY, rightY;
    };
    struct Span
    {
        float top, bottom;
        bool lit() const noexcept { return top <= bottom; }
    };

    bool collectPieces(const juce::Point<float>* points, int n, int width, int height);
    Span spanAt(float s) const noexcept;
    void integrate(float s0, Span a, float s1, Span b, int depth) noexcept;
    void addLinear(float s0, Span a, float s1, Span b) noexcept;
    void addEdge(float f0, float f1, float weight) noexcept;
    // A column's coverage in 255ths, worked out and waiting to be written.
    struct Resolved
    {
        int column = -1, top = -1, bottom = -1; // the rows [top, bottom] hold its lit pixels
        std::vector<std::uint8_t> values;
    };
    void resolveColumn(int column) noexcept;
    void writeResolved(CoverageMask& mask, Resolved& column, juce::Rectangle<int>& touched) noexcept;

    std::vector<Piece> pieces;
    std::vector<Chain> chains;
    std::vector<float> increments; // per row, the change of the column's coverage from the row above
    std::vector<float> steps;      // per row, the change of a steady increment from the row above
    Resolved resolved[2];
    int nextResolved = 0;
    float halfWidth = 0.0f;
    int rows = 0;
    int firstPiece = 0;
    int lowRow = 0, highRow = -1; // the rows of the column holding increments
};
} // namespace ui_core
