// Asks before a save replaces an existing curve file, and the layer that holds the question over the editor.
// Both only report the answer through callbacks; writing the file and closing the layer are the owner's job.
#pragma once

#include "editor/DialogOverlay.h"
#include "widgets/TextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ReplaceFileDialog : public juce::Component
{
public:
    static constexpr int kWidth = 380;

    ReplaceFileDialog();

    // Names the file that would be replaced and takes the height its message needs.
    void setFile(const juce::File& existing);
    const juce::String& getMessage() const noexcept { return message; }

    std::function<void()> onReplace;
    std::function<void()> onCancel;

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;

    ui_core::TextButton& getReplaceButton() noexcept { return *replaceButton; }
    ui_core::TextButton& getCancelButton() noexcept { return *cancelButton; }

private:
    void cancel();

    juce::String message;
    std::unique_ptr<ui_core::TextButton> replaceButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ReplaceFileDialog)
};

// The question in the editor's dialog frame; a press beside the card cancels.
class ReplaceFileOverlay : public DialogOverlayOf<ReplaceFileDialog>
{
public:
    ReplaceFileOverlay();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ReplaceFileOverlay)
};
