/*
 * Applies a TextEditorStyle record to a JUCE text editor and adds key and focus callbacks. The
 * constructor and setStyle both go through applyStyle. It pushes the font, the colours (each
 * multiplied by its style alpha), justification, indents and flags into the base editor, and
 * touches justification, flags and indents only when they differ. keyPressed routes plain Return,
 * Escape, Up and Down to the matching std::function when one is set, and otherwise leaves the key
 * to the base class.
 */
#include "widgets/TextEditor.h"

namespace ui_core
{
namespace
{
// Scroll bars are child components of the editor, so this walks every descendant depth first and
// sets the thumb colour on each ScrollBar it finds.
void setThumbColourRecursively(juce::Component& component, juce::Colour colour)
{
    for (auto* child : component.getChildren())
    {
        if (auto* bar = dynamic_cast<juce::ScrollBar*>(child))
            bar->setColour(juce::ScrollBar::thumbColourId, colour);
        setThumbColourRecursively(*child, colour);
    }
}
} // namespace

TextEditor::TextEditor(const juce::String& name) : juce::TextEditor(name)
{
    applyStyle();
}

void TextEditor::setStyle(const TextEditorStyle& newStyle)
{
    // An equal style returns early, so repeated calls neither reset the font, colours and indents
    // nor repaint.
    if (newStyle == style)
        return;
    style = newStyle;
    applyStyle();
}

void TextEditor::applyStyle()
{
    setFont(style.font);
    // Justification is compared as raw flags, so setJustification runs only on a real change.
    if (getJustificationType().getFlags() != style.justification)
        setJustification(juce::Justification(style.justification));

    setColour(juce::CaretComponent::caretColourId, style.caretColour);
    setColour(textColourId, style.textColour);
    setColour(backgroundColourId, style.backgroundColour.withMultipliedAlpha(style.backgroundAlpha));
    setColour(highlightColourId, style.highlightColour.withMultipliedAlpha(style.highlightAlpha));
    // Selected text keeps the text colour rather than JUCE's default highlighted-text white.
    setColour(highlightedTextColourId, style.textColour);
    setColour(outlineColourId, style.outlineColour.withMultipliedAlpha(style.outlineAlpha));
    setColour(focusedOutlineColourId, style.focusedOutlineColour.withMultipliedAlpha(style.focusedOutlineAlpha));
    setColour(shadowColourId, style.shadowColour.withMultipliedAlpha(style.shadowAlpha));
    setColour(juce::ScrollBar::thumbColourId, style.scrollBarThumbColour);
    setThumbColourRecursively(*this, style.scrollBarThumbColour);

    // The second argument to setMultiLine turns on word wrap, so a multi-line style also wraps.
    if (isMultiLine() != style.multiLine)
        setMultiLine(style.multiLine, style.multiLine);
    if (isReadOnly() != style.readOnly)
        setReadOnly(style.readOnly);
    if (getLeftIndent() != style.leftIndent || getTopIndent() != style.topIndent)
        setIndents(style.leftIndent, style.topIndent);
    repaint();
}

bool TextEditor::keyPressed(const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // Only keys without Shift, Ctrl or Alt reach the callbacks. Shift+Return, for example, goes
    // straight to the base class.
    const bool plain = ! modifiers.isShiftDown() && ! modifiers.isCtrlDown() && ! modifiers.isAltDown();
    if (plain)
    {
        const int code = key.getKeyCode();
        const std::function<void()>* callback = nullptr;
        if (code == juce::KeyPress::returnKey)
            callback = &onReturnPressed;
        else if (code == juce::KeyPress::escapeKey)
            callback = &onEscapePressed;
        else if (code == juce::KeyPress::upKey)
            callback = &onUpPressed;
        else if (code == juce::KeyPress::downKey)
            callback = &onDownPressed;

        // A matched key with an empty callback falls through to the base class and keeps the base
        // editor's own handling.
        if (callback != nullptr && *callback)
        {
            (*callback)();
            return true;
        }
    }
    return juce::TextEditor::keyPressed(key);
}

void TextEditor::focusLost(FocusChangeType cause)
{
    // The base class handles focus loss first, and the callback runs afterwards.
    juce::TextEditor::focusLost(cause);
    if (onEditorFocusLost)
        onEditorFocusLost();
}
} // namespace ui_core
