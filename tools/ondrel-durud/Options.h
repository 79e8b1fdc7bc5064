// Command-line parsing and validation for ondrel-durud: turns the argument list into one command's settings or a
// one-line usage error, and holds the help texts.
#pragma once

#include "estimation/TransferFunctionCaptureService.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ondrel_cli
{
enum class Command
{
    None,
    Measure,
    Inspect,
    Demo,
    Signal,
    Capture
};

// The estimation parameters, held the way the plug-in's parameters hold them.
struct EstimationSettings
{
    // TransferFunctionCaptureService::kStrategyAdaptive: the tool's default, the most accurate on every memoryless
    // device measured (the plug-in keeps Mean as its default choice).
    std::uint8_t strategyCode = Service::TransferFunctionCaptureService::kStrategyAdaptive;
    juce::String algorithmName = "Adaptive";
    int captureLength = 65536;
    double latencyX = 0.0; // parameterLatency() values
    double latencyY = 0.0;
    bool latencyGiven = false; // --latency-x or --latency-y was given
    int smoothing = 50;
};

struct MeasureOptions
{
    EstimationSettings settings;
    bool autoLatency = false;
    juce::String artist;
    juce::File xFile;      // with two inputs: X (dry); with one stereo input: that file
    juce::File yFile;      // with two inputs: Y (wet); with one input: an invalid File
    juce::File output;     // the .tfunc file; an invalid File for a report-only run
    juce::File csv;        // optional
    juce::File png;        // optional
    juce::File report;     // optional: the capture diagnostics as JSON
    bool reportToStandardOutput = false; // --report=-: the JSON is the only thing on standard output
    bool testSignal = false; // X holds the test signal that the signal command writes
    bool filters = false;    // fit the filter model to the test signal and save the curve between its filters
    bool captureGiven = false; // --capture was given (a recognised test signal refuses it)
};

struct SignalOptions
{
    juce::File output; // the .wav file
    double rate = 48000.0;
    double stepSeconds = 2.0;
};

// capture: the device, its channels and the level; the files and the estimation settings are measure's.
struct CaptureOptions
{
    bool listDevices = false;
    juce::String device;    // empty: the default device
    double rate = 0.0;      // 0: the device's rate
    int bufferSize = 0;     // 0: the device's default
    int outputChannel = 0;  // from 1; 0 when not given
    int inputChannel = 0;
    int xInputChannel = 0;  // 0: X is the played signal
    double levelDb = 0.0;
    double stepSeconds = 2.0;
};

struct InspectOptions
{
    juce::File input;
    juce::File png; // optional
};

struct DemoOptions
{
    EstimationSettings settings;
};

struct ParsedCommandLine
{
    Command command = Command::None;
    bool showHelp = false;
    bool showVersion = false;
    bool quiet = false; // --quiet: print only errors (and a report asked for on standard output)
    juce::String error; // a usage error when not empty
    MeasureOptions measure;
    InspectOptions inspect;
    DemoOptions demo;
    SignalOptions signal;
    CaptureOptions capture; // with measure's files and settings
};

// args excludes the program name; relative paths are resolved against workingDirectory.
// A latency in samples as the plug-in's latency parameter holds it when set to that value: clamped to 0..512,
// snapped to its 0.01 step in float arithmetic, then widened to double as the alignment reads it.
double parameterLatency(double samples);

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args, const juce::File& workingDirectory);

juce::String helpText(Command command);

// Why --capture and --auto-latency are refused with the test signal.
extern const char* const kTestSignalConflict;

// A test-signal recording is read from its start, at most this long: the longest signal (10 s steps, about 95 s)
// with a minute to spare before it, and a bounded amount of memory whatever the file.
inline constexpr double kMaxTestSignalSeconds = 180.0;

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // bad input data, failed estimation or failed write
inline constexpr int kExitUsage = 2;   // bad command line
inline constexpr int kExitInterrupted = 130; // stopped by Ctrl+C (128 + SIGINT), nothing written
} // namespace ondrel_cli
