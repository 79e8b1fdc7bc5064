/*
 * Puts a shell script named zenity in the given folder and that folder first on this process's
 * PATH. Each run of the script appends its arguments as one line to a log and prints the answer
 * file's text as the chosen path. answerWith rewrites the answer between dialogs, and calls counts
 * the log's lines.
 */
#include "FakeFileDialog.h"

#include <cstdlib>

FakeFileDialog::FakeFileDialog(const juce::File& scriptFolder)
    : folder(scriptFolder), answer(scriptFolder.getChildFile("answer")), log(scriptFolder.getChildFile("calls"))
{
    folder.createDirectory();
    // The log starts out absent, so calls() counts only dialogs opened from now on; the empty
    // answer makes any dialog before answerWith act as Cancel.
    log.deleteFile();
    answer.replaceWithText({});
    const auto script = folder.getChildFile("zenity");
    script.replaceWithText("#!/bin/sh\n"
                           "# A save dialog that answers at once.\n"
                           "echo \"$*\" >> '" + log.getFullPathName() + "'\n"
                           "cat '" + answer.getFullPathName() + "'\n",
                           false, false, "\n");
    script.setExecutePermission(true);
    const juce::String path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin");
    // The last argument (1) replaces any existing PATH value.
    setenv("PATH", (folder.getFullPathName() + ":" + path).toRawUTF8(), 1);
}

void FakeFileDialog::answerWith(const juce::String& name)
{
    answer.replaceWithText(name.isEmpty() ? juce::String() : name + "\n", false, false, "\n");
}

int FakeFileDialog::calls() const
{
    juce::StringArray lines;
    lines.addLines(log.loadFileAsString());
    lines.removeEmptyStrings();
    // Blank lines are dropped, so a run with no arguments, which logs an empty line, is not
    // counted.
    return lines.size();
}
