// From the save button to the written curve file: asks for the artist name the first time, asks where, gives the name
// the preset extension, asks before replacing the file that will really be written, writes through the preset manager
// and says how it went. Also asks for the artist name alone (the logo menu). Message thread only; owned by the
// editor, whose overlays it adds to the host component.
#pragma once

#include "editor/ArtistNameDialog.h"
#include "editor/ReplaceFileDialog.h"
#include "editor/SaveFileChooser.h"
#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PresetSaveFlow
{
public:
    explicit PresetSaveFlow(juce::Component& overlayHost);
    ~PresetSaveFlow();

    // Replaces how the save dialog picks a file (tests answer without a dialog).
    void setChooser(std::unique_ptr<SaveFileChooser> newChooser);

    // Asks for the artist name first while none is stored and asking is allowed, then goes on to start(). The manager
    // outlives this flow (the processor owns it).
    void save(Service::PresetManager& presets);
    // Opens the save dialog in the manager's user folder.
    void start(Service::PresetManager& presets);

    // The artist name question on its own: every way out only closes it.
    void askArtistName();
    void dismissArtistQuestion();

    // One line for the user after every save and every failed save.
    std::function<void(const juce::String& message)> onStatus;

    ReplaceFileOverlay* getReplaceOverlay() noexcept { return replaceOverlay.get(); }
    ArtistNameDialogOverlay* getArtistOverlay() noexcept { return artistOverlay.get(); }

    // Why writing target failed, as the end of "Could not save NAME: ...".
    static juce::String describeFailure(const juce::File& target);

private:
    // presets: where the save goes on to after the question; nullptr when the question was asked from the menu.
    void showArtistQuestion(Service::PresetManager* presets);
    void fileChosen(Service::PresetManager& presets, const juce::File& chosen);
    void askBeforeReplacing(Service::PresetManager& presets, const juce::File& target);
    void dismissReplaceQuestion();
    void write(Service::PresetManager& presets, const juce::File& target);
    void report(const juce::String& message);

    juce::Component& host;
    std::unique_ptr<SaveFileChooser> chooser;
    std::unique_ptr<ReplaceFileOverlay> replaceOverlay;
    std::unique_ptr<ArtistNameDialogOverlay> artistOverlay;

    JUCE_DECLARE_WEAK_REFERENCEABLE(PresetSaveFlow)
    JUCE_DECLARE_NON_COPYABLE(PresetSaveFlow)
};
