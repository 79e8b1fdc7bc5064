// Saving the frozen curve as a transfer-function preset in the user folder.
#include "editor/PluginProcessorEditor.h"

#include "processor/PluginAudioProcessor.h"

void PluginProcessorEditor::setSaveFileChooser(std::unique_ptr<SaveFileChooser> chooser)
{
    saveFlow.setChooser(std::move(chooser));
}

void PluginProcessorEditor::proceedWithSave()
{
    if (audioProcessor.presetManager != nullptr)
        saveFlow.start(*audioProcessor.presetManager);
}
