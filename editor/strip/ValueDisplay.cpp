/*
 * Implements the shared read-out behaviour. Mouse events set the hover and press flags that choose
 * the background. Entering starts a timer that polls whether the pointer is over the display or
 * its pop-up controls, and shows or hides them through the callbacks. Subclasses store each
 * parameter change and call valueChanged, which repaints at once on the message thread or leaves a
 * flag for servePendingRepaint. Paint splits the inset area into columns, each a label row above a
 * value row.
 */
#include "editor/strip/ValueDisplay.h"

#include "widgets/MessageThread.h"

#include <cmath>

namespace ui_core
{
ValueDisplay::ValueDisplay(juce::AudioProcessorValueTreeState& s, juce::StringArray parameterIds)
    : mousePosition([this] { return getMouseXYRelative(); }), state(s), ids(std::move(parameterIds))
{
}

ValueDisplay::~ValueDisplay()
{
    stopListening();
    // Stops any hover polling before the component goes away.
    stopTimer();
}

void ValueDisplay::startListening()
{
    // Ids with no parameter in the state are skipped, so such an id never triggers an update.
    for (const auto& id : ids)
        if (state.getParameter(id) != nullptr)
            state.addParameterListener(id, this);
}

void ValueDisplay::stopListening()
{
    // Removes every id, including those skipped when adding.
    for (const auto& id : ids)
        state.removeParameterListener(id, this);
}

void ValueDisplay::applyStyle(const ValueDisplayStyle& newStyle)
{
    style = newStyle;
    repaint();
}

void ValueDisplay::mouseEnter(const juce::MouseEvent&)
{
    // A disabled display neither lights up nor opens its controls.
    if (! isEnabled())
        return;
    hovered = true;
    repaint();
    // The timer keeps checking after the pointer leaves, so the controls stay up while the pointer
    // is on the pop-up and close once it is on neither.
    startTimer(kHoverPollMs);
    updateControlsVisibility();
}

void ValueDisplay::mouseExit(const juce::MouseEvent&)
{
    // Leaving does not hide the controls; the timer decides that on its next tick.
    hovered = false;
    repaint();
}

void ValueDisplay::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void ValueDisplay::mouseUp(const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

void ValueDisplay::updateControlsVisibility()
{
    // The controls stay open while the pointer is over the display, or over the controls when that
    // callback is set, or while the controls report an interaction.
    const bool over = getLocalBounds().contains(mousePosition()) || (isMouseOverControls && isMouseOverControls());
    const bool interacting = isControlsInteracting && isControlsInteracting();
    if (interacting || over)
    {
        // The callbacks fire only when the state changes, so repeated polls do not show or hide
        // again.
        if (! controlsVisible)
        {
            controlsVisible = true;
            if (onShowControls)
                onShowControls();
            repaint();
        }
    }
    else if (controlsVisible)
    {
        controlsVisible = false;
        if (onHideControls)
            onHideControls();
        repaint();
    }
}

void ValueDisplay::timerCallback()
{
    updateControlsVisibility();
    // Polling ends once the controls are hidden; the next mouseEnter starts it again.
    if (! controlsVisible)
        stopTimer();
}

void ValueDisplay::valueChanged()
{
    // Off the message thread only the atomic flag is set.
    if (isMessageThread())
        repaint();
    else
        repaintPending = true;
}

void ValueDisplay::servePendingRepaint()
{
    // exchange reads and clears the flag in one step, so a change that arrives in between is not
    // lost.
    if (repaintPending.exchange(false))
        repaint();
}

void ValueDisplay::paint(juce::Graphics& g)
{
    const bool enabled = isEnabled();
    // When disabled, the text is drawn at 40 % opacity and no background state lights up.
    const float opacity = enabled ? 1.0f : kDisabledOpacity;
    const auto bounds = getLocalBounds().toFloat();
    const bool lit = enabled && (hovered || controlsVisible);

    juce::Colour fill = style.normalBackground.withMultipliedAlpha(style.normalBackgroundAlpha);
    // Press wins over hover; a disabled display keeps the normal fill.
    if (enabled && pressed)
        fill = style.pressedBackground.withMultipliedAlpha(style.pressedBackgroundAlpha);
    else if (lit)
        fill = style.hoverBackground.withMultipliedAlpha(style.hoverBackgroundAlpha);
    // Skips a fill that would be invisible, as the default normal background is.
    if (! fill.isTransparent())
    {
        g.setColour(fill);
        g.fillRoundedRectangle(bounds, style.cornerRadius);
    }
    if (lit && style.outlineAlpha > 0.0f)
    {
        g.setColour(style.outlineColour.withMultipliedAlpha(style.outlineAlpha));
        g.drawRoundedRectangle(bounds, style.cornerRadius, style.outlineThickness);
    }

    const auto inner = getLocalBounds().reduced(style.insetX, style.insetY);
    // The label takes the upper half and the gap is at most 2 px. An inner height of 30 gives
    // label 15, gap 2 and value 13; a height of 3 gives label 1, gap 2 and value 0.
    const int labelHeight = inner.getHeight() / 2;
    const int gap = juce::jmin(2, inner.getHeight() - labelHeight);
    const int columns = numColumns();
    // Integer division; the last column takes the remainder, so a width of 101 over 2 columns
    // gives 50 and 51.
    const int columnWidth = columns > 0 ? inner.getWidth() / columns : 0;
    for (int i = 0; i < columns; ++i)
    {
        const auto c = column(i);
        auto area = inner.withX(inner.getX() + i * columnWidth).withWidth(i == columns - 1 ? inner.getRight() - inner.getX() - i * columnWidth : columnWidth);
        const auto labelArea = area.removeFromTop(labelHeight);
        area.removeFromTop(gap);
        g.setFont(style.labelFont);
        g.setColour(style.labelColour.withMultipliedAlpha(opacity));
        g.drawText(c.label.toUpperCase(), labelArea, juce::Justification::centred, false);
        g.setFont(style.valueFont);
        g.setColour(style.valueColour.withMultipliedAlpha(opacity));
        g.drawText(c.value, area, juce::Justification::centred, false);
    }
}

juce::String formatDecibels(float db)
{
    // Rounds to tenths: -12.34 becomes -12.3, and -0.04 becomes -0.0, which the next check turns
    // into 0.0. Non-finite input also shows "0.0 dB".
    auto tenths = std::round((double) db * 10.0) / 10.0;
    if (tenths == 0.0 || ! std::isfinite(tenths))
        tenths = 0.0; // no "-0.0"
    return juce::String(tenths, 1) + " dB";
}
} // namespace ui_core
