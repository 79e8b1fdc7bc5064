/*
 * Parses the tool's command line into a ParsedCommandLine and supplies its help texts.
 * parseCommandLine picks the command from the first argument and gathers options into a
 * name-to-value map, where a repeated option keeps its last value. applyOptions then walks the
 * option table in its fixed order, calling each option's reader or resolving and checking its
 * output file. It reads the positional input files first, or just before the first output-file
 * option. Cross-option checks (distinct outputs, capture channels) run afterwards, and only the
 * first error met is stored. parameterLatency rounds a latency as the plug-in's parameters do.
 */
#include "Options.h"

#include "estimation/LatencyEstimation.h"
#include "estimation/TestSignal.h"
#include "estimation/TransferFunctionCaptureService.h"
#include "processor/ParameterIds.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace ondrel_cli
{
namespace
{
using Service::TransferFunctionCaptureService;

// Bounds the values --latency-x and --latency-y accept, and is the upper end of the parameter
// range in parameterLatency.
constexpr double kMaxLatency = Service::LatencyEstimation::kMaxLag; // the range of the plug-in's latency parameters
constexpr int kMinSmoothing = 1;
constexpr int kMaxSmoothing = 100;
constexpr double kMaxChannel = 1024;     // no interface has more
constexpr double kLowestLevelDb = -40.0; // the quietest step then still reads 60 dB above an input's noise
// The test signal is exact about what it analyses; the latency options override the marker's estimate.
constexpr const char* kTestSignalConflictText = "the test signal is analysed over 65536 samples per step and its marker "
                                                "gives the latency: leave out --capture and --auto-latency (--latency-x "
                                                "and --latency-y override the marker)";

// The commands an option belongs to, as bits.
enum CommandMask : unsigned
{
    // One bit per command, so an OptionSpec can list several commands with | and findOption tests
    // membership with &.
    kMeasure = 1u << 0,
    kInspect = 1u << 1,
    kDemo = 1u << 2,
    kSignal = 1u << 3,
    kCapture = 1u << 4
};

// Command::None maps to 0, which no option's mask matches, so no option is found for it.
unsigned maskOf(Command command)
{
    switch (command)
    {
        case Command::Measure: return kMeasure;
        case Command::Inspect: return kInspect;
        case Command::Demo: return kDemo;
        case Command::Signal: return kSignal;
        case Command::Capture: return kCapture;
        case Command::None: break;
    }
    return 0;
}

// The whole text must be a finite decimal number.
std::optional<double> parseNumber(const juce::String& text)
{
    const auto trimmed = text.trim();
    // Needed before strtod: on an empty string end would equal the string's end and the text would
    // pass as 0.
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::string s = trimmed.toStdString();
    char* end = nullptr;
    // strtod also takes exponent forms such as "1e2"; the end check refuses trailing text like
    // "12abc", and isfinite refuses "inf" and "nan".
    const double value = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || ! std::isfinite(value))
        return std::nullopt;
    return value;
}

juce::String quoted(const juce::String& text) { return "\"" + text + "\""; }

juce::File resolve(const juce::String& path, const juce::File& workingDirectory)
{
    // A path beginning with ~ is made a full path by juce::File's own parsing first. getChildFile
    // keeps an absolute path as it is and resolves a relative one against the working directory,
    // e.g. "out/a.csv" in /work gives /work/out/a.csv.
    return workingDirectory.getChildFile(path.startsWith("~") ? juce::File(path).getFullPathName() : path);
}

EstimationSettings& settingsOf(ParsedCommandLine& parsed)
{
    // demo keeps its own settings; every other command, capture included, writes measure.settings,
    // so capture's --algorithm and --smoothing land there.
    return parsed.command == Command::Demo ? parsed.demo.settings : parsed.measure.settings;
}

// Readers of option values: each applies its value to the parsed command line or returns a usage error.
using Reader = juce::String (*)(const juce::String& value, ParsedCommandLine& parsed);

juce::String readAlgorithm(const juce::String& value, ParsedCommandLine& parsed)
{
    juce::StringArray names;
    // Names are gathered only to list them in the error; a match returns at once, so the list is
    // complete only when nothing matched.
    for (const auto& algorithm : TransferFunctionCaptureService::kAlgorithms)
    {
        names.add(algorithm.name);
        // The match ignores case, but the table's spelling is stored as the name, so "odr" is
        // recorded as the table writes it.
        if (value.equalsIgnoreCase(algorithm.name))
        {
            settingsOf(parsed).strategyCode = algorithm.strategyCode;
            settingsOf(parsed).algorithmName = algorithm.name;
            return {};
        }
    }
    return "unknown --algorithm " + quoted(value) + " (use " + names.joinIntoString(" or ") + ")";
}

juce::String readCapture(const juce::String& value, ParsedCommandLine& parsed)
{
    // Each length is accepted as its count of kibi-samples with a k in either case, or as the
    // plain number, e.g. 65536 as "64k", "64K" or "65536".
    for (const int length : kCaptureLengths)
        if (value.trim().equalsIgnoreCase(juce::String(length / 1024) + "k") || value.trim() == juce::String(length))
        {
            settingsOf(parsed).captureLength = length;
            // Written to measure options even for demo, recording that the window was chosen
            // explicitly.
            parsed.measure.captureGiven = true;
            return {};
        }
    return "unknown --capture " + quoted(value) + " (use 16k, 32k, 64k or 128k)";
}

juce::String readLatency(const char* name, const juce::String& value, double& target, ParsedCommandLine& parsed)
{
    const auto number = parseNumber(value);
    if (! number || *number < 0.0 || *number > kMaxLatency)
        return juce::String("--") + name + " must be a number of samples from 0 to " + juce::String(kMaxLatency, 0)
               + ", got " + quoted(value);
    // The value is stored as the parameter would hold it: snapped to the 0.01 step and rounded
    // through float, so 3.14159 is kept as about 3.14.
    target = parameterLatency(*number);
    settingsOf(parsed).latencyGiven = true;
    return {};
}

juce::String readSmoothing(const juce::String& value, ParsedCommandLine& parsed)
{
    const auto number = parseNumber(value);
    // The floor comparison refuses fractions such as 2.5; the bounds are inclusive.
    if (! number || *number != std::floor(*number) || *number < kMinSmoothing || *number > kMaxSmoothing)
        return "--smoothing must be a whole number from 1 to 100, got " + quoted(value);
    settingsOf(parsed).smoothing = static_cast<int>(*number);
    return {};
}

juce::String readRate(const juce::String& value, ParsedCommandLine& parsed)
{
    juce::StringArray names;
    for (const double rate : Service::TestSignal::kRates)
    {
        names.add(juce::String(static_cast<int>(rate)));
        // Matched as exact text against the integer spelling, so "48000.0" or "48k" is refused.
        if (value.trim() == names[names.size() - 1])
        {
            parsed.signal.rate = rate;
            return {};
        }
    }
    return "unknown --rate " + quoted(value) + " (use " + names.joinIntoString(", ") + ")";
}

juce::String readStepSeconds(const juce::String& value, ParsedCommandLine& parsed)
{
    using Service::TestSignal;
    const auto number = parseNumber(value);
    // Tenths of a second, the resolution at which the analysis reads the step duration back.
    if (! number || std::fabs(*number * 10.0 - std::round(*number * 10.0)) > 1e-9
        || *number < TestSignal::kMinStepSeconds || *number > TestSignal::kMaxStepSeconds)
        return "--seconds-per-step must be " + juce::String(TestSignal::kMinStepSeconds, 0) + " to "
               + juce::String(TestSignal::kMaxStepSeconds, 0) + " in tenths of a second, got " + quoted(value);
    // Rounded to the nearest tenth so the stored duration carries no binary residue from the text.
    parsed.signal.stepSeconds = std::round(*number * 10.0) / 10.0;
    return {};
}

// A channel number from 1.
juce::String readChannel(const char* name, const juce::String& value, int& target)
{
    const auto number = parseNumber(value);
    // 0 is refused here, so checkCaptureChannels can read a channel still at 0 as not given.
    if (! number || *number != std::floor(*number) || *number < 1 || *number > kMaxChannel)
        return juce::String("--") + name + " must be a channel number from 1, got " + quoted(value);
    target = static_cast<int>(*number);
    return {};
}

juce::String readCaptureRate(const juce::String& value, ParsedCommandLine& parsed)
{
    juce::StringArray names;
    for (const double rate : Service::TestSignal::kRates)
    {
        names.add(juce::String(static_cast<int>(rate)));
        if (value.trim() == names[names.size() - 1])
            return (parsed.capture.rate = rate), juce::String();
    }
    return "unknown --rate " + quoted(value) + " (use " + names.joinIntoString(", ") + ")";
}

juce::String readLevel(const juce::String& value, ParsedCommandLine& parsed)
{
    const auto number = parseNumber(value);
    // Only peaks from kLowestLevelDb up to 0 dBFS are accepted; a positive level is refused.
    if (! number || *number > 0.0 || *number < kLowestLevelDb)
        return "--level must be a peak level in dBFS from " + juce::String(kLowestLevelDb, 0) + " to 0, got "
               + quoted(value);
    parsed.capture.levelDb = *number;
    return {};
}

juce::String readBufferSize(const juce::String& value, ParsedCommandLine& parsed)
{
    const auto number = parseNumber(value);
    // Whole sample counts from 16 to 8192 inclusive.
    if (! number || *number != std::floor(*number) || *number < 16 || *number > 8192)
        return "--buffer-size must be a whole number of samples from 16 to 8192, got " + quoted(value);
    parsed.capture.bufferSize = static_cast<int>(*number);
    return {};
}

// The files an option writes, per command.
using FileTarget = juce::File& (*)(ParsedCommandLine& parsed);

// One row of the option table; a name may appear in several rows whose command masks do not
// overlap, so each command sees one meaning.
struct OptionSpec
{
    const char* name;
    bool takesValue;
    // A CommandMask combination of the commands that accept the option.
    unsigned commands;
    // Exactly one of these says what the option does: a value reader, or an output file of this extension.
    Reader read = nullptr;
    const char* extension = nullptr;
    FileTarget file = nullptr;
    // Returned by applyOptions when the option is absent for its command, which makes the option
    // required.
    const char* missing = nullptr; // the error when a required option is absent or empty
    // When this option is given together with any of these, applyOptions returns conflict instead
    // of reading it.
    std::vector<const char*> excludes = {}; // options that must not be given with this one, and the error then
    const char* conflict = nullptr;
    // For an output file: the flag that "-" as its value sets, to write to standard output instead.
    bool& (*standardOutput)(ParsedCommandLine& parsed) = nullptr;
};

// Every option in the order its value is checked, so that the first of several problems is the one reported.
// Settings are applied before the input files are checked, output files after them.
const std::vector<OptionSpec>& optionTable()
{
    // Built once, on the first call. The settings readers come before the first output-file row,
    // so for measure the input files are checked after every setting's value and before any output
    // path.
    static const std::vector<OptionSpec> kOptions {
        { "algorithm", true, kMeasure | kDemo | kCapture, readAlgorithm },
        { "capture", true, kMeasure | kDemo, readCapture },
        { "latency-x", true, kMeasure | kDemo,
          [](const juce::String& v, ParsedCommandLine& p) { return readLatency("latency-x", v, settingsOf(p).latencyX, p); } },
        { "latency-y", true, kMeasure | kDemo,
          [](const juce::String& v, ParsedCommandLine& p) { return readLatency("latency-y", v, settingsOf(p).latencyY, p); } },
        { "smoothing", true, kMeasure | kDemo | kCapture, readSmoothing },
        { "auto-latency", false, kMeasure,
          [](const juce::String&, ParsedCommandLine& p) { return (p.measure.autoLatency = true), juce::String(); },
          nullptr, nullptr, nullptr, { "latency-x", "latency-y" },
          "--auto-latency sets the latencies itself; leave out --latency-x and --latency-y" },
        { "artist", true, kMeasure | kCapture,
          [](const juce::String& v, ParsedCommandLine& p) { return (p.measure.artist = v), juce::String(); } },
        { "output", true, kMeasure | kCapture, nullptr, ".tfunc",
          [](ParsedCommandLine& p) -> juce::File& { return p.measure.output; } },
        { "csv", true, kMeasure | kCapture, nullptr, ".csv", [](ParsedCommandLine& p) -> juce::File& { return p.measure.csv; } },
        { "png", true, kMeasure | kCapture, nullptr, ".png", [](ParsedCommandLine& p) -> juce::File& { return p.measure.png; } },
        { "report", true, kMeasure | kCapture, nullptr, ".json",
          [](ParsedCommandLine& p) -> juce::File& { return p.measure.report; }, nullptr, {}, nullptr,
          [](ParsedCommandLine& p) -> bool& { return p.measure.reportToStandardOutput; } },
        { "png", true, kInspect, nullptr, ".png", [](ParsedCommandLine& p) -> juce::File& { return p.inspect.png; } },
        { "test-signal", false, kMeasure,
          [](const juce::String&, ParsedCommandLine& p) { return (p.measure.testSignal = true), juce::String(); },
          nullptr, nullptr, nullptr, { "capture", "auto-latency" }, kTestSignalConflictText },
        { "filters", false, kMeasure,
          [](const juce::String&, ParsedCommandLine& p) { return (p.measure.filters = true), juce::String(); } },
        { "rate", true, kSignal, readRate },
        { "seconds-per-step", true, kSignal, readStepSeconds },
        { "list-devices", false, kCapture,
          [](const juce::String&, ParsedCommandLine& p) { return (p.capture.listDevices = true), juce::String(); } },
        { "device", true, kCapture,
          [](const juce::String& v, ParsedCommandLine& p) { return (p.capture.device = v.trim()), juce::String(); } },
        { "output-channel", true, kCapture,
          [](const juce::String& v, ParsedCommandLine& p) { return readChannel("output-channel", v, p.capture.outputChannel); } },
        { "input-channel", true, kCapture,
          [](const juce::String& v, ParsedCommandLine& p) { return readChannel("input-channel", v, p.capture.inputChannel); } },
        { "x-input-channel", true, kCapture,
          [](const juce::String& v, ParsedCommandLine& p) { return readChannel("x-input-channel", v, p.capture.xInputChannel); } },
        { "rate", true, kCapture, readCaptureRate },
        { "buffer-size", true, kCapture, readBufferSize },
        { "level", true, kCapture, readLevel },
        { "seconds-per-step", true, kCapture,
          [](const juce::String& v, ParsedCommandLine& p) {
              // readStepSeconds validates and writes signal.stepSeconds; capture then copies that
              // value, and the error is still returned unchanged.
              auto error = readStepSeconds(v, p);
              return (p.capture.stepSeconds = p.signal.stepSeconds), error;
          } },
        { "quiet", false, kMeasure | kInspect | kDemo | kSignal | kCapture,
          [](const juce::String&, ParsedCommandLine& p) { return (p.quiet = true), juce::String(); } },
        { "output", true, kSignal, nullptr, ".wav", [](ParsedCommandLine& p) -> juce::File& { return p.signal.output; },
          "signal needs --output=FILE.wav" },
    };
    return kOptions;
}

// Linear search returning the first row with this name whose mask includes the command, e.g. "png"
// for inspect finds the inspect row.
const OptionSpec* findOption(const juce::String& name, Command command)
{
    for (const auto& spec : optionTable())
        if (name == spec.name && (spec.commands & maskOf(command)) != 0)
            return &spec;
    return nullptr;
}

juce::String checkOutputFile(const char* option, const juce::File& file, const char* extension)
{
    // The extension is checked before anything on disk, so "--png=plot.jpg" fails here even when
    // its folder is missing.
    if (! file.hasFileExtension(extension))
        return juce::String("--") + option + " must name a " + extension + " file, got " + quoted(file.getFileName());
    if (file.isDirectory())
        return juce::String("--") + option + " names a folder: " + file.getFullPathName();
    // The parent folder must already exist; nothing here creates it.
    if (! file.getParentDirectory().isDirectory())
        return juce::String("--") + option + " folder does not exist: " + file.getParentDirectory().getFullPathName();
    return {};
}

// Checks the input files named on the command line and stores them; returns a usage error or an empty string.
using PositionalReader = juce::String (*)(const juce::StringArray& files, ParsedCommandLine& parsed,
                                          const juce::File& workingDirectory);

juce::String readMeasureFiles(const juce::StringArray& files, ParsedCommandLine& parsed, const juce::File& folder)
{
    auto& m = parsed.measure;
    // One file means X left and Y right in a stereo file; two mean X then Y, and only then is
    // yFile set.
    if (files.size() == 1 || files.size() == 2)
    {
        m.xFile = resolve(files[0], folder);
        if (files.size() == 2)
            m.yFile = resolve(files[1], folder);
        return {};
    }
    return files.isEmpty() ? juce::String("measure needs X.wav Y.wav, or one stereo file with X left and Y right")
                           : "measure takes one stereo file or two files (X then Y), got " + juce::String(files.size());
}

juce::String readInspectFile(const juce::StringArray& files, ParsedCommandLine& parsed, const juce::File& folder)
{
    if (files.size() != 1)
        return "inspect takes exactly one FILE.tfunc";
    parsed.inspect.input = resolve(files[0], folder);
    return {};
}

juce::String readNoFiles(const juce::StringArray& files, ParsedCommandLine&, const juce::File&)
{
    return files.isEmpty() ? juce::String()
                           : "demo takes no files (it writes demo.tfunc and demo.png into the current folder)";
}

juce::String readCaptureFiles(const juce::StringArray& files, ParsedCommandLine&, const juce::File&)
{
    return files.isEmpty() ? juce::String() : "capture takes no input files (it records them from the device)";
}

juce::String readSignalFiles(const juce::StringArray& files, ParsedCommandLine&, const juce::File&)
{
    return files.isEmpty() ? juce::String() : "signal takes no input files (name the file to write with --output)";
}

struct CommandSpec
{
    const char* name;
    Command command;
    PositionalReader readFiles;
    bool filesFirst; // the input files are checked before the options' values
};

const std::vector<CommandSpec>& commandTable()
{
    static const std::vector<CommandSpec> kCommands { { "measure", Command::Measure, readMeasureFiles, false },
                                                      { "inspect", Command::Inspect, readInspectFile, true },
                                                      { "demo", Command::Demo, readNoFiles, true },
                                                      { "signal", Command::Signal, readSignalFiles, true },
                                                      { "capture", Command::Capture, readCaptureFiles, true } };
    return kCommands;
}

// Applies the collected options and the input files in the table's order; returns the first usage error.
juce::String applyOptions(const CommandSpec& command, const std::map<juce::String, juce::String>& values,
                          const juce::StringArray& files, ParsedCommandLine& parsed, const juce::File& folder)
{
    // Commands with filesFirst report a bad file list before any option problem, e.g. "inspect a b
    // --png=x.jpg" reports the file count.
    if (command.filesFirst)
        if (auto error = command.readFiles(files, parsed, folder); error.isNotEmpty())
            return error;

    // Tracks whether readFiles has run, so it runs exactly once: up front, at the first
    // output-file row, or at the end.
    bool filesRead = command.filesFirst;
    for (const auto& spec : optionTable())
    {
        if ((spec.commands & maskOf(command.command)) == 0)
            continue;
        // Triggered by the first row with an output file whether or not that option was given, so
        // the file check's place in the order does not depend on the arguments.
        if (spec.file != nullptr && ! filesRead)
        {
            if (auto error = command.readFiles(files, parsed, folder); error.isNotEmpty())
                return error;
            filesRead = true;
        }
        const auto it = values.find(spec.name);
        if (it == values.end())
        {
            // Absent options are skipped unless the row marks them required.
            if (spec.missing != nullptr)
                return spec.missing;
            continue;
        }
        // Checked only when this option was given; since latency-x and latency-y come earlier in
        // the table, a bad latency value is reported before the conflict with --auto-latency.
        for (const auto* excluded : spec.excludes)
            if (values.count(excluded) != 0)
                return spec.conflict;
        if (spec.read != nullptr)
        {
            if (auto error = spec.read(it->second, parsed); error.isNotEmpty())
                return error;
            continue;
        }
        // Only rows with a standardOutput flag (the report) treat "-" specially; for the other
        // outputs "-" is a file name and fails the extension check.
        if (spec.standardOutput != nullptr && it->second == "-")
        {
            spec.standardOutput(parsed) = true;
            continue;
        }
        if (it->second.trim().isEmpty())
            return juce::String("--") + spec.name + " is empty: name the " + spec.extension + " file to write"
                   + (spec.standardOutput != nullptr ? " (or - for standard output)" : "");
        auto& file = spec.file(parsed);
        // The resolved path is stored before it is checked, so on an error parsed holds the
        // rejected path as well as the message.
        file = resolve(it->second, folder);
        if (auto error = checkOutputFile(spec.name, file, spec.extension); error.isNotEmpty())
            return error;
    }
    // Covers a command whose table rows include no output-file option, so its files are still
    // checked.
    if (! filesRead)
        return command.readFiles(files, parsed, folder);
    return {};
}

juce::String checkDistinctOutputs(const MeasureOptions& m)
{
    // Default juce::File() entries are options not given and never count as a clash; every pair of
    // the four outputs is compared.
    const juce::Array<juce::File> outputs { m.output, m.csv, m.png, m.report };
    for (int a = 0; a < outputs.size(); ++a)
        for (int b = a + 1; b < outputs.size(); ++b)
            if (outputs[a] != juce::File() && outputs[a] == outputs[b])
                return "two outputs name the same file: " + outputs[a].getFullPathName();
    return {};
}

// The channels a capture needs, unless it only lists the devices.
juce::String checkCaptureChannels(const CaptureOptions& c)
{
    if (c.listDevices)
        return {};
    // Channel 0 means the option was not given, since readChannel accepts only 1 and up.
    if (c.outputChannel == 0)
        return "capture needs --output-channel=N: the output that feeds the device";
    if (c.inputChannel == 0)
        return "capture needs --input-channel=N: the input the device returns to";
    // An x input channel left at 0 never equals the input channel, which is nonzero by now.
    if (c.xInputChannel == c.inputChannel)
        return "--x-input-channel and --input-channel name the same input";
    return {};
}
} // namespace

const char* const kTestSignalConflict = kTestSignalConflictText;

// Example: 3.14159 snaps to 3.14f, goes to 3.14 / kMaxLatency and back; the float result widened
// to double may differ slightly from 3.14.
double parameterLatency(double samples)
{
    // The range and step of the "latencyX" and "latencyY" parameters; a value typed or set in plain units goes
    // through the snap and the normalised round trip before the processor reads it.
    const juce::NormalisableRange<float> range(0.0f, static_cast<float>(kMaxLatency), 0.01f);
    const float snapped = range.snapToLegalValue(static_cast<float>(samples));
    return static_cast<double>(range.convertFrom0to1(range.convertTo0to1(snapped)));
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args, const juce::File& workingDirectory)
{
    ParsedCommandLine parsed;
    // An empty argument list is an error rather than the general help.
    if (args.empty())
    {
        parsed.error = "no command given (use measure, inspect, demo, signal or capture; --help explains them)";
        return parsed;
    }

    const juce::String first(args[0]);
    if (first == "--help" || first == "-h" || first == "help")
    {
        parsed.showHelp = true;
        // "help measure" is parsed again as "measure --help", which sets that command and
        // showHelp; "help" with an unknown name yields the unknown-command error.
        if (first == "help" && args.size() > 1)
            parsed = parseCommandLine({ args[1], "--help" }, workingDirectory);
        return parsed;
    }
    if (first == "--version")
    {
        parsed.showVersion = true;
        return parsed;
    }
    const CommandSpec* command = nullptr;
    // Command names match exactly and case-sensitively.
    for (const auto& candidate : commandTable())
        if (first == candidate.name)
            command = &candidate;
    if (command == nullptr)
    {
        parsed.error = "unknown command " + quoted(first) + " (use measure, inspect, demo, signal or capture)";
        return parsed;
    }
    parsed.command = command->command;

    std::map<juce::String, juce::String> values;
    juce::StringArray positional;
    bool optionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i)
    {
        const juce::String arg(args[i]);
        // Arguments without a leading dash, a lone "-" and everything after "--" are input files.
        if (optionsEnded || ! arg.startsWith("-") || arg == "-")
        {
            positional.add(arg);
            continue;
        }
        if (arg == "--")
        {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h")
        {
            parsed.showHelp = true;
            return parsed;
        }

        // "-o" and "-q" are the only short forms besides "-h"; other single-dash arguments have
        // their dashes trimmed here but are refused below, since only "--" names are looked up.
        juce::String name = arg == "-o" ? juce::String("output") : arg == "-q" ? juce::String("quiet") : arg.trimCharactersAtStart("-");
        juce::String value;
        // Split at the first "=", so a value may itself contain "=", e.g. --artist=A=B stores
        // "A=B".
        const bool hasValue = name.containsChar('=');
        if (hasValue)
        {
            value = name.fromFirstOccurrenceOf("=", false, false);
            name = name.upToFirstOccurrenceOf("=", false, false);
        }

        const auto* spec = arg == "-o" || arg == "-q" || arg.startsWith("--") ? findOption(name, parsed.command) : nullptr;
        if (spec == nullptr)
        {
            parsed.error = "unknown option " + quoted(arg.upToFirstOccurrenceOf("=", false, false)) + " for "
                           + command->name + " (see " + command->name + " --help)";
            return parsed;
        }
        // Without "=", the next argument is taken as the value even if it begins with a dash, e.g.
        // "--report -" gives "-".
        if (spec->takesValue && ! hasValue)
        {
            if (i + 1 >= args.size())
            {
                parsed.error = "--" + name + " needs a value";
                return parsed;
            }
            value = juce::String(args[++i]);
        }
        else if (! spec->takesValue && hasValue)
        {
            parsed.error = "--" + name + " takes no value";
            return parsed;
        }
        // A repeated option overwrites the earlier value, so the last one given wins.
        values[name] = value;
    }

    // The cross-option checks run only when applyOptions found no error, so the first problem is
    // the one kept; capture's outputs also live in measure options.
    if ((parsed.error = applyOptions(*command, values, positional, parsed, workingDirectory)).isEmpty()
        && (parsed.command == Command::Measure || parsed.command == Command::Capture))
        parsed.error = checkDistinctOutputs(parsed.measure);
    if (parsed.error.isEmpty() && parsed.command == Command::Capture)
        parsed.error = checkCaptureChannels(parsed.capture);
    return parsed;
}

juce::String helpText(Command command)
{
    // Whole seconds of kMaxTestSignalSeconds, shown in the measure help as the read limit.
    const juce::String readLimit(static_cast<int>(kMaxTestSignalSeconds));
    switch (command)
    {
        case Command::Measure:
            return "Usage: ondrel-durud measure [options] X_FILE Y_FILE [--output=CURVE.tfunc]\n"
                   "       ondrel-durud measure [options] XY_FILE [--output=CURVE.tfunc]\n"
                   "\n"
                   "Estimates a device's static transfer curve from a recording of the signal\n"
                   "that fed it (X, dry) and the signal it returned (Y, wet), as the plug-in\n"
                   "does on freeze, and saves it as a tfunc preset. Inputs: two WAV, AIFF or\n"
                   "FLAC files (their first channels), or one file with X on its first channel\n"
                   "and Y on its second; same sample rate and length. The newest samples are\n"
                   "used. A recording holding NaN, infinite or glitch samples (over 100 times\n"
                   "the 99.9th percentile of its magnitudes), or cut short, is refused.\n"
                   "\n"
                   "Options:\n"
                   "  -o, --output=FILE.tfunc   the preset to write (without it: a report only)\n"
                   "  --algorithm=Adaptive|ODR|Mean\n"
                   "                            estimation algorithm (default Adaptive; the\n"
                   "                            plug-in's default is Mean). Adaptive also gives\n"
                   "                            a 95 % confidence band (CSV, picture, report)\n"
                   "  --capture=16k|32k|64k|128k  samples used, the newest (default 64k)\n"
                   "  --latency-x=SAMPLES       delay applied to X, 0 to 512 (default 0)\n"
                   "  --latency-y=SAMPLES       delay applied to Y, 0 to 512 (default 0)\n"
                   "  --auto-latency            estimate the delay between X and Y and use it\n"
                   "                            as latency X (Y late) or Y (X late)\n"
                   "  --smoothing=N             curve smoothing, 1 to 100 (default 50)\n"
                   "  --artist=NAME             artist name stored in the preset\n"
                   "  --csv=FILE.csv            also write the 16384 points (Adaptive: with the\n"
                   "                            band's lower and upper edges)\n"
                   "  --png=FILE.png            also write a picture of the curve\n"
                   "  --report=FILE.json        also write the diagnostics as JSON; - writes\n"
                   "                            them to standard output, the lines to standard\n"
                   "                            error\n"
                   "  --test-signal             X holds the test signal of ondrel-durud signal:\n"
                   "                            latency from its marker (--latency-x and\n"
                   "                            --latency-y override it), every step analysed;\n"
                   "                            the preset is the 0 dBFS 997 Hz step's curve.\n"
                   "                            Recognised without the option too. Reads the\n"
                   "                            files from their start, at most " + readLimit + " s\n"
                   "  --filters                 with the test signal: find the filters before\n"
                   "                            and after the device's curve and save the curve\n"
                   "                            between them as the preset\n"
                   "  -q, --quiet               print only errors\n"
                   "  -h, --help                this text\n"
                   "\n"
                   "After the files, one line per capture diagnostic (latency, coverage,\n"
                   "memory, residual, harmonics), then a verdict for each weakness found.\n"
                   "Existing output files are replaced; nothing is written when anything fails.\n"
                   "Exit status: 0 done, 1 bad input data or failed estimation or write,\n"
                   "2 bad command line.\n";
        case Command::Inspect:
            return "Usage: ondrel-durud inspect [--png=PICTURE.png] FILE.tfunc\n"
                   "\n"
                   "Prints a tfunc preset's format version, artist, table size, minimum,\n"
                   "maximum, how far the output reaches on each side, whether the curve is\n"
                   "monotonic, and its harmonics H2 to H9 and THD when driven by a full-scale\n"
                   "sine.\n"
                   "\n"
                   "Options:\n"
                   "  --png=FILE.png  also write a picture of the curve\n"
                   "  -q, --quiet     print only errors\n"
                   "  -h, --help      this text\n";
        case Command::Demo:
            return "Usage: ondrel-durud demo [options]\n"
                   "\n"
                   "Sends a full-scale sine through a built-in soft clipper (y = tanh(2x)),\n"
                   "measures its curve with the plug-in's estimation, writes demo.tfunc and\n"
                   "demo.png into the current folder and prints how far the measured curve is\n"
                   "from the clipper's true curve.\n"
                   "\n"
                   "Options:\n"
                   "  --algorithm=Adaptive|ODR|Mean  estimation algorithm (default Adaptive)\n"
                   "  --capture=16k|32k|64k|128k     samples used (default 64k)\n"
                   "  --latency-x=SAMPLES            delay applied to X (default 0)\n"
                   "  --latency-y=SAMPLES            delay applied to Y (default 0)\n"
                   "  --smoothing=N                  curve smoothing, 1 to 100 (default 50)\n"
                   "  -q, --quiet                    print only errors\n"
                   "  -h, --help                     this text\n";
        case Command::Signal:
            return "Usage: ondrel-durud signal --output=TEST.wav [options]\n"
                   "\n"
                   "Writes the test signal (layout version " + juce::String(Service::TestSignal::kVersion) + ") as a 32-bit float mono WAV\n"
                   "file: silence, a 20 Hz to 20 kHz sweep at -6 dBFS that marks the start and\n"
                   "fixes the latency, then steps of 997 Hz at -24, -18, -12, -6, -3 and\n"
                   "0 dBFS, 101 Hz and 4999 Hz at 0 dBFS, and 997 Hz at 0 dBFS again. Play it\n"
                   "through the device, record what goes in (X) and comes out (Y), and measure\n"
                   "the two recordings.\n"
                   "\n"
                   "Options:\n"
                   "  -o, --output=FILE.wav   the file to write (required)\n"
                   "  --rate=44100|48000|88200|96000\n"
                   "                          sample rate (default 48000)\n"
                   "  --seconds-per-step=S    duration of each step, 2 to 10 s in tenths\n"
                   "                          (default 2)\n"
                   "  -q, --quiet             print only errors\n"
                   "  -h, --help              this text\n";
        case Command::Capture:
            return "Usage: ondrel-durud capture --output-channel=N --input-channel=N [options]\n"
                   "       ondrel-durud capture --list-devices\n"
                   "\n"
                   "Measures a device through an audio interface (ALSA or JACK): plays the test\n"
                   "signal on one output into the device, records the device's return on one\n"
                   "input (Y), and measures it as measure --test-signal does, with X the signal\n"
                   "played (or a loop-back of the output on a second input). The latency is the\n"
                   "round trip through the interface and the device. Nothing plays before the\n"
                   "device is open; Ctrl+C stops the signal and writes nothing.\n"
                   "\n"
                   "Options:\n"
                   "  --output-channel=N        the output that feeds the device (required)\n"
                   "  --input-channel=N         the input the device returns to, Y (required)\n"
                   "  --x-input-channel=N       a loop-back of the output, recorded as X\n"
                   "  --device=NAME             the device as --list-devices names it, TYPE: NAME\n"
                   "                            or NAME (default: the first device)\n"
                   "  --rate=44100|48000|88200|96000\n"
                   "                            sample rate (default: the device's)\n"
                   "  --buffer-size=SAMPLES     samples per buffer (default: the device's)\n"
                   "  --level=DB                the highest peak played, -40 to 0 dBFS\n"
                   "                            (default 0)\n"
                   "  --seconds-per-step=S      duration of each step, 2 to 10 s (default 2)\n"
                   "  --list-devices            list the devices and their channels\n"
                   "  -o, --output=FILE.tfunc   the preset to write (without it: a report only)\n"
                   "  --algorithm=Adaptive|ODR|Mean\n"
                   "                            estimation algorithm (default Adaptive)\n"
                   "  --smoothing=N             curve smoothing, 1 to 100 (default 50)\n"
                   "  --artist=NAME             artist name stored in the preset\n"
                   "  --csv=FILE.csv            also write the 16384 points\n"
                   "  --png=FILE.png            also write a picture of the steps' curves\n"
                   "  --report=FILE.json        also write the diagnostics as JSON (- for\n"
                   "                            standard output)\n"
                   "  -q, --quiet               print only errors\n"
                   "  -h, --help                this text\n"
                   "\n"
                   "Errors: a missing or busy device, a channel the device does not have, a\n"
                   "return that stays silent or clips. Exit status: 0 done, 1 failed, 2 bad\n"
                   "command line, 130 stopped by Ctrl+C.\n";
        // Command::None falls through to the general usage text below.
        case Command::None: break;
    }
    return "Usage: ondrel-durud COMMAND [options]\n"
           "\n"
           "Measures the static transfer curve of a distortion device offline, with the\n"
           "estimation, alignment and preset writer of the Ondrel Durud plug-in.\n"
           "\n"
           "Commands:\n"
           "  measure   estimate a curve from recorded X (dry) and Y (wet) audio files\n"
           "  inspect   describe a tfunc preset file\n"
           "  demo      measure a built-in soft clipper, write demo.tfunc and demo.png\n"
           "  signal    write the test signal that measure analyses\n"
           "  capture   play the test signal through an audio interface and measure\n"
           "\n"
           "ondrel-durud COMMAND --help describes a command; --version prints the\n"
           "version.\n";
}
} // namespace ondrel_cli
