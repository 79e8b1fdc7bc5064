// The built ondrel-durud run as a user runs it, for the checks that the tool writes what the shared reports give.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <sys/wait.h>

namespace reports_test
{
struct ProgramRun
{
    int status = -1;
    juce::String out;
    juce::String err;
};

// Runs the program in folder with the arguments (passed through the shell) and no terminal.
inline ProgramRun runProgram(const juce::String& arguments, const juce::File& folder)
{
    const auto out = folder.getChildFile(".stdout"), err = folder.getChildFile(".stderr");
    const auto command = "cd " + folder.getFullPathName().quoted() + " && " + juce::String(ONDREL_DURUD_PROGRAM).quoted()
                         + " " + arguments + " >" + out.getFullPathName().quoted() + " 2>" + err.getFullPathName().quoted()
                         + " </dev/null";
    const int raw = std::system(command.toRawUTF8());
    ProgramRun run { WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out.loadFileAsString(), err.loadFileAsString() };
    out.deleteFile();
    err.deleteFile();
    return run;
}
} // namespace reports_test
