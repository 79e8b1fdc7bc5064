// The update check's dialog (a title, a message, a bulleted list of changes, Close and Download) and the overlay
// that holds it centred above the editor and treats a press beside it as Close.
#pragma once

#include "editor/DialogOverlay.h"
#include "update/UpdateVersionCheck.h"
#include "widgets/TextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class UpdateCheckDialog : public juce::Component
{
public:
    static constexpr int kWidth = 380;
    static constexpr int kInitialHeight = 160;
    // The server decides how many changes it lists: at most this many lines are shown, then "…" for the rest.
    static constexpr int kMaxChangeLines = 20;
    // A longer change line is cut and ends in "…", so one line cannot cost a long layout or fill the dialog.
    static constexpr int kMaxChangeLength = 300;

    UpdateCheckDialog();
    ~UpdateCheckDialog() override;

    // Each text change lays the texts out once, resizes the dialog to fit (up to the maximum height) and repaints.
    void setTitle(const juce::String& newTitle);
    void setMessage(const juce::String& newMessage);
    void setChanges(const juce::StringArray& newChanges);
    // Download shows exactly when the address is not empty.
    void setDownloadUrl(const juce::String& newUrl);

    // The dialog never grows taller than this (the overlay passes the editor's height); change lines that no longer
    // fit give way to "…". Zero or less means no limit.
    void setMaximumHeight(int height);

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getMessage() const noexcept { return message; }
    const juce::StringArray& getChanges() const noexcept { return changes; }
    const juce::String& getDownloadUrl() const noexcept { return downloadUrl; }
    ui_core::TextButton& getCloseButton() noexcept { return *closeButton; }
    ui_core::TextButton& getDownloadButton() noexcept { return *downloadButton; }

    // A text as paint() draws it: the title, the message, each change line shown ("• " and the line) and the "…"
    // that stands for lines left out, top to bottom, in the dialog's coordinates.
    struct ShownText
    {
        juce::String text;
        juce::Rectangle<float> bounds;
    };
    std::vector<ShownText> getShownTexts() const;

    // The height the texts need at the dialog's fixed width, before the maximum height applies.
    int preferredHeight() const;
    void recalculateSize();

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onClose;
    std::function<void(const juce::String&)> onDownload;

private:
    // A body text laid out once when the texts change; painting only draws it.
    struct Block
    {
        juce::String text;
        juce::TextLayout layout;
        juce::Rectangle<float> bounds; // empty while the block is not shown
    };

    void layoutTexts();
    void placeTexts();

    juce::String title { "Update Check" };
    juce::String message;
    juce::StringArray changes;
    juce::String downloadUrl;
    std::unique_ptr<ui_core::TextButton> closeButton;
    std::unique_ptr<ui_core::TextButton> downloadButton;
    int maximumHeight = 0;
    bool sizedToTexts = false;

    juce::Colour laidOutColour;
    int laidOutHeight = 0;
    juce::Rectangle<float> titleBounds;
    juce::Rectangle<float> textArea; // between the title and the buttons: no body text is drawn outside it
    std::vector<Block> blocks;        // the message (when there is one), then the change lines up to the cap
    bool hasMessageBlock = false;
    bool changesCut = false;          // more changes than kMaxChangeLines
    Block ellipsis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UpdateCheckDialog)
};

// The dialog in the editor's dialog frame, centred at its size (380 x 160 while it has none) and never taller than
// the frame; a press beside it counts as Close.
class UpdateCheckOverlay : public DialogOverlayOf<UpdateCheckDialog>
{
public:
    UpdateCheckOverlay();

    // Puts an outcome into the dialog. Answers from the server also hide Download.
    void showOutcome(const UpdateCheckOutcome& outcome);

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UpdateCheckOverlay)
};
