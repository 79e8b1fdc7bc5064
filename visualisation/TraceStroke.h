// How a trace's vertices are stroked into a coverage mask: joined, as separate dots, or joined one pixel column at a
// time for traces whose x never decreases (the time traces), which is much cheaper for them.
#pragma once

#include "visualisation/ColumnRaster.h"
#include "visualisation/TraceRaster.h"

namespace ui_core
{
enum class TraceStroke
{
    Polyline,
    Dots,
    Columns
};

// columns holds the column rasteriser's working storage between frames.
inline void strokeTrace(CoverageMask& mask, const juce::Point<float>* points, int n, float width, TraceStroke stroke,
                        ColumnRaster& columns)
{
    switch (stroke)
    {
        case TraceStroke::Dots: strokeDots(mask, points, n, width); break;
        case TraceStroke::Columns: columns.stroke(mask, points, n, width); break;
        case TraceStroke::Polyline:
        default: strokePolyline(mask, points, n, width); break;
    }
}
} // namespace ui_core
