/*
 * Keeps the editor's effective scale, size and place fitted to its display. open() installs the
 * constrainer and the stored size and scale. Host scale changes, the first native window, parent
 * resizes and the end of a corner drag all funnel into requestDeferredFit, which queues one
 * runDeferredFit at a time. That fit measures the window frame, caps the applied UI scale to what
 * the display's usable area can hold, shrinks the logical size when needed and stores the size.
 * preferredUiScale is the user's choice, and appliedUiScale is that choice, possibly lowered by
 * the display cap.
 */
#include "editor/WindowFit.h"

#include "presets/EditorPreferencesStore.h"
#include "widgets/DisplayScale.h"

namespace display_scale = ui_core::display_scale;

WindowFit::WindowFit(juce::AudioProcessorEditor& editorToFit, const juce::String& name)
    : editor(editorToFit), productName(name)
{
    // The constrainer works with the effective scale, which starts at 1 until open() applies the
    // real one.
    constrainer.editor = &editor;
    constrainer.effectiveScale = 1.0f;
}

void WindowFit::open(float storedUiScale, int storedWidth, int storedHeight)
{
    // Both scales start at the stored value snapped to a step; a display that cannot hold it
    // lowers only the applied one on the first fit.
    preferredUiScale = appliedUiScale = display_scale::snapToStep(storedUiScale);

    editor.setResizable(true, true);
    constrainer.setSizeLimits(display_scale::kMinWidth, display_scale::kMinHeight, display_scale::kMaxWidth,
                              display_scale::kMaxHeight);
    // Zero turns off a fixed aspect ratio, so width and height resize independently.
    constrainer.setFixedAspectRatio(0.0);
    // A finished corner drag asks for a fit, which refits and, once the first fit is done, stores
    // the new size.
    constrainer.onResizeEnd = [this] { requestDeferredFit(); };
    editor.setConstrainer(&constrainer);

    applyScaleTransform();

    const auto size = display_scale::clampStoredSize(storedWidth, storedHeight);
    editor.setSize(size.x, size.y);
    // The opening size counts as remembered, so an unchanged size is never written back.
    lastRememberedSize = size;
}

void WindowFit::close()
{
    // Before the first display fit the size is still the stored one, so nothing is written.
    if (initialFitDone)
        rememberSize();
}

void WindowFit::applyScaleTransform()
{
    // The base editor's own scale entry point sets the transform and tells the host window to follow the new size.
    const float effective = hostScaleFactor * appliedUiScale;
    // The constrainer's scale falls back to 1 when the product is zero or negative.
    constrainer.effectiveScale = effective > 0.0f ? effective : 1.0f;
    editor.juce::AudioProcessorEditor::setScaleFactor(effective);
}

bool WindowFit::hasNativeWindow() const
{
    // The peer of the editor's desktop ancestor: the host's window or the stand-alone one.
    return editor.getPeer() != nullptr;
}

void WindowFit::setHostScale(float newScale)
{
    // An unchanged factor does nothing, so repeated host calls cause no refit.
    if (display_scale::sameScale(newScale, hostScaleFactor))
        return;
    hostScaleFactor = newScale;
    applyScaleTransform();
    // Without a native window there is no display to fit to; parentHierarchyChanged asks for the
    // first fit later.
    if (hasNativeWindow())
        requestDeferredFit();
    allowedScalesChanged();
}

void WindowFit::parentHierarchyChanged()
{
    // Only the first native window arms the fit; after that, resizes reach it through
    // parentSizeChanged.
    if (! displayFitArmed && hasNativeWindow())
    {
        displayFitArmed = true;
        requestDeferredFit();
    }
}

void WindowFit::parentSizeChanged()
{
    // Resizes during a corner drag are skipped, because the drag's end asks for one fit instead.
    if (displayFitArmed && ! constrainer.resizing && hasNativeWindow())
        requestDeferredFit();
}

void WindowFit::requestDeferredFit()
{
    // At most one fit is queued; requests made before it runs are folded into it.
    if (deferredFitPending)
        return;
    deferredFitPending = true;
    const bool posted = juce::MessageManager::callAsync([weakThis = juce::WeakReference<WindowFit>(this)] {
        if (weakThis != nullptr)
            weakThis->runDeferredFit();
    });
    // If the message could not be posted, the flag is cleared so that a later request can try
    // again.
    if (! posted)
        deferredFitPending = false;
}

void WindowFit::runDeferredFit()
{
    // Cleared first, so a request made during this fit queues another one.
    deferredFitPending = false;
    if (! hasNativeWindow())
        return;

    windowChrome = measureWindowChrome();
    const auto area = availableDisplayArea();
    // With no usable display area the scale is left as it is.
    if (area.getWidth() > 0 && area.getHeight() > 0)
    {
        const int logicalWidth = display_scale::logicalExtent(area.getWidth(), hostScaleFactor);
        const int logicalHeight = display_scale::logicalExtent(area.getHeight(), hostScaleFactor);
        // The applied scale is the smaller of the user's preference and the display's cap. E.g. a
        // preference of 2.0 and a cap of 1.5 applies 1.5, and a later display that holds 2.0
        // raises it back, since preferredUiScale is kept.
        const float applied = juce::jmin(display_scale::scaleCapForDisplay(logicalWidth, logicalHeight), preferredUiScale);
        if (! display_scale::sameScale(applied, appliedUiScale))
        {
            appliedUiScale = applied;
            applyScaleTransform();
            allowedScalesChanged();
        }
    }

    fitLogicalSizeToDisplay();

    // The first fit only records the fitted size as the baseline; each later fit stores a changed
    // size.
    if (! initialFitDone)
    {
        initialFitDone = true;
        lastRememberedSize = { editor.getWidth(), editor.getHeight() };
    }
    else
    {
        rememberSize();
    }
}

juce::Rectangle<int> WindowFit::availableDisplayArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;
    const auto bounds = editor.getScreenBounds();
    // An editor with empty screen bounds has no display of its own, so the primary display is
    // used.
    if (! bounds.isEmpty())
        display = displays.getDisplayForRect(bounds);
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return {};
    const auto user = display->userArea;
    // The usable area less the window frame, never negative; e.g. a 1920 x 1040 user area with a 0
    // x 30 frame leaves 1920 x 1010.
    return user.withSize(juce::jmax(0, user.getWidth() - windowChrome.x), juce::jmax(0, user.getHeight() - windowChrome.y));
}

juce::Point<int> WindowFit::measureWindowChrome() const
{
    if (! hasNativeWindow())
        return {};
    // Only a ResizableWindow top level is measured; any other top level counts as having no frame.
    const auto* window = dynamic_cast<const juce::ResizableWindow*>(editor.getTopLevelComponent());
    if (window == nullptr)
        return {};
    const auto outer = window->getScreenBounds();
    const auto inner = editor.getScreenBounds();
    return { juce::jmax(0, outer.getWidth() - inner.getWidth()), juce::jmax(0, outer.getHeight() - inner.getHeight()) };
}

void WindowFit::fitLogicalSizeToDisplay()
{
    // At a UI scale of 1 or less neither the size nor the window's place is changed here.
    if (appliedUiScale <= 1.0f)
        return;
    const auto area = availableDisplayArea();
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    const auto maximum = display_scale::maximumLogicalSize(area, hostScaleFactor * appliedUiScale);
    const auto fitted = display_scale::fittedLogicalSize({ editor.getWidth(), editor.getHeight() }, maximum);
    const bool widthChanged = fitted.x != editor.getWidth();
    const bool heightChanged = fitted.y != editor.getHeight();
    // Only a difference from the fitted size resizes the editor.
    if (widthChanged || heightChanged)
    {
        const auto bounds = editor.getBounds().withSize(fitted.x, fitted.y);
        // With a constrainer, the bounds go through it as if the bottom and right edges were
        // dragged, so its limits still apply.
        if (auto* installed = editor.getConstrainer())
            installed->setBoundsForComponent(&editor, bounds, false, false, heightChanged, widthChanged);
        else
            editor.setBounds(bounds);
    }

    // The frame is added back, so that the whole window, frame included, is kept on screen.
    keepStandaloneWindowOnScreen({ area.getX(), area.getY(), juce::jmax(0, area.getWidth() + windowChrome.x),
                                   juce::jmax(0, area.getHeight() + windowChrome.y) });
}

void WindowFit::keepStandaloneWindowOnScreen(juce::Rectangle<int> area)
{
    auto* window = dynamic_cast<juce::ResizableWindow*>(editor.getTopLevelComponent());
    // Only a ResizableWindow top level that sits on the desktop is moved.
    if (window == nullptr || ! window->isOnDesktop() || area.isEmpty())
        return;
    const auto current = window->getBounds();
    const auto moved = display_scale::keepOnScreen(current, area);
    if (moved != current)
        window->setTopLeftPosition(moved.getPosition());
}

void WindowFit::rememberSize()
{
    const juce::Point<int> size { editor.getWidth(), editor.getHeight() };
    // An unchanged size writes nothing to the preferences store.
    if (size == lastRememberedSize)
        return;
    Service::EditorPreferencesStore::storeEditorSize(productName, juce::jmax(0, size.x), juce::jmax(0, size.y));
    lastRememberedSize = size;
}

void WindowFit::applyUiScale(float scale)
{
    if (display_scale::sameScale(scale, appliedUiScale))
        return;
    // The frame is measured again only while a native window exists; otherwise the last
    // measurement is used.
    if (hasNativeWindow())
        windowChrome = measureWindowChrome();
    // A picked scale sets both scales with no display cap; fitLogicalSizeToDisplay shrinks the
    // size instead.
    preferredUiScale = appliedUiScale = scale;
    fitLogicalSizeToDisplay();
    applyScaleTransform();
    const auto area = availableDisplayArea();
    // Unlike the deferred fit, this runs at once and keeps the window on screen even at a UI scale
    // of 1 or less.
    keepStandaloneWindowOnScreen(area.withSize(area.getWidth() + windowChrome.x, area.getHeight() + windowChrome.y));
    allowedScalesChanged();
}

std::array<bool, display_scale::kSteps.size()> WindowFit::allowedScales() const
{
    const auto area = availableDisplayArea();
    // Steps are judged against the usable area in logical units at the host's factor, without the
    // UI scale.
    return display_scale::allowedSteps(display_scale::logicalExtent(area.getWidth(), hostScaleFactor),
                                       display_scale::logicalExtent(area.getHeight(), hostScaleFactor));
}

void WindowFit::allowedScalesChanged()
{
    if (onAllowedScalesChanged)
        onAllowedScalesChanged();
}
