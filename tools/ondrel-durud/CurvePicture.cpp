#include "CurvePicture.h"

#include "design/ThemeOverrides.h"
#include "visualisation/WaveformVisualizer.h"

namespace ondrel_cli
{
juce::Image CurvePicture::render(const std::vector<double>& curve, int width, int height)
{
    const auto& theme = ThemeOverrides::instance(); // never loaded from settings here: the default theme
    const auto style = ui_core::WaveformVisualizerRoles::Editor(theme.glowEnabled, theme.glowIntensity);

    std::vector<juce::Point<double>> points;
    points.reserve(curve.size());
    const double last = curve.size() > 1 ? static_cast<double>(curve.size() - 1) : 1.0;
    for (size_t i = 0; i < curve.size(); ++i)
        points.push_back({ static_cast<double>(i) * 2.0 / last - 1.0, curve[i] });

    ui_core::WaveformVisualizer plot;
    plot.setStyle(style);
    plot.setBounds(0, 0, width, height);
    plot.setPoints(points);

    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    // The plot's rounded corners show the panel behind it, as in the editor.
    g.fillAll(style.boundaryFadeColour);
    plot.paintEntireComponent(g, true);
    return image;
}

juce::MemoryBlock CurvePicture::pngBytes(const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    if (! image.isValid() || ! png.writeImageToStream(image, out))
        return {};
    return out.getMemoryBlock();
}
} // namespace ondrel_cli
