// The card that asks for the artist name embedded in saved curves, and the layer that holds it over the editor.
// Both only report the user's choice through callbacks; storing the name and closing the layer are the owner's job.
#pragma once

#include "editor/DialogOverlay.h"
#include "widgets/TextButton.h"
#include "widgets/TextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ArtistNameDialog : public juce::Component
{
public:
    // Before a save every way out continues the save, so it offers "Skip" and "Don't Ask Again"; from the menu,
    // "Cancel".
    enum class Mode
    {
        Save,
        Menu
    };

    static constexpr int kWidth = 380;
    static constexpr int kHeight = 175;

    ArtistNameDialog();

    // Shows the buttons of the mode and lays them out again.
    void setMode(Mode newMode);
    Mode getMode() const noexcept { return mode; }

    // Puts a stored name into the field without notifying anyone.
    void setArtistName(const juce::String& name);
    juce::String getArtistName() const { return nameEditor.getText(); }

    std::function<void(const juce::String& name)> onSave;
    std::function<void()> onCancel;
    std::function<void()> onDontAskAgain;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void focusGained(FocusChangeType cause) override;

    ui_core::TextEditor& getNameEditor() noexcept { return nameEditor; }
    ui_core::TextButton& getSaveButton() noexcept { return *saveButton; }
    ui_core::TextButton& getCancelButton() noexcept { return *cancelButton; }
    ui_core::TextButton& getDontAskAgainButton() noexcept { return *dontAskAgainButton; }
    ui_core::TextButton& getSkipButton() noexcept { return *skipButton; }

private:
    void save();
    void cancel();

    Mode mode = Mode::Menu;
    ui_core::TextEditor nameEditor { "artistNameEditor" };
    std::unique_ptr<ui_core::TextButton> saveButton, cancelButton, dontAskAgainButton, skipButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ArtistNameDialog)
};

// The dialog in the editor's dialog frame; a press beside it counts as cancelling it.
class ArtistNameDialogOverlay : public DialogOverlayOf<ArtistNameDialog>
{
public:
    ArtistNameDialogOverlay();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ArtistNameDialogOverlay)
};
