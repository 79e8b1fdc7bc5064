// The three commands of ondrel-durud, callable in-process: each takes its parsed options and prints to the given
// streams, and the whole command line maps to an exit status.
#pragma once

#include "Options.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace ondrel_cli
{
struct TestSignalResult;

struct CommandContext
{
    juce::File workingDirectory;
    std::ostream& out;
    std::ostream& err;
    bool progressEnabled = false; // draw the progress line (only on a terminal)
    // Where --report=- writes its JSON; standard output (out) when null. runCommandLine sends the other lines to err
    // then, and to nowhere with --quiet.
    std::ostream* data = nullptr;

    std::ostream& dataStream() { return data != nullptr ? *data : out; }
};

int runCommandLine(const std::vector<std::string>& args, CommandContext& context);

int runMeasure(const MeasureOptions& options, CommandContext& context);
int runInspect(const InspectOptions& options, CommandContext& context);
int runDemo(const DemoOptions& options, CommandContext& context);
int runSignal(const SignalOptions& options, CommandContext& context);
// measure on a recording of the test signal; recognised: X was found to hold it without --test-signal.
int runTestSignalMeasure(const MeasureOptions& options, CommandContext& context, bool recognised);
// capture: the test signal played through an audio interface and measured (CaptureCommand.cpp).
int runCapture(const ParsedCommandLine& parsed, CommandContext& context);

// Writes the files of a test-signal measurement and prints the preamble, the files written and the report's lines.
// fallbackName names the picture when no preset is written.
int writeTestSignalResult(const TestSignalResult& result, const MeasureOptions& options, CommandContext& context,
                          const juce::File& fallbackName, const juce::StringArray& preamble);

// "Wrote FILE" for each file a measurement wrote, or that no preset was written.
void printWritten(CommandContext& context, const MeasureOptions& options);

// The error line every command ends with when it fails.
int fail(CommandContext& context, const juce::String& message, int status = kExitFailure);
} // namespace ondrel_cli
