/*
 * A Slider subclass that takes over mouse handling. A press records an anchor. Movement past
 * kDragThreshold becomes a vertical drag mapped through the slider's proportion of length. A
 * release with no movement opens a text editor. Drags and typed values are both bracketed by
 * onDragStart and onDragEnd, with values sent synchronously in between. paint picks a fill and
 * border by state, with editing first, then dragging, then hover.
 */
#include "widgets/NumberBox.h"

#include "widgets/CaptionValueText.h"
#include "widgets/InlineEntryColours.h"

#include <cmath>

namespace ui_core
{
namespace
{
// An interval at or above this counts as whole numbers, so a step of 1.0 with rounding error still
// shows integers.
constexpr double kIntegerIntervalThreshold = 0.999999999;
constexpr float kDisabledOpacity = 0.4f;
} // namespace

NumberBox::NumberBox(const juce::String& captionText)
    : juce::Slider(juce::Slider::LinearVertical, juce::Slider::NoTextBox), caption(captionText)
{
    setSize(80, 40);
    // Defaults of 0..1024 in steps of 1; owners set their own range.
    setRange(0.0, 1024.0, 1.0);
}

NumberBox::~NumberBox()
{
    editor.reset();
}

void NumberBox::setStyle(const NumberBoxStyle& newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    repaint();
}

bool NumberBox::hasIntegerInterval() const
{
    return getInterval() >= kIntegerIntervalThreshold;
}

double NumberBox::snapAndClamp(double value) const
{
    const double interval = getInterval();
    // An interval of 0 means continuous. Example with interval 0.5: 1.3 gives round(2.6) × 0.5 =
    // 1.5, then the range clamp.
    if (interval > 0.0)
        value = std::round(value / interval) * interval;
    return juce::jlimit(getMinimum(), getMaximum(), value);
}

juce::String NumberBox::formatValue(double value) const
{
    juce::String text;
    if (valueFormatter)
        text = valueFormatter(value);
    else if (hasIntegerInterval())
    {
        text = juce::String(juce::roundToInt(value));
    }
    else
    {
        int decimals = 1;
        const double magnitude = std::abs(value);
        // Small values get more decimals: 0.05 gives 1 − floor(−1.3) = 3 decimals ("0.050"), and
        // 0.5 gives 2. The result is capped at 9; zero and magnitudes of 1 or more keep 1.
        if (magnitude > 0.0 && magnitude < 1.0)
            decimals = juce::jmin(9, 1 - (int) std::floor(std::log10(magnitude)));
        text = juce::String(value, decimals);
    }
    return text + style.valueSuffix;
}

void NumberBox::paint(juce::Graphics& g)
{
    const float opacity = (isEnabled() && isVisible()) ? 1.0f : kDisabledOpacity;
    const auto bounds = getLocalBounds().toFloat();

    juce::Colour fill = style.idleFill, border = style.idleBorder;
    float fillAlpha = style.idleFillAlpha, borderAlpha = style.idleBorderAlpha;
    // A disabled box keeps the idle look. A drag reuses the hover border with its own fill.
    if (isEnabled())
    {
        if (editing)
        {
            fill = style.editingFill, fillAlpha = style.editingFillAlpha;
            border = style.editingBorder, borderAlpha = style.editingBorderAlpha;
        }
        else if (dragging)
        {
            fill = style.dragFill, fillAlpha = style.dragFillAlpha;
            border = style.hoverBorder, borderAlpha = style.hoverBorderAlpha;
        }
        else if (hovered)
        {
            fill = style.hoverFill, fillAlpha = style.hoverFillAlpha;
            border = style.hoverBorder, borderAlpha = style.hoverBorderAlpha;
        }
    }

    // A zero alpha skips drawing, so an idle box can paint nothing at all.
    if (fillAlpha > 0.0f)
    {
        g.setColour(fill.withMultipliedAlpha(fillAlpha));
        g.fillRoundedRectangle(bounds, style.cornerRadius);
    }
    if (borderAlpha > 0.0f)
    {
        g.setColour(border.withMultipliedAlpha(borderAlpha));
        g.drawRoundedRectangle(bounds, style.cornerRadius, style.borderWidth);
    }

    // While editing, the text editor shows the value, so caption and value are not drawn beneath
    // it.
    if (editing)
        return;

    paintCaptionAndValue(g, style, getLocalBounds(), caption, formatValue(getValue()), opacity);
}

juce::Rectangle<int> NumberBox::editorArea() const
{
    // Negative margins count as 0.
    return getLocalBounds().reduced(juce::jmax(0, style.innerMarginX), juce::jmax(0, style.innerMarginY));
}

void NumberBox::resized()
{
    juce::Slider::resized();
    // Keeps an open editor covering the new area.
    if (editing && editor != nullptr)
        editor->setBounds(editorArea());
}

void NumberBox::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void NumberBox::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void NumberBox::mouseDown(const juce::MouseEvent& e)
{
    // Presses are ignored while editing, so clicks inside the editor do not restart a drag.
    if (! isVisible() || ! isEnabled() || editing)
        return;
    anchorY = juce::roundToInt(e.position.y);
    anchorValue = getValue();
    anchorShift = e.mods.isShiftDown();
    dragging = false;
    repaint();
}

void NumberBox::mouseDrag(const juce::MouseEvent& e)
{
    if (editing || ! isEnabled())
        return;

    const int mouseY = juce::roundToInt(e.position.y);
    const bool shift = e.mods.isShiftDown();

    if (dragging && shift != anchorShift)
    {
        // Switching between coarse and fine continues from where the value is, without a jump.
        anchorY = mouseY;
        anchorValue = getValue();
        anchorShift = shift;
    }

    // Positive when the mouse moves up, since y grows downward.
    const int dy = anchorY - mouseY;
    if (! dragging)
    {
        // The first 2 pixels do nothing. Because dy is measured from the anchor, the first drag
        // step already includes those pixels.
        if (std::abs(dy) < kDragThreshold)
            return;
        dragging = true;
        if (onDragStart)
            onDragStart();
        repaint();
    }

    // An empty range has no proportion to map, so the drag changes nothing.
    if (getMaximum() <= getMinimum())
        return;

    // Sensitivity 4 means 400 px for the full range; with shift, 4 / 0.1 = 40 means 4000 px, ten
    // times finer.
    const double k = shift ? style.dragSensitivity / 0.1 : style.dragSensitivity;
    const double proportion = juce::jlimit(0.0, 1.0, valueToProportionOfLength(anchorValue) + dy / (100.0 * k));
    // Synchronously: every value of a drag must reach the listeners (and the host) before onDragEnd closes it.
    setValue(snapAndClamp(proportionOfLengthToValue(proportion)), juce::sendNotificationSync);
}

void NumberBox::mouseUp(const juce::MouseEvent& e)
{
    if (editing)
        return;
    if (dragging)
    {
        if (onDragEnd)
            onDragEnd();
    }
    else if (! e.mouseWasDraggedSinceMouseDown() && isEnabled())
    {
        startTextEditing();
    }
    dragging = false;
    repaint();
}

void NumberBox::mouseDoubleClick(const juce::MouseEvent&)
{
    if (! editing && isEnabled())
        startTextEditing();
}

void NumberBox::enablementChanged()
{
    repaint();
}

void NumberBox::valueChanged()
{
    if (onValueChange)
        onValueChange(getValue());
    repaint();
}

void NumberBox::startTextEditing()
{
    if (editing)
        return;
    editing = true;

    editor = std::make_unique<juce::TextEditor>();
    editor->setFont(style.valueFont);
    // The record has no caret colour of its own: the caret takes the editing text colour.
    applyInlineEntryColours(*editor, style.editingTextColour, style.editingTextColour);
    editor->setJustification(juce::Justification::centred);

    const bool integer = hasIntegerInterval();
    const bool negative = getMinimum() < 0.0;
    // The length limit is 5 characters for integers and 7 otherwise, plus 1 for a minus sign when
    // the minimum is below 0. Example: an integer range of −100..100 allows 6 characters from
    // "0123456789.-".
    editor->setInputRestrictions((integer ? 5 : 7) + (negative ? 1 : 0), negative ? "0123456789.-" : "0123456789.");
    // Non-integer values start with two decimals.
    editor->setText(integer ? juce::String(juce::roundToInt(getValue())) : juce::String(getValue(), 2), false);
    editor->selectAll();

    addAndMakeVisible(*editor);
    editor->setBounds(editorArea());
    editor->grabKeyboardFocus();

    // Return and focus loss commit; escape discards.
    editor->onReturnKey = [this] { finishEditing(true); };
    editor->onFocusLost = [this] { finishEditing(true); };
    editor->onEscapeKey = [this] { finishEditing(false); };
    repaint();
}

void NumberBox::finishEditing(bool commit)
{
    // The guard makes a second call, such as one from the focus loss on removal, return at once.
    if (! editing || editor == nullptr)
        return;

    // Taken out of the tree first so that the focus loss this causes finds nothing left to finish.
    std::shared_ptr<juce::TextEditor> finished(std::move(editor));
    editing = false;
    if (commit)
    {
        // A typed value is one change of its own, bracketed like a drag.
        const double typed = snapAndClamp(finished->getText().getDoubleValue());
        // Both sides are snapped, so retyping the shown value sends no gesture. Text that is not a
        // number reads as 0 and is then clamped into the range.
        if (typed != snapAndClamp(getValue()))
        {
            if (onDragStart)
                onDragStart();
            setValue(typed, juce::sendNotificationSync);
            if (onDragEnd)
                onDragEnd();
        }
    }
    // Removed from the box now; the object itself lives on in the queued lambda's shared pointer.
    removeChildComponent(finished.get());
    // Deleted after the editor's own callback has returned.
    juce::MessageManager::callAsync([finished] {});
    repaint();
}
} // namespace ui_core
