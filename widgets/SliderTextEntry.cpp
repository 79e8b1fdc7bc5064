/*
 * Opens a TextEditor over a slider, either on the slider or in an overlay parent; in an overlay, a
 * Backdrop component sits behind it. tryStart builds, fills, places and focuses the editor, and
 * its Return, focus-loss and Escape callbacks lead to end. end commits or cancels, detaches the
 * editor and deletes it later. reposition follows later layout changes. valueGetter and
 * valueSetter redirect a single entry.
 */
#include "widgets/SliderTextEntry.h"

#include "design/DesignTokens.h"
#include "widgets/InlineEntryColours.h"

#include <cmath>

namespace ui_core
{
namespace
{
// Slightly below 1, so an interval of 1 that carries rounding error still counts as integer steps.
constexpr double kIntegerIntervalThreshold = 0.999999999;
} // namespace

SliderTextEntryStyle SliderTextEntryRoles::Standard()
{
    const auto& c = DesignTokens::Semantic::color();
    SliderTextEntryStyle s;
    s.font = typography::make(DesignTokens::Typography::mono_body()).font;
    s.textColour = c[7];
    s.caretColour = c[49];
    s.backdropColour = c[4].withAlpha(0.85f);
    s.backdropCornerRadius = DesignTokens::Semantic::shape()[3];
    return s;
}

SliderTextEntry::Backdrop::Backdrop(juce::Colour c, float radius) : colour(c), cornerRadius(radius)
{
    // The backdrop ignores the mouse, so clicks pass through to whatever lies under it.
    setInterceptsMouseClicks(false, false);
}

void SliderTextEntry::Backdrop::paint(juce::Graphics& g)
{
    g.setColour(colour);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), cornerRadius);
}

SliderTextEntry::SliderTextEntry(juce::Slider& owner) : slider(owner) {}

SliderTextEntry::~SliderTextEntry()
{
    // The editor may sit in an overlay parent that outlives the slider.
    editor.reset();
    backdrop.reset();
}

bool SliderTextEntry::hasIntegerInterval() const
{
    return slider.getInterval() >= kIntegerIntervalThreshold;
}

juce::Rectangle<int> SliderTextEntry::editorBounds() const
{
    // Example: a 40×30 slider gives width 50 and height 30, placed at (-5, 0), so the editor
    // reaches 5 px past each side.
    const int width = juce::jmax(50, slider.getWidth());
    const int height = juce::jmax(24, slider.getHeight());
    return { (slider.getWidth() - width) / 2, (slider.getHeight() - height) / 2, width, height };
}

void SliderTextEntry::reposition()
{
    if (! active || editor == nullptr)
        return;
    const auto bounds = editorBounds();
    if (overlayParent != nullptr && overlayParent != &slider)
    {
        // Slider coordinates are mapped into the overlay; the backdrop extends 2 px beyond the
        // editor on every side.
        const auto inOverlay = overlayParent->getLocalArea(&slider, bounds);
        editor->setBounds(inOverlay);
        if (backdrop != nullptr)
            backdrop->setBounds(inOverlay.expanded(2));
    }
    else
    {
        editor->setBounds(bounds);
    }
}

void SliderTextEntry::tryStart()
{
    if (active)
        return;
    // Set before anything else, so a second tryStart while this one runs returns at once.
    active = true;

    editor = std::make_unique<juce::TextEditor>();
    editor->setFont(style.font);
    applyInlineEntryColours(*editor, style.textColour, style.caretColour);
    editor->setJustification(juce::Justification::centred);

    const bool integer = hasIntegerInterval();
    // Only digits, a minus sign and a dot are accepted: up to 6 characters for integer intervals,
    // otherwise 8. For example, 3.14159 is shown as 3.14.
    editor->setInputRestrictions(integer ? 6 : 8, "-0123456789.");

    const double value = valueGetter ? valueGetter() : slider.getValue();
    editor->setText(integer ? juce::String(juce::roundToInt(value)) : juce::String(value, 2), false);
    editor->selectAll();

    const auto bounds = editorBounds();
    if (overlayParent != nullptr && overlayParent != &slider)
    {
        const auto inOverlay = overlayParent->getLocalArea(&slider, bounds);
        backdrop = std::make_unique<Backdrop>(style.backdropColour, style.backdropCornerRadius);
        overlayParent->addAndMakeVisible(*backdrop);
        backdrop->setBounds(inOverlay.expanded(2));
        overlayParent->addAndMakeVisible(*editor);
        editor->setBounds(inOverlay);
        // Backdrop first, then editor, so the editor lies above the backdrop and both lie above
        // the overlay's other children.
        backdrop->toFront(false);
        editor->toFront(false);
    }
    else
    {
        slider.addAndMakeVisible(*editor);
        editor->setBounds(bounds);
    }

    editor->grabKeyboardFocus();
    // The guards make a second callback after end do nothing; for example, a focus loss that
    // follows Return.
    editor->onReturnKey = [this] {
        if (active && editor != nullptr)
            end(true);
    };
    editor->onFocusLost = [this] {
        if (active && editor != nullptr)
            end(true);
    };
    editor->onEscapeKey = [this] {
        if (active && editor != nullptr)
            end(false);
    };
}

void SliderTextEntry::end(bool commit)
{
    if (commit && editor != nullptr)
    {
        // The text is snapped to the interval. With interval 0.5, "1.3" gives round(2.6) × 0.5 =
        // 1.5. valueSetter gets the snapped value unclamped; the slider path clamps it to the
        // range.
        double value = editor->getText().getDoubleValue();
        const double interval = slider.getInterval();
        if (interval > 0.0)
            value = std::round(value / interval) * interval;
        if (valueSetter)
            valueSetter(value);
        else
            slider.setValue(juce::jlimit(slider.getMinimum(), slider.getMaximum(), value), juce::sendNotificationAsync);
    }

    // Called from the editor's own key or focus callbacks: take it out of the tree now (the guards in those
    // callbacks then see no editor) and delete it once the callback has returned.
    std::shared_ptr<juce::TextEditor> finished(std::move(editor));
    active = false;
    backdrop.reset();
    if (finished != nullptr)
    {
        if (auto* parent = finished->getParentComponent())
            parent->removeChildComponent(finished.get());
        // The lambda's copy keeps the editor alive until the message loop runs it and drops the
        // last reference.
        juce::MessageManager::callAsync([finished] {});
    }
    // Both hooks are cleared whether the entry was committed or cancelled.
    valueGetter = nullptr;
    valueSetter = nullptr;
    // Lets a slider that draws the backdrop itself erase it.
    slider.repaint();
}
} // namespace ui_core
