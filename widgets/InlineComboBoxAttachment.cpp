/*
 * Keeps a combo box and a choice parameter in step in both directions. The constructor looks up
 * the parameter and wraps it in a polled attachment. That attachment's callback turns a choice
 * index into a box id. The box's selection callback turns an id back into a single-gesture
 * parameter write. The updatingBox flag makes the box ignore selections it receives while the
 * parameter is being shown, so they are not written back.
 */
#include "widgets/InlineComboBoxAttachment.h"

#include <cmath>
#include <limits>

namespace ui_panels
{
InlineComboBoxAttachment::InlineComboBoxAttachment(juce::AudioProcessorValueTreeState& state,
                                                   const juce::String& parameterID, ui_core::InlineComboBox& comboBox)
    : box(comboBox)
{
    // A missing ID or a parameter of another type yields null here; the attachment then stays null
    // and nothing is wired.
    choice = dynamic_cast<juce::AudioParameterChoice*>(state.getParameter(parameterID));
    if (choice == nullptr)
        return;

    attachment = std::make_unique<PolledParameterAttachment>(
        *choice, [this](float value) { parameterChanged(value); }, state.undoManager);
    box.onSelect = [this](int id) { boxSelected(id); };
    // onSelect is already set at this point, so any selection this first update causes reaches
    // boxSelected and is dropped there by updatingBox.
    attachment->sendInitialUpdate();
}

InlineComboBoxAttachment::~InlineComboBoxAttachment()
{
    // Clears the callback only if the constructor set it, so the box can no longer call into this
    // object once it is gone.
    if (attachment != nullptr)
        box.onSelect = nullptr;
}

void InlineComboBoxAttachment::servePendingChange()
{
    if (attachment != nullptr)
        attachment->servePendingChange();
}

int InlineComboBoxAttachment::numChoices() const
{
    return choice != nullptr ? choice->choices.size() : 0;
}

void InlineComboBoxAttachment::parameterChanged(float denormalisedValue)
{
    const int n = numChoices();
    const float normalised = choice->convertTo0to1(denormalisedValue);
    // Example with 4 choices at index 2: normalised 2/3, round(3 × 2/3) + 1 = id 3. With fewer
    // than 2 choices, id 1 is always used.
    const int id = n < 2 ? 1 : juce::roundToInt((float) (n - 1) * normalised) + 1;

    const juce::ScopedValueSetter<bool> guard(updatingBox, true);
    box.setSelectedId(id);
}

void InlineComboBoxAttachment::boxSelected(int id)
{
    if (updatingBox || attachment == nullptr)
        return;

    const int n = numChoices();
    // Example with 4 choices: id 3 gives 2/3. Out-of-range ids are clamped to 0..1 below.
    const float requested = n < 2 ? 0.0f : (float) (id - 1) / (float) (n - 1);
    // Through the parameter's own conversion both ways, so the value lands on a real choice.
    const float index = choice->convertFrom0to1(juce::jlimit(0.0f, 1.0f, requested));
    const float normalised = choice->convertTo0to1(index);

    const float current = static_cast<juce::RangedAudioParameter&>(*choice).getValue();
    // Compares normalised values, so tiny rounding differences count as the same option.
    if (std::abs(normalised - current) <= std::numeric_limits<float>::epsilon())
        return; // the same option again: no gesture, no undo step

    // Read before the write, so the callback gets the index the parameter had before this
    // selection.
    const float oldIndex = choice->convertFrom0to1(current);
    // Begins an undo transaction (when the state has an undo manager), then one host gesture.
    attachment->setValueAsCompleteGesture(index);
    if (onParameterChangedByBox)
        onParameterChangedByBox(oldIndex, index);
}
} // namespace ui_panels
