/*
 * Runs one update check from the message thread. start() puts a fresh overlay over the host with a
 * waiting message, then starts an UpdateCheckThread whose callback reaches back through a weak
 * reference and, while an overlay exists, turns the reply into an outcome for the dialog. Close
 * and dismiss() hand the overlay to detachAndDeleteLater, while the destructor stops the thread
 * first and then destroys the overlay directly.
 */
#include "editor/UpdateCheckFlow.h"

#include "editor/DeferredDeletion.h"

namespace
{
// How long the destructor waits for the check thread to stop, in milliseconds.
constexpr int kStopWaitMs = 500;
} // namespace

UpdateCheckFlow::UpdateCheckFlow(juce::Component& overlayHost, std::function<void(const juce::URL&)> opener)
    : host(overlayHost), openInBrowser(std::move(opener))
{
}

UpdateCheckFlow::~UpdateCheckFlow()
{
    if (thread != nullptr)
        thread->stopAndWait(kStopWaitMs);
    // The dialog goes with its owner, never after it (a later message could run after the host unloaded us).
    overlay.reset();
}

void UpdateCheckFlow::start()
{
    if (isRunning())
        return;

    showOverlay();
    auto& dialog = overlay->getDialog();
    dialog.setTitle("Update Check");
    dialog.setMessage("Checking for updates...");

    // The callback holds only a weak reference, so a reply that arrives after the flow is gone is
    // dropped.
    thread = std::make_unique<UpdateCheckThread>(
        [weakThis = juce::WeakReference<UpdateCheckFlow>(this)](const UpdateReplyFetch::Result& reply,
                                                               const juce::String& currentVersion) {
            if (weakThis != nullptr)
                weakThis->showReply(reply, currentVersion);
        });
    thread->start();
}

void UpdateCheckFlow::showReply(const UpdateReplyFetch::Result& reply, const juce::String& currentVersion)
{
    if (overlay != nullptr)
        overlay->showOutcome(UpdateVersionCheck::evaluate(reply, currentVersion));
}

void UpdateCheckFlow::showOverlay()
{
    // An overlay left from an earlier check is detached and deleted later, the same way dismiss()
    // removes it.
    detachAndDeleteLater(overlay);
    overlay = std::make_unique<UpdateCheckOverlay>();
    auto& dialog = overlay->getDialog();
    dialog.onClose = [this] { dismiss(); };
    // Download hands the address to the opener given at construction.
    dialog.onDownload = [this](const juce::String& address) { openInBrowser(juce::URL(address)); };
    host.addAndMakeVisible(*overlay);
    overlay->setBounds(host.getLocalBounds());
}

void UpdateCheckFlow::dismiss()
{
    // This is reached from the dialog's own Close callback, so the overlay is detached and deleted
    // later rather than destroyed inside that call.
    detachAndDeleteLater(overlay);
}
