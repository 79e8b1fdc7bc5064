// The editor window's scale and size: the effective scale (the host's factor times the user's UI scale), fitting the
// window to the display it is shown on (capping the UI scale the display cannot hold), its size limits, and the size
// remembered for the next editor. Message thread only; the editor owns it and forwards its window events to it.
#pragma once

#include "widgets/DisplayScale.h"
#include "widgets/ScaledEditorConstrainer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class WindowFit
{
public:
    WindowFit(juce::AudioProcessorEditor& editor, const juce::String& productName);

    // Makes the editor resizable within the size limits and opens it at the stored size and UI scale; once its
    // children exist.
    void open(float storedUiScale, int storedWidth, int storedHeight);
    // Remembers the editor's size once it has been fitted to a display; before the editor drops the constrainer.
    void close();

    // The host's scale factor (the editor's setScaleFactor).
    void setHostScale(float newScale);
    // The editor's parentHierarchyChanged and parentSizeChanged: the first native window arms the fit, each resize
    // not made by the corner drag asks for one.
    void parentHierarchyChanged();
    void parentSizeChanged();
    // Fits on a later message, so that the host's window has its final size and place; one request at a time.
    void requestDeferredFit();

    // A UI scale picked in the display settings (snapped to a step): applied, and the window fitted at once.
    void applyUiScale(float snappedScale);
    // Cancel in the display settings: the preferred scale goes back to the one before (the applied one is restored
    // through applyUiScale).
    void restorePreferredUiScale(float scale) noexcept { preferredUiScale = scale; }

    float getPreferredUiScale() const noexcept { return preferredUiScale; }
    float getAppliedUiScale() const noexcept { return appliedUiScale; }
    // The UI scale steps the current display can hold.
    std::array<bool, ui_core::display_scale::kSteps.size()> allowedScales() const;
    // Told when the applied scale or the display changed what allowedScales() gives.
    std::function<void()> onAllowedScalesChanged;

    ui_core::ScaledEditorConstrainer& getConstrainer() noexcept { return constrainer; }

private:
    void applyScaleTransform();
    bool hasNativeWindow() const;
    void runDeferredFit();
    juce::Rectangle<int> availableDisplayArea() const;
    juce::Point<int> measureWindowChrome() const;
    void fitLogicalSizeToDisplay();
    void keepStandaloneWindowOnScreen(juce::Rectangle<int> area);
    void rememberSize();
    void allowedScalesChanged();

    juce::AudioProcessorEditor& editor;
    const juce::String productName;
    ui_core::ScaledEditorConstrainer constrainer;

    float hostScaleFactor = 1.0f;
    float preferredUiScale = 1.0f;
    float appliedUiScale = 1.0f;
    juce::Point<int> windowChrome;
    juce::Point<int> lastRememberedSize;
    bool displayFitArmed = false;
    bool deferredFitPending = false;
    bool initialFitDone = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(WindowFit)
    JUCE_DECLARE_NON_COPYABLE(WindowFit)
};
