// Saving the frozen curve as a transfer-function preset in the user folder.
#include "editor/PluginProcessorEditor.h"

#include "processor/PluginAudioProcessor.h"

void PluginProcessorEditor::setSaveFileChooser(std::unique_ptr<SaveFileChooser> chooser)
{
    saveFileChooser = std::move(chooser);
}

void PluginProcessorEditor::proceedWithSave()
{
    if (audioProcessor.presetManager == nullptr)
        return;
    if (saveFileChooser == nullptr)
        saveFileChooser = std::make_unique<AsyncSaveFileChooser>();

    const auto& manager = *audioProcessor.presetManager;
    saveFileChooser->chooseFile("Save Transfer Function", manager.getUserFolder(), "*." + manager.getExtension(),
                                [safeThis = juce::Component::SafePointer<PluginProcessorEditor>(this)](const juce::File& chosen) {
                                    if (safeThis == nullptr || safeThis->audioProcessor.presetManager == nullptr)
                                        return;
                                    auto& presets = *safeThis->audioProcessor.presetManager;
                                    const auto target = chosen.hasFileExtension(presets.getExtension())
                                                            ? chosen
                                                            : chosen.withFileExtension(presets.getExtension());
                                    presets.savePreset(target);
                                });
}
