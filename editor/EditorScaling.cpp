// The editor's scale (host factor times the user's UI scale), fitting to the display it is shown on, and size memory.
#include "editor/PluginProcessorEditor.h"

#include "presets/EditorPreferencesStore.h"
#include "processor/PluginAudioProcessor.h"
#include "widgets/DisplayScale.h"

namespace display_scale = ui_core::display_scale;

void PluginProcessorEditor::applyScaleTransform()
{
    // The base editor's own scale entry point sets the transform and tells the host window to follow the new size.
    const float effective = hostScaleFactor * appliedUiScale;
    // A zero or negative product falls back to 1 for the constrainer only; the base editor still
    // receives the raw product.
    constrainer.effectiveScale = effective > 0.0f ? effective : 1.0f;
    juce::AudioProcessorEditor::setScaleFactor(effective);
}

bool PluginProcessorEditor::hasNativeWindow() const
{
    // The peer of the editor's desktop ancestor: the host's window or the stand-alone one.
    return getPeer() != nullptr;
}

void PluginProcessorEditor::setScaleFactor(float newScale)
{
    // A repeated host factor changes nothing, so it triggers no refit.
    if (display_scale::sameScale(newScale, hostScaleFactor))
        return;
    hostScaleFactor = newScale;
    applyScaleTransform();
    // The display fit waits for a native window, while the allowed scales are refreshed in any
    // case.
    if (hasNativeWindow())
        requestDeferredDisplayFit();
    refreshAllowedScales();
}

void PluginProcessorEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    // displayFitArmed is only ever set here, so only the first time the editor gains a native
    // window triggers a fit from this path.
    if (! displayFitArmed && hasNativeWindow())
    {
        displayFitArmed = true;
        requestDeferredDisplayFit();
    }
}

void PluginProcessorEditor::parentSizeChanged()
{
    juce::AudioProcessorEditor::parentSizeChanged();
    // A parent resize refits only once armed, and not while constrainer.resizing is set, so the
    // fit does not fight a resize in progress.
    if (displayFitArmed && ! constrainer.resizing && hasNativeWindow())
        requestDeferredDisplayFit();
}

void PluginProcessorEditor::requestDeferredDisplayFit()
{
    // Requests made before the message loop runs collapse into one fit. If callAsync fails to
    // post, the flag is cleared so a later request can post again.
    if (deferredFitPending)
        return;
    deferredFitPending = true;
    const bool posted = juce::MessageManager::callAsync([safeThis = juce::Component::SafePointer<PluginProcessorEditor>(this)] {
        if (safeThis != nullptr)
            safeThis->runDeferredDisplayFit();
    });
    if (! posted)
        deferredFitPending = false;
}

void PluginProcessorEditor::runDeferredDisplayFit()
{
    // The flag is cleared before the fit, so a request made during it posts a new one.
    deferredFitPending = false;
    if (! hasNativeWindow())
        return;

    // The chrome is measured first, because availableDisplayArea subtracts it.
    windowChrome = measureWindowChrome();
    const auto area = availableDisplayArea();
    if (area.getWidth() > 0 && area.getHeight() > 0)
    {
        const int logicalWidth = display_scale::logicalExtent(area.getWidth(), hostScaleFactor);
        const int logicalHeight = display_scale::logicalExtent(area.getHeight(), hostScaleFactor);
        // The user's preferred scale is capped by what the display allows in logical units:
        // preferred 2.0 with a cap of 1.5 applies 1.5, and moving to a larger display can raise it
        // back to 2.0.
        const float applied = juce::jmin(display_scale::scaleCapForDisplay(logicalWidth, logicalHeight), preferredUiScale);
        if (! display_scale::sameScale(applied, appliedUiScale))
        {
            appliedUiScale = applied;
            applyScaleTransform();
            refreshAllowedScales();
        }
    }

    fitLogicalSizeToDisplay();

    // The first fit only records the size; later fits write it to the preferences.
    if (! initialFitDone)
    {
        initialFitDone = true;
        lastRememberedSize = { getWidth(), getHeight() };
    }
    else
    {
        rememberSizeGlobally();
    }
}

juce::Rectangle<int> PluginProcessorEditor::availableDisplayArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;
    const auto bounds = getScreenBounds();
    // Empty bounds fall back to the primary display. With no display at all, an empty rectangle is
    // returned, and the callers treat it as nothing to fit.
    if (! bounds.isEmpty())
        display = displays.getDisplayForRect(bounds);
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return {};
    const auto user = display->userArea;
    // The area keeps its position but shrinks by the chrome: a 1920×1040 area with 0×30 chrome
    // gives 1920×1010, never below 0.
    return user.withSize(juce::jmax(0, user.getWidth() - windowChrome.x), juce::jmax(0, user.getHeight() - windowChrome.y));
}

juce::Point<int> PluginProcessorEditor::measureWindowChrome() const
{
    if (! hasNativeWindow())
        return {};
    // Only a ResizableWindow at the top has chrome to measure; any other top-level component gives
    // none.
    const auto* window = dynamic_cast<const juce::ResizableWindow*>(getTopLevelComponent());
    if (window == nullptr)
        return {};
    const auto outer = window->getScreenBounds();
    const auto inner = getScreenBounds();
    return { juce::jmax(0, outer.getWidth() - inner.getWidth()), juce::jmax(0, outer.getHeight() - inner.getHeight()) };
}

void PluginProcessorEditor::fitLogicalSizeToDisplay()
{
    // At a UI scale of 1 or less, nothing is resized or moved on screen.
    if (appliedUiScale <= 1.0f)
        return;
    const auto area = availableDisplayArea();
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    const auto maximum = display_scale::maximumLogicalSize(area, hostScaleFactor * appliedUiScale);
    const auto fitted = display_scale::fittedLogicalSize({ getWidth(), getHeight() }, maximum);
    const bool widthChanged = fitted.x != getWidth();
    const bool heightChanged = fitted.y != getHeight();
    if (widthChanged || heightChanged)
    {
        const auto bounds = getBounds().withSize(fitted.x, fitted.y);
        // A constrainer, if installed, receives the new bounds with flags for which edges changed,
        // so its own limits apply; otherwise the bounds are set directly.
        if (auto* installed = getConstrainer())
            installed->setBoundsForComponent(this, bounds, false, false, heightChanged, widthChanged);
        else
            setBounds(bounds);
    }

    // The chrome is added back, so the window's outer bounds are kept within the display's user
    // area.
    keepStandaloneWindowOnScreen({ area.getX(), area.getY(), juce::jmax(0, area.getWidth() + windowChrome.x),
                                   juce::jmax(0, area.getHeight() + windowChrome.y) });
}

void PluginProcessorEditor::keepStandaloneWindowOnScreen(juce::Rectangle<int> area)
{
    auto* window = dynamic_cast<juce::ResizableWindow*>(getTopLevelComponent());
    if (window == nullptr || ! window->isOnDesktop() || area.isEmpty())
        return;
    const auto current = window->getBounds();
    const auto moved = display_scale::keepOnScreen(current, area);
    if (moved != current)
        window->setTopLeftPosition(moved.getPosition());
}

void PluginProcessorEditor::rememberSizeGlobally()
{
    const juce::Point<int> size { getWidth(), getHeight() };
    // Only a size different from the last stored one is written, so repeated fits do not rewrite
    // the preferences.
    if (size == lastRememberedSize)
        return;
    Service::EditorPreferencesStore::storeEditorSize(audioProcessor.getName(), juce::jmax(0, size.x),
                                                     juce::jmax(0, size.y));
    lastRememberedSize = size;
}
