// Size limits of an editor drawn at a scale: the host, which sees scaled pixels, gets the limits scaled, while the
// editor's own corner drag (which works in logical pixels) gets them as set.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui_core
{
class ScaledEditorConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    ~ScaledEditorConstrainer() override = default;

    // A request whose previous bounds are not the editor's current (logical) bounds comes from outside, in scaled
    // pixels, and is checked against limits scaled by effectiveScale; any other request against the plain limits.
    void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                     const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                     bool isStretchingBottom, bool isStretchingRight) override;
    void resizeStart() override;
    void resizeEnd() override;

    // Told when a corner drag ends.
    std::function<void()> onResizeEnd;
    // The constrained editor; without one every request gets the plain limits.
    juce::Component* editor = nullptr;
    // Host scale times UI scale; the editor keeps it at 1.0 when that product is not positive.
    float effectiveScale = 1.0f;
    // True while a corner drag is in progress.
    bool resizing = false;
};
} // namespace ui_core
