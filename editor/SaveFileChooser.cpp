#include "editor/SaveFileChooser.h"

void AsyncSaveFileChooser::chooseFile(const juce::String& title, const juce::File& startFolder,
                                      const juce::String& pattern, std::function<void(const juce::File&)> onChosen)
{
    // A new request replaces an open dialog; the chooser lives here, so closing the editor closes its dialog.
    chooser = std::make_unique<juce::FileChooser>(title, startFolder, pattern, true);
    // No overwrite warning here: the dialog sees the name as typed, not the file the save writes, so the save flow
    // asks itself (and a dialog warning too would ask twice).
    constexpr int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
    chooser->launchAsync(flags, [done = std::move(onChosen)](const juce::FileChooser& fc) {
        const auto file = fc.getResult();
        if (file != juce::File())
            done(file);
    });
}
