/*
 * Shows the two scale parameters as X and Y columns in decibels. The values live in atomics that
 * the listener may write from any thread while paint reads them.
 */
#include "editor/strip/ScaleDisplay.h"

namespace ui_core
{
namespace
{
float initialValue(juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    const auto* raw = state.getRawParameterValue(id);
    // A missing parameter reads as 0 dB instead of failing.
    return raw != nullptr ? raw->load() : 0.0f;
}
} // namespace

ScaleDisplay::ScaleDisplay(juce::AudioProcessorValueTreeState& s, const juce::String& x, const juce::String& y)
    : ValueDisplay(s, { x, y }), xId(x), yId(y)
{
    scaleX = initialValue(s, xId);
    scaleY = initialValue(s, yId);
    setStyle(ScaleDisplayRoles::NeutralDark());
    startListening();
}

ScaleDisplay::~ScaleDisplay() { stopListening(); }

void ScaleDisplay::parameterChanged(const juce::String& id, float value)
{
    if (id == xId)
        scaleX = value;
    else if (id == yId)
        scaleY = value;
    // Runs even for an id matching neither, which costs at most a repaint.
    valueChanged();
}

juce::String ScaleDisplay::valueText(int index) const
{
    // Column 0 is X; any other index reads Y.
    return formatDecibels(index == 0 ? scaleX.load() : scaleY.load());
}

ValueDisplay::Column ScaleDisplay::column(int index) const
{
    return { index == 0 ? "X" : "Y", valueText(index) };
}
} // namespace ui_core
