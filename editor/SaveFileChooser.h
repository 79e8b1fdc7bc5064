// How the editor asks the user where to save a curve. The product's chooser runs asynchronously (a plug-in must not
// run a modal loop inside its host); tests put one in its place that answers at once.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class SaveFileChooser
{
public:
    virtual ~SaveFileChooser() = default;

    // Calls onChosen later on the message thread with the file the user picked, or not at all when they cancel.
    virtual void chooseFile(const juce::String& title, const juce::File& startFolder, const juce::String& pattern,
                            std::function<void(const juce::File&)> onChosen) = 0;
};

// juce::FileChooser's save dialog (zenity or kdialog when present); the save flow asks before replacing a file.
class AsyncSaveFileChooser : public SaveFileChooser
{
public:
    void chooseFile(const juce::String& title, const juce::File& startFolder, const juce::String& pattern,
                    std::function<void(const juce::File&)> onChosen) override;

private:
    std::unique_ptr<juce::FileChooser> chooser;
};
