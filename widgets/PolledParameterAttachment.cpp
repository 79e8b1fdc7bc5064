#include "widgets/PolledParameterAttachment.h"

#include "widgets/MessageThread.h"

namespace ui_panels
{
PolledParameterAttachment::PolledParameterAttachment(juce::RangedAudioParameter& parameterToFollow,
                                                     std::function<void(float)> onChangeToCall,
                                                     juce::UndoManager* undoManagerToUse)
    : parameter(parameterToFollow), undoManager(undoManagerToUse), onChange(std::move(onChangeToCall))
{
    parameter.addListener(this);
}

PolledParameterAttachment::~PolledParameterAttachment()
{
    // The parameter calls its listeners under its own lock, so no call is still inside this object once this returns.
    parameter.removeListener(this);
}

void PolledParameterAttachment::sendInitialUpdate() { parameterValueChanged({}, parameter.getValue()); }

void PolledParameterAttachment::servePendingChange()
{
    if (changePending.exchange(false))
        deliver();
}

void PolledParameterAttachment::setValueAsCompleteGesture(float newDenormalisedValue)
{
    const float normalised = parameter.convertTo0to1(newDenormalisedValue);
    if (parameter.getValue() == normalised)
        return;
    beginGesture();
    parameter.setValueNotifyingHost(normalised);
    endGesture();
}

void PolledParameterAttachment::beginGesture()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    parameter.beginChangeGesture();
}

void PolledParameterAttachment::setValueAsPartOfGesture(float newDenormalisedValue)
{
    const float normalised = parameter.convertTo0to1(newDenormalisedValue);
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost(normalised);
}

void PolledParameterAttachment::endGesture() { parameter.endChangeGesture(); }

void PolledParameterAttachment::parameterValueChanged(int, float newValue)
{
    // Any thread. Off the message thread this stores two atomics and nothing else: no message, no lock, no allocation.
    lastValue = newValue;
    if (ui_core::isMessageThread())
    {
        changePending = false;
        deliver();
    }
    else
    {
        changePending = true;
    }
}

void PolledParameterAttachment::deliver()
{
    if (onChange != nullptr)
        onChange(parameter.convertFrom0to1(lastValue.load()));
}
} // namespace ui_panels
