// Stands in for zenity, the save dialog JUCE runs on Linux: a script of that name first on the PATH that records each
// call and answers with a file name, as a user typing one would. The plug-in's own file chooser runs it unchanged.
#pragma once

#include <juce_core/juce_core.h>

class FakeFileDialog
{
public:
    // Puts the script first on this process's PATH (the plug-in looks for zenity once, on its first dialog).
    explicit FakeFileDialog(const juce::File& folder);

    // The name the next dialogs answer with; an empty name answers as Cancel does.
    void answerWith(const juce::String& name);
    int calls() const;

private:
    juce::File folder, answer, log;
};
