// "Check for Updates" from the logo menu: the dialog over the host, the check on its own thread, and its answer in
// the dialog. Message thread only; the editor owns it and gives it the host and the way to open a web address.
#pragma once

#include "editor/UpdateCheckDialog.h"
#include "update/UpdateCheckThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class UpdateCheckFlow
{
public:
    UpdateCheckFlow(juce::Component& overlayHost, std::function<void(const juce::URL&)> openInBrowser);
    // A pending check is stopped at once (its transfer is cancelled, so this takes milliseconds) and its dialog goes.
    ~UpdateCheckFlow();

    // Shows "Checking for updates..." and starts the check. A second request while the first is still out does
    // nothing.
    void start();
    void dismiss();

    bool isRunning() const noexcept { return thread != nullptr && thread->isThreadRunning(); }
    UpdateCheckOverlay* getOverlay() noexcept { return overlay.get(); }

private:
    void showOverlay();
    // The reply, on the message thread; ignored when the dialog was closed meanwhile.
    void showReply(const UpdateReplyFetch::Result& reply, const juce::String& currentVersion);

    juce::Component& host;
    std::function<void(const juce::URL&)> openInBrowser;
    std::unique_ptr<UpdateCheckOverlay> overlay;
    std::unique_ptr<UpdateCheckThread> thread;

    JUCE_DECLARE_WEAK_REFERENCEABLE(UpdateCheckFlow)
    JUCE_DECLARE_NON_COPYABLE(UpdateCheckFlow)
};
