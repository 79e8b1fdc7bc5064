#include "editor/SaveFileChooser.h"

void AsyncSaveFileChooser::chooseFile(const juce::String& title, const juce::File& startFolder,
                                      const juce::String& pattern, std::function<void(const juce::File&)> onChosen)
{
    // A new request replaces an open dialog; the chooser lives here, so closing the editor closes its dialog.
    chooser = std::make_unique<juce::FileChooser>(title, startFolder, pattern, true);
    constexpr int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::warnAboutOverwriting;
    chooser->launchAsync(flags, [done = std::move(onChosen)](const juce::FileChooser& fc) {
        const auto file = fc.getResult();
        if (file != juce::File())
            done(file);
    });
}
