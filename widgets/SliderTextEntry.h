// Inline text entry over a slider: opened by a double-click, commits on Return or focus loss, cancels on Escape.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <tuple>

namespace ui_core
{
struct SliderTextEntryStyle
{
    juce::Font font { 14.0f };
    juce::Colour textColour { juce::Colours::white };
    juce::Colour caretColour { juce::Colours::white };
    juce::Colour backdropColour { juce::Colours::black.withAlpha(0.7f) };
    float backdropCornerRadius = 4.0f;

    auto fields() const { return std::tie(font, textColour, caretColour, backdropColour, backdropCornerRadius); }
    bool operator==(const SliderTextEntryStyle& other) const { return fields() == other.fields(); }
    bool operator!=(const SliderTextEntryStyle& other) const { return ! (*this == other); }
};

struct SliderTextEntryRoles
{
    static SliderTextEntryStyle Standard();
};

class SliderTextEntry
{
public:
    // Fills its bounds with the backdrop colour behind an entry placed in an overlay.
    class Backdrop : public juce::Component
    {
    public:
        Backdrop(juce::Colour colour, float cornerRadius);
        void paint(juce::Graphics& g) override;

    private:
        juce::Colour colour;
        float cornerRadius;
    };

    explicit SliderTextEntry(juce::Slider& owner);
    ~SliderTextEntry();

    void setStyle(const SliderTextEntryStyle& newStyle) { style = newStyle; }
    const SliderTextEntryStyle& getStyle() const noexcept { return style; }

    // Where the entry goes instead of the slider (e.g. an ancestor, so it is not clipped); null for the slider.
    void setOverlayParent(juce::Component* parent) noexcept { overlayParent = parent; }
    juce::Component* getOverlayParent() const noexcept { return overlayParent; }

    // One-shot value access for the next entry; both are dropped when the entry ends.
    std::function<double()> valueGetter;
    std::function<void(double)> valueSetter;

    void tryStart();
    void end(bool commit);
    bool isActive() const noexcept { return active; }

    // In the slider's coordinates: at least 50 by 24, centred on the slider.
    juce::Rectangle<int> editorBounds() const;

    // Keeps an active editor placed after the slider moved or resized.
    void reposition();

    juce::TextEditor* getEditor() const noexcept { return editor.get(); }
    const Backdrop* getBackdrop() const noexcept { return backdrop.get(); }

private:
    bool hasIntegerInterval() const;

    juce::Slider& slider;
    SliderTextEntryStyle style;
    std::unique_ptr<juce::TextEditor> editor;
    std::unique_ptr<Backdrop> backdrop;
    juce::Component* overlayParent = nullptr;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE(SliderTextEntry)
};
} // namespace ui_core
