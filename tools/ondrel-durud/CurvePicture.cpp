/*
 * Paints a transfer curve into an image with no window by driving the plug-in's own plot
 * component, styled with the default theme, and then drawing this tool's overlays on top of it: a
 * dashed identity line, optional rising and falling branches, axes with ticks and labels, a legend
 * and a title. The plot is painted first, so every overlay lands over it. PlotMapping is built
 * from the component's own inner plot rectangle, which is why the overlays line up with the
 * plotted curve. pngBytes encodes the finished image.
 */
#include "CurvePicture.h"

#include "design/FontCatalog.h"
#include "design/ThemeOverrides.h"
#include "visualisation/WaveformVisualizer.h"

#include <cmath>

namespace ondrel_cli
{
namespace
{
// Picture-only colours: the two branches of a device with memory, told apart at a glance on the dark plot.
const juce::Colour kRisingColour { 0xffff9f43 };
const juce::Colour kFallingColour { 0xff48c9f0 };
const juce::Colour kInk { 0xffd6d6d6 }; // axes, labels and title: neutral, so the trace keeps its colour to itself
constexpr float kIdentityAlpha = 0.28f;
constexpr float kAxisAlpha = 0.75f;
constexpr float kTickLength = 5.0f;
constexpr float kBandSwatchAlpha = 0.35f; // the band's swatch: the curve's colour, faint as the band is drawn
constexpr double kTicks[] = { -1.0, -0.5, 0.0, 0.5, 1.0 };

// Maps curve coordinates to picture coordinates so that -1..+1 fills the inner rectangle on both
// axes. The y axis is flipped because picture y grows downwards. For example, (0, 0) lands on the
// rectangle's centre and (-1, -1) on its bottom-left corner.
struct PlotMapping
{
    juce::Rectangle<float> inner; // -1..+1 on both axes, in picture coordinates

    juce::Point<float> at(double x, double y) const
    {
        return { inner.getX() + static_cast<float>((x + 1.0) * 0.5) * inner.getWidth(),
                 inner.getBottom() - static_cast<float>((y + 1.0) * 0.5) * inner.getHeight() };
    }
};

// Each branch value stands for a bin centre, so x = (i + 0.5) * 2 / n - 1. With n = 4 the points
// sit at x = -0.75, -0.25, 0.25 and 0.75, never on the plot's edges.
juce::Path branchPath(const std::vector<double>& values, const PlotMapping& map)
{
    juce::Path path;
    bool drawing = false;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (std::isnan(values[i]))
        {
            // A NaN ends the current stroke, so unknown stretches show as gaps rather than as
            // lines bridged across them.
            drawing = false;
            continue;
        }
        const auto p = map.at((static_cast<double>(i) + 0.5) * 2.0 / static_cast<double>(values.size()) - 1.0,
                              values[i]);
        // The first known value after a gap, or at the start, opens a new subpath.
        drawing ? path.lineTo(p) : path.startNewSubPath(p);
        drawing = true;
    }
    return path;
}

void paintAxes(juce::Graphics& g, const PlotMapping& map, juce::Colour ink)
{
    const auto font = ui_core::FontCatalog::ui(ui_core::FontWeight::Regular, 12.0f);
    g.setFont(font);
    g.setColour(ink.withAlpha(kAxisAlpha));
    // A 1-pixel frame drawn on the rectangle grown by half a pixel straddles the plot's edge
    // rather than eating into it.
    g.drawRect(map.inner.expanded(0.5f), 1.0f);
    for (const double t : kTicks)
    {
        const auto bottom = map.at(t, -1.0);
        const auto left = map.at(-1.0, t);
        // Tick marks point outwards: down from the bottom edge and left from the left edge.
        g.drawLine(bottom.x, bottom.y, bottom.x, bottom.y + kTickLength, 1.0f);
        g.drawLine(left.x - kTickLength, left.y, left.x, left.y, 1.0f);
        // Whole ticks print with no decimals ("-1", "0", "1") and the halves with one ("-0.5",
        // "0.5").
        const auto label = juce::String(t, t == std::floor(t) ? 0 : 1);
        g.drawText(label, juce::Rectangle<float>(bottom.x - 20.0f, bottom.y + kTickLength + 1.0f, 40.0f, 14.0f),
                   juce::Justification::centredTop);
        g.drawText(label, juce::Rectangle<float>(left.x - kTickLength - 44.0f, left.y - 7.0f, 40.0f, 14.0f),
                   juce::Justification::centredRight);
    }

    g.setFont(ui_core::FontCatalog::ui(ui_core::FontWeight::SemiBold, 13.0f));
    g.setColour(ink);
    g.drawText("Input (X, normalised to its peak)", juce::Rectangle<float>(map.inner.getX(), map.inner.getBottom() + 24.0f, map.inner.getWidth(), 16.0f),
               juce::Justification::centred);
    // The vertical label reads upwards, rotated about its own centre.
    const auto centre = juce::Point<float>(map.inner.getX() - 50.0f, map.inner.getCentreY());
    // The saved state is restored when the function returns, so only the vertical label, drawn
    // last, is rotated.
    juce::Graphics::ScopedSaveState saved(g);
    g.addTransform(juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi, centre.x, centre.y));
    g.drawText("Output (Y, normalised to its peak)", juce::Rectangle<float>(centre.x - 150.0f, centre.y - 8.0f, 300.0f, 16.0f),
               juce::Justification::centred);
}

struct LegendEntry
{
    juce::Colour colour;
    const char* text;
    float swatchHeight; // a line's, or a band's
};

// Right-aligned above the plot, entry after entry.
void paintLegend(juce::Graphics& g, const PlotMapping& map, juce::Colour ink, const std::vector<LegendEntry>& entries)
{
    const auto font = ui_core::FontCatalog::ui(ui_core::FontWeight::Regular, 12.0f);
    g.setFont(font);
    const float y = map.inner.getY() - 18.0f;
    float width = 0.0f;
    for (const auto& entry : entries)
        width += 20.0f + font.getStringWidthFloat(entry.text) + 14.0f;
    float x = map.inner.getRight() - width;
    for (const auto& entry : entries)
    {
        const float textWidth = font.getStringWidthFloat(entry.text) + 2.0f;
        g.setColour(entry.colour);
        // Each swatch is centred on y + 6.5, the middle of the 14-px text row. A band swatch 9 px
        // high spans y + 2 to y + 11, and a line swatch 3 px high spans y + 5 to y + 8.
        g.fillRect(x, y + 6.5f - 0.5f * entry.swatchHeight, 16.0f, entry.swatchHeight);
        g.setColour(ink);
        g.drawText(entry.text, juce::Rectangle<float>(x + 20.0f, y, textWidth, 14.0f), juce::Justification::centredLeft);
        x += 20.0f + textWidth + 12.0f;
    }
}
} // namespace

juce::Image CurvePicture::render(const std::vector<double>& curve, const PictureDetails& details, int width, int height)
{
    const auto& theme = ThemeOverrides::instance(); // never loaded from settings here: the default theme
    const auto style = ui_core::WaveformVisualizerRoles::Editor(theme.glowEnabled, theme.glowIntensity);

    std::vector<juce::Point<double>> points;
    points.reserve(curve.size());
    // Unlike the branches, the curve uses endpoint spacing, so its first point sits at x = -1 and
    // its last at +1. Setting last to 1 for a single point avoids a division by zero and puts that
    // point at -1.
    const double last = curve.size() > 1 ? static_cast<double>(curve.size() - 1) : 1.0;
    for (size_t i = 0; i < curve.size(); ++i)
        points.push_back({ static_cast<double>(i) * 2.0 / last - 1.0, curve[i] });

    const auto plotArea = juce::Rectangle<int>(0, 0, width, height).reduced(kMargin);
    ui_core::WaveformVisualizer plot;
    plot.setStyle(style);
    plot.setBounds(plotArea);
    plot.setPoints(points);
    plot.setConfidenceBand(details.band);

    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    // The plot's rounded corners show the panel behind it, as in the editor.
    g.fillAll(style.boundaryFadeColour);
    {
        juce::Graphics::ScopedSaveState saved(g);
        // The component paints from its own origin, so the origin is moved to the plot area to
        // place it inside the margin.
        g.setOrigin(plotArea.getPosition());
        plot.paintEntireComponent(g, true);
    }

    // The inner bounds are in the component's coordinates; shifting them by the margin puts them
    // in picture coordinates, so the overlays match what the component drew.
    const PlotMapping map { plot.getInnerPlotBounds().translated(static_cast<float>(kMargin), static_cast<float>(kMargin)) };
    const auto ink = kInk;
    {
        juce::Graphics::ScopedSaveState saved(g);
        // Clipping to the inner rectangle cuts the identity line and the branches off at the
        // frame.
        g.reduceClipRegion(map.inner.toNearestInt());
        g.setColour(ink.withAlpha(kIdentityAlpha));
        const float dashes[] = { 6.0f, 5.0f };
        g.drawDashedLine(juce::Line<float>(map.at(-1.0, -1.0), map.at(1.0, 1.0)), dashes, 2, 1.0f);
        // Both branches are stroked whenever either one has data; an empty vector yields an empty
        // path that draws nothing.
        if (! details.rising.empty() || ! details.falling.empty())
        {
            const juce::PathStrokeType stroke(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            g.setColour(kRisingColour);
            g.strokePath(branchPath(details.rising, map), stroke);
            g.setColour(kFallingColour);
            g.strokePath(branchPath(details.falling, map), stroke);
        }
    }
    paintAxes(g, map, ink);
    std::vector<LegendEntry> legend;
    if (! details.band.empty())
        legend.push_back({ style.primaryColour.withMultipliedAlpha(kBandSwatchAlpha), "95 % confidence band", 9.0f });
    // The rising and falling entries are always added as a pair, matching how the branches are
    // drawn.
    if (! details.rising.empty() || ! details.falling.empty())
    {
        legend.push_back({ kRisingColour, "rising input", 3.0f });
        legend.push_back({ kFallingColour, "falling input", 3.0f });
    }
    if (! legend.empty())
        paintLegend(g, map, ink, legend);

    g.setColour(ink);
    g.setFont(ui_core::FontCatalog::ui(ui_core::FontWeight::SemiBold, 14.0f));
    // The title sits in the top margin strip and is held to one line.
    g.drawFittedText(details.title, juce::Rectangle<int>(kMargin, 12, width - 2 * kMargin, 18),
                     juce::Justification::centredLeft, 1);
    return image;
}

juce::MemoryBlock CurvePicture::pngBytes(const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    // An invalid image or a failed encode returns an empty block, so callers can check isEmpty.
    if (! image.isValid() || ! png.writeImageToStream(image, out))
        return {};
    return out.getMemoryBlock();
}
} // namespace ondrel_cli
