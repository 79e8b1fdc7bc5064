/*
 * Links a slider to a value-tree parameter through a PolledParameterAttachment. The constructor
 * finds the parameter and copies its text conversions, default and range onto the slider, then
 * sets the first value. Slider moves go to the parameter as gesture values. Parameter changes come
 * back through setSliderValue, where ignoreCallbacks stops them echoing back. Changes made off the
 * message thread reach the slider only when servePendingChange() is called.
 */
#include "widgets/SliderAttachment.h"

namespace ui_panels
{
namespace
{
// The slider's range in the parameter's own mapping, so that the knob and the host agree on every position.
juce::NormalisableRange<double> rangeOf(const juce::RangedAudioParameter& parameter)
{
    // Each lambda works on its own copy of the parameter's range, with start and end replaced by
    // those the slider passes, so conversion and snapping follow the parameter's mapping.
    auto range = parameter.getNormalisableRange();
    juce::NormalisableRange<double> result {
        (double) range.start, (double) range.end,
        [range](double start, double end, double normalised) mutable {
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.convertFrom0to1((float) normalised);
        },
        [range](double start, double end, double mapped) mutable {
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.convertTo0to1((float) mapped);
        },
        [range](double start, double end, double mapped) mutable {
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.snapToLegalValue((float) mapped);
        }
    };
    // These fields are copied for code that reads them; conversion itself goes through the lambdas
    // above.
    result.interval = range.interval;
    result.skew = range.skew;
    result.symmetricSkew = range.symmetricSkew;
    return result;
}
} // namespace

SliderAttachment::SliderAttachment(juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                                   juce::Slider& sliderToControl)
    : slider(sliderToControl)
{
    auto* parameter = state.getParameter(parameterID);
    // A missing parameter leaves attachment null and registers no listener, so the slider and the
    // state stay unlinked.
    if (parameter == nullptr)
        return;

    attachment = std::make_unique<PolledParameterAttachment>(
        *parameter, [this](float value) { setSliderValue(value); }, state.undoManager);

    slider.valueFromTextFunction = [parameter](const juce::String& text) {
        return (double) parameter->convertFrom0to1(parameter->getValueForText(text));
    };
    slider.textFromValueFunction = [parameter](double value) {
        return parameter->getText(parameter->convertTo0to1((float) value), 0);
    };
    slider.setDoubleClickReturnValue(true, parameter->convertFrom0to1(parameter->getDefaultValue()));
    // The range is set before the first value is sent, so that value lands in the parameter's
    // range.
    slider.setNormalisableRange(rangeOf(*parameter));

    attachment->sendInitialUpdate();
    // Runs the slider's hook even when the first value equals the current one, because setValue
    // sends nothing for an unchanged value.
    slider.valueChanged();
    // The listener is added last, so setting up cannot send values back to the parameter.
    slider.addListener(this);
}

SliderAttachment::~SliderAttachment()
{
    if (attachment != nullptr)
        slider.removeListener(this);
}

void SliderAttachment::servePendingChange()
{
    if (attachment != nullptr)
        attachment->servePendingChange();
}

void SliderAttachment::setSliderValue(float newValue)
{
    // Synchronous notification keeps the listener call inside the guard, so a value coming from
    // the parameter is never sent back as a gesture.
    const juce::ScopedValueSetter<bool> guard(ignoreCallbacks, true);
    slider.setValue(newValue, juce::sendNotificationSync);
}

void SliderAttachment::sliderValueChanged(juce::Slider*)
{
    // attachment is non-null here, because the listener is registered only when connected.
    if (! ignoreCallbacks)
        attachment->setValueAsPartOfGesture((float) slider.getValue());
}

void SliderAttachment::sliderDragStarted(juce::Slider*) { attachment->beginGesture(); }

void SliderAttachment::sliderDragEnded(juce::Slider*) { attachment->endGesture(); }
} // namespace ui_panels
