/*
 * Shows the smoothing parameter as a single column, truncating its value to an integer.
 */
#include "editor/strip/SmoothingDisplay.h"

namespace ui_core
{
SmoothingDisplay::SmoothingDisplay(juce::AudioProcessorValueTreeState& s, const juce::String& parameterId)
    : ValueDisplay(s, { parameterId }), id(parameterId)
{
    // Without the parameter the count stays at 0.
    if (const auto* raw = s.getRawParameterValue(id))
        smoothing = (int) raw->load();
    setStyle(SmoothingDisplayRoles::NeutralDark());
    startListening();
}

SmoothingDisplay::~SmoothingDisplay() { stopListening(); }

void SmoothingDisplay::parameterChanged(const juce::String& changed, float value)
{
    if (changed == id)
        smoothing = (int) value;
    valueChanged();
}

ValueDisplay::Column SmoothingDisplay::column(int) const
{
    return { "Smoothing", juce::String(smoothing.load()) };
}
} // namespace ui_core
