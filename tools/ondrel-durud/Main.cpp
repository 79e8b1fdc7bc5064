// ondrel-durud: measures a distortion device's transfer curve offline with the plug-in's own estimation.
#include "Commands.h"
#include "Measurement.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main(int argc, char* argv[])
{
    // The plot component needs JUCE's message manager; painting into an image needs no display.
    juce::ScopedJuceInitialiser_GUI juce;

    std::vector<std::string> args(argv + 1, argv + argc);
    ondrel_cli::CommandContext context { juce::File::getCurrentWorkingDirectory(), std::cout, std::cerr,
                                         ondrel_cli::ProgressLine::standardErrorIsTerminal() };
    return ondrel_cli::runCommandLine(args, context);
}
