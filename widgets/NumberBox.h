// A compact numeric box: small upper-case caption over a monospaced value. Vertical drags change the value
// (shift for fine steps), a click opens a text editor.
#pragma once

#include "widgets/NumberBoxStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ui_core
{
class NumberBox : public juce::Slider
{
public:
    // Pixels the mouse must travel before a press becomes a drag.
    static constexpr int kDragThreshold = 3;

    explicit NumberBox(const juce::String& caption);
    ~NumberBox() override;

    void setStyle(const NumberBoxStyle& newStyle);
    const NumberBoxStyle& getStyle() const noexcept { return style; }
    const juce::String& getCaption() const noexcept { return caption; }

    void startTextEditing();
    bool isEditing() const noexcept { return editing; }
    bool isDraggingValue() const noexcept { return dragging; }
    juce::TextEditor* getEditor() const noexcept { return editor.get(); }

    // The text the box shows for a value (formatter, or integer / adaptive decimals, plus the suffix).
    juce::String formatValue(double value) const;

    std::function<void(double)> onValueChange;
    std::function<juce::String(double)> valueFormatter;
    // Bracket each change the user makes, a drag or a typed value, so that the owner can report it as one gesture.
    std::function<void()> onDragStart, onDragEnd;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void valueChanged() override;

private:
    bool hasIntegerInterval() const;
    double snapAndClamp(double value) const;
    juce::Rectangle<int> editorArea() const;
    void finishEditing(bool commit);

    juce::String caption;
    NumberBoxStyle style;
    bool hovered = false, dragging = false, editing = false;
    int anchorY = 0;
    double anchorValue = 0.0;
    bool anchorShift = false;
    std::unique_ptr<juce::TextEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NumberBox)
};
} // namespace ui_core
