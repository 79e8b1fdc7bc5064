// The three commands of ondrel-durud, callable in-process: each takes its parsed options and prints to the given
// streams, and the whole command line maps to an exit status.
#pragma once

#include "Options.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace ondrel_cli
{
struct CommandContext
{
    juce::File workingDirectory;
    std::ostream& out;
    std::ostream& err;
    bool progressEnabled = false; // draw the progress line (only on a terminal)
};

int runCommandLine(const std::vector<std::string>& args, CommandContext& context);

int runMeasure(const MeasureOptions& options, CommandContext& context);
int runInspect(const InspectOptions& options, CommandContext& context);
int runDemo(const DemoOptions& options, CommandContext& context);
int runSignal(const SignalOptions& options, CommandContext& context);
// measure on a recording of the test signal; recognised: X was found to hold it without --test-signal.
int runTestSignalMeasure(const MeasureOptions& options, CommandContext& context, bool recognised);
} // namespace ondrel_cli
