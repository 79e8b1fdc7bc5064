// The update check's dialog (a title, a message, a bulleted list of changes, Close and Download) and the overlay
// that holds it centred above the editor and treats a press beside it as Close.
#pragma once

#include "editor/UpdateVersionCheck.h"
#include "widgets/TextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class UpdateCheckDialog : public juce::Component
{
public:
    static constexpr int kWidth = 380;
    static constexpr int kInitialHeight = 160;

    UpdateCheckDialog();
    ~UpdateCheckDialog() override;

    // Each text change resizes the dialog to fit (keeping its top-left corner) and repaints it.
    void setTitle(const juce::String& newTitle);
    void setMessage(const juce::String& newMessage);
    void setChanges(const juce::StringArray& newChanges);
    // Download shows exactly when the address is not empty.
    void setDownloadUrl(const juce::String& newUrl);

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getMessage() const noexcept { return message; }
    const juce::StringArray& getChanges() const noexcept { return changes; }
    const juce::String& getDownloadUrl() const noexcept { return downloadUrl; }
    ui_core::TextButton& getCloseButton() noexcept { return *closeButton; }
    ui_core::TextButton& getDownloadButton() noexcept { return *downloadButton; }

    // The height the texts need at the dialog's fixed width.
    int preferredHeight() const;
    void recalculateSize();

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onClose;
    std::function<void(const juce::String&)> onDownload;

private:
    juce::String title { "Update Check" };
    juce::String message;
    juce::StringArray changes;
    juce::String downloadUrl;
    std::unique_ptr<ui_core::TextButton> closeButton;
    std::unique_ptr<ui_core::TextButton> downloadButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UpdateCheckDialog)
};

class UpdateCheckOverlay : public juce::Component
{
public:
    UpdateCheckOverlay();

    UpdateCheckDialog& getDialog() noexcept { return dialog; }

    // Centres the dialog at its size, 380 x 160 while it has none.
    void centreDialog();

    // Puts an outcome into the dialog. Answers from the server also hide Download and point it at the browser,
    // then centre the dialog again; the two failures only change its height.
    void showOutcome(const UpdateCheckOutcome& outcome);

    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;

private:
    UpdateCheckDialog dialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UpdateCheckOverlay)
};
