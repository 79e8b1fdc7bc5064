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

constexpr double kMaxLatency = Service::LatencyEstimation::kMaxLag; // the range of the plug-in's latency parameters
constexpr int kMinSmoothing = 1;
constexpr int kMaxSmoothing = 100;

// The commands an option belongs to, as bits.
enum CommandMask : unsigned
{
    kMeasure = 1u << 0,
    kInspect = 1u << 1,
    kDemo = 1u << 2,
    kSignal = 1u << 3
};

unsigned maskOf(Command command)
{
    switch (command)
    {
        case Command::Measure: return kMeasure;
        case Command::Inspect: return kInspect;
        case Command::Demo: return kDemo;
        case Command::Signal: return kSignal;
        case Command::None: break;
    }
    return 0;
}

// The whole text must be a finite decimal number.
std::optional<double> parseNumber(const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::string s = trimmed.toStdString();
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || ! std::isfinite(value))
        return std::nullopt;
    return value;
}

juce::String quoted(const juce::String& text) { return "\"" + text + "\""; }

juce::File resolve(const juce::String& path, const juce::File& workingDirectory)
{
    return workingDirectory.getChildFile(path.startsWith("~") ? juce::File(path).getFullPathName() : path);
}

EstimationSettings& settingsOf(ParsedCommandLine& parsed)
{
    return parsed.command == Command::Demo ? parsed.demo.settings : parsed.measure.settings;
}

// Readers of option values: each applies its value to the parsed command line or returns a usage error.
using Reader = juce::String (*)(const juce::String& value, ParsedCommandLine& parsed);

juce::String readAlgorithm(const juce::String& value, ParsedCommandLine& parsed)
{
    juce::StringArray names;
    for (const auto& algorithm : TransferFunctionCaptureService::kAlgorithms)
    {
        names.add(algorithm.name);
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
    for (const int length : kCaptureLengths)
        if (value.trim().equalsIgnoreCase(juce::String(length / 1024) + "k") || value.trim() == juce::String(length))
        {
            settingsOf(parsed).captureLength = length;
            return {};
        }
    return "unknown --capture " + quoted(value) + " (use 16k, 32k, 64k or 128k)";
}

juce::String readLatency(const char* name, const juce::String& value, double& target)
{
    const auto number = parseNumber(value);
    if (! number || *number < 0.0 || *number > kMaxLatency)
        return juce::String("--") + name + " must be a number of samples from 0 to " + juce::String(kMaxLatency, 0)
               + ", got " + quoted(value);
    target = parameterLatency(*number);
    return {};
}

juce::String readSmoothing(const juce::String& value, ParsedCommandLine& parsed)
{
    const auto number = parseNumber(value);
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
    parsed.signal.stepSeconds = std::round(*number * 10.0) / 10.0;
    return {};
}

// The files an option writes, per command.
using FileTarget = juce::File& (*)(ParsedCommandLine& parsed);

struct OptionSpec
{
    const char* name;
    bool takesValue;
    unsigned commands;
    // Exactly one of these says what the option does: a value reader, or an output file of this extension.
    Reader read = nullptr;
    const char* extension = nullptr;
    FileTarget file = nullptr;
    const char* missing = nullptr; // the error when a required option is absent or empty
    std::vector<const char*> excludes = {}; // options that must not be given with this one, and the error then
    const char* conflict = nullptr;
};

// Every option in the order its value is checked, so that the first of several problems is the one reported.
// Settings are applied before the input files are checked, output files after them.
const std::vector<OptionSpec>& optionTable()
{
    static const std::vector<OptionSpec> kOptions {
        { "algorithm", true, kMeasure | kDemo, readAlgorithm },
        { "capture", true, kMeasure | kDemo, readCapture },
        { "latency-x", true, kMeasure | kDemo,
          [](const juce::String& v, ParsedCommandLine& p) { return readLatency("latency-x", v, settingsOf(p).latencyX); } },
        { "latency-y", true, kMeasure | kDemo,
          [](const juce::String& v, ParsedCommandLine& p) { return readLatency("latency-y", v, settingsOf(p).latencyY); } },
        { "smoothing", true, kMeasure | kDemo, readSmoothing },
        { "auto-latency", false, kMeasure,
          [](const juce::String&, ParsedCommandLine& p) { return (p.measure.autoLatency = true), juce::String(); },
          nullptr, nullptr, nullptr, { "latency-x", "latency-y" },
          "--auto-latency sets the latencies itself; leave out --latency-x and --latency-y" },
        { "artist", true, kMeasure,
          [](const juce::String& v, ParsedCommandLine& p) { return (p.measure.artist = v), juce::String(); } },
        { "output", true, kMeasure, nullptr, ".tfunc",
          [](ParsedCommandLine& p) -> juce::File& { return p.measure.output; }, "measure needs --output=FILE.tfunc" },
        { "csv", true, kMeasure, nullptr, ".csv", [](ParsedCommandLine& p) -> juce::File& { return p.measure.csv; } },
        { "png", true, kMeasure, nullptr, ".png", [](ParsedCommandLine& p) -> juce::File& { return p.measure.png; } },
        { "report", true, kMeasure, nullptr, ".json",
          [](ParsedCommandLine& p) -> juce::File& { return p.measure.report; } },
        { "png", true, kInspect, nullptr, ".png", [](ParsedCommandLine& p) -> juce::File& { return p.inspect.png; } },
        { "test-signal", false, kMeasure,
          [](const juce::String&, ParsedCommandLine& p) { return (p.measure.testSignal = true), juce::String(); },
          nullptr, nullptr, nullptr, { "capture", "latency-x", "latency-y", "auto-latency" },
          "--test-signal finds the latency from the marker and analyses 64k of each step; leave out --capture, "
          "--latency-x, --latency-y and --auto-latency" },
        { "rate", true, kSignal, readRate },
        { "seconds-per-step", true, kSignal, readStepSeconds },
        { "output", true, kSignal, nullptr, ".wav", [](ParsedCommandLine& p) -> juce::File& { return p.signal.output; },
          "signal needs --output=FILE.wav" },
    };
    return kOptions;
}

const OptionSpec* findOption(const juce::String& name, Command command)
{
    for (const auto& spec : optionTable())
        if (name == spec.name && (spec.commands & maskOf(command)) != 0)
            return &spec;
    return nullptr;
}

juce::String checkOutputFile(const char* option, const juce::File& file, const char* extension)
{
    if (! file.hasFileExtension(extension))
        return juce::String("--") + option + " must name a " + extension + " file, got " + quoted(file.getFileName());
    if (file.isDirectory())
        return juce::String("--") + option + " names a folder: " + file.getFullPathName();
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
                                                      { "signal", Command::Signal, readSignalFiles, true } };
    return kCommands;
}

// Applies the collected options and the input files in the table's order; returns the first usage error.
juce::String applyOptions(const CommandSpec& command, const std::map<juce::String, juce::String>& values,
                          const juce::StringArray& files, ParsedCommandLine& parsed, const juce::File& folder)
{
    if (command.filesFirst)
        if (auto error = command.readFiles(files, parsed, folder); error.isNotEmpty())
            return error;

    bool filesRead = command.filesFirst;
    for (const auto& spec : optionTable())
    {
        if ((spec.commands & maskOf(command.command)) == 0)
            continue;
        if (spec.file != nullptr && ! filesRead)
        {
            if (auto error = command.readFiles(files, parsed, folder); error.isNotEmpty())
                return error;
            filesRead = true;
        }
        const auto it = values.find(spec.name);
        if (it == values.end() || (spec.missing != nullptr && it->second.isEmpty()))
        {
            if (spec.missing != nullptr)
                return spec.missing;
            continue;
        }
        for (const auto* excluded : spec.excludes)
            if (values.count(excluded) != 0)
                return spec.conflict;
        if (spec.read != nullptr)
        {
            if (auto error = spec.read(it->second, parsed); error.isNotEmpty())
                return error;
            continue;
        }
        auto& file = spec.file(parsed);
        file = resolve(it->second, folder);
        if (auto error = checkOutputFile(spec.name, file, spec.extension); error.isNotEmpty())
            return error;
    }
    if (! filesRead)
        return command.readFiles(files, parsed, folder);
    return {};
}

juce::String checkDistinctOutputs(const MeasureOptions& m)
{
    const juce::Array<juce::File> outputs { m.output, m.csv, m.png, m.report };
    for (int a = 0; a < outputs.size(); ++a)
        for (int b = a + 1; b < outputs.size(); ++b)
            if (outputs[a] != juce::File() && outputs[a] == outputs[b])
                return "two outputs name the same file: " + outputs[a].getFullPathName();
    return {};
}
} // namespace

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
    if (args.empty())
    {
        parsed.error = "no command given (use measure, inspect, demo or signal; --help explains them)";
        return parsed;
    }

    const juce::String first(args[0]);
    if (first == "--help" || first == "-h" || first == "help")
    {
        parsed.showHelp = true;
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
    for (const auto& candidate : commandTable())
        if (first == candidate.name)
            command = &candidate;
    if (command == nullptr)
    {
        parsed.error = "unknown command " + quoted(first) + " (use measure, inspect, demo or signal)";
        return parsed;
    }
    parsed.command = command->command;

    std::map<juce::String, juce::String> values;
    juce::StringArray positional;
    bool optionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i)
    {
        const juce::String arg(args[i]);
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

        juce::String name = arg == "-o" ? juce::String("output") : arg.trimCharactersAtStart("-");
        juce::String value;
        const bool hasValue = name.containsChar('=');
        if (hasValue)
        {
            value = name.fromFirstOccurrenceOf("=", false, false);
            name = name.upToFirstOccurrenceOf("=", false, false);
        }

        const auto* spec = arg == "-o" || arg.startsWith("--") ? findOption(name, parsed.command) : nullptr;
        if (spec == nullptr)
        {
            parsed.error = "unknown option " + quoted(arg.upToFirstOccurrenceOf("=", false, false)) + " for "
                           + command->name + " (see " + command->name + " --help)";
            return parsed;
        }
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
        values[name] = value;
    }

    if ((parsed.error = applyOptions(*command, values, positional, parsed, workingDirectory)).isEmpty()
        && parsed.command == Command::Measure)
        parsed.error = checkDistinctOutputs(parsed.measure);
    return parsed;
}

juce::String helpText(Command command)
{
    switch (command)
    {
        case Command::Measure:
            return "Usage: ondrel-durud measure [options] X_FILE Y_FILE --output=CURVE.tfunc\n"
                   "       ondrel-durud measure [options] XY_FILE --output=CURVE.tfunc\n"
                   "\n"
                   "Estimates a device's static transfer curve from a recording of the signal that fed it (X, dry)\n"
                   "and the signal it returned (Y, wet), exactly as the plug-in does on freeze, and saves it as a\n"
                   "tfunc preset. Inputs: two WAV, AIFF or FLAC files (their first channels), or one stereo file\n"
                   "with X on the left and Y on the right; same sample rate and length. The newest samples are used.\n"
                   "\n"
                   "Options:\n"
                   "  -o, --output=FILE.tfunc  the preset file to write (required)\n"
                   "  --algorithm=ODR|Mean|Adaptive  estimation algorithm (default Mean); Adaptive also gives\n"
                   "                           a 95 % confidence band (CSV columns, shaded in the picture, report)\n"
                   "  --capture=16k|32k|64k|128k  samples used, the newest of the recording (default 64k)\n"
                   "  --latency-x=SAMPLES      delay applied to X, 0 to 512, fractional allowed (default 0)\n"
                   "  --latency-y=SAMPLES      delay applied to Y, 0 to 512, fractional allowed (default 0)\n"
                   "  --auto-latency           estimate the delay between X and Y and use it as latency X (Y is\n"
                   "                           late) or latency Y (X is late); prints the estimate\n"
                   "  --smoothing=N            curve smoothing, 1 to 100 (default 50)\n"
                   "  --artist=NAME            artist name stored in the preset\n"
                   "  --csv=FILE.csv           also write the 16384 points as input,output lines (Adaptive:\n"
                   "                           input,output,lower,upper, the band's edges)\n"
                   "  --png=FILE.png           also write a picture of the curve\n"
                   "  --report=FILE.json       also write the capture diagnostics as JSON\n"
                   "  --test-signal            X holds the test signal of ondrel-durud signal: find its marker,\n"
                   "                           measure the latency from it, and analyse every step (level,\n"
                   "                           frequency and drift); the preset is the 0 dBFS 997 Hz step's curve.\n"
                   "                           Recognised without the option too. Reads the recordings from their\n"
                   "                           start (at most " + juce::String(static_cast<int>(kMaxTestSignalSeconds)) + " s).\n"
                   "  -h, --help               this text\n"
                   "\n"
                   "After the files, one line per capture diagnostic: latency, coverage, memory, residual and\n"
                   "harmonics, then a verdict for each weakness found in the capture.\n"
                   "Existing output files are replaced; nothing is written when anything fails.\n"
                   "Exit status: 0 done, 1 bad input data or failed estimation or write, 2 bad command line.\n";
        case Command::Inspect:
            return "Usage: ondrel-durud inspect [--png=PICTURE.png] FILE.tfunc\n"
                   "\n"
                   "Prints a tfunc preset's format version, artist, table size, minimum, maximum, how far the\n"
                   "output reaches on each side, whether the curve is monotonic, and its harmonics H2 to H9 and\n"
                   "THD when driven by a full-scale sine.\n"
                   "\n"
                   "Options:\n"
                   "  --png=FILE.png  also write a picture of the curve\n"
                   "  -h, --help      this text\n";
        case Command::Demo:
            return "Usage: ondrel-durud demo [--algorithm=ODR|Mean|Adaptive] [--capture=16k|32k|64k|128k] [--smoothing=N]\n"
                   "\n"
                   "Sends a full-scale sine through a built-in soft clipper (y = tanh(2x)), measures its curve\n"
                   "with the plug-in's estimation, writes demo.tfunc and demo.png into the current folder and\n"
                   "prints how far the measured curve is from the clipper's true curve.\n"
                   "\n"
                   "Options: as for measure (defaults Mean, 64k, 50); -h, --help: this text.\n";
        case Command::Signal:
            return "Usage: ondrel-durud signal --output=TEST.wav [--rate=44100|48000|88200|96000] [--seconds-per-step=S]\n"
                   "\n"
                   "Writes the test signal (layout version " + juce::String(Service::TestSignal::kVersion) + ") as a 32-bit float mono WAV file:\n"
                   "silence, a 20 Hz to 20 kHz sweep at -6 dBFS that marks the start and fixes the latency, then\n"
                   "steps of 997 Hz at -24, -18, -12, -6, -3 and 0 dBFS, 101 Hz and 4999 Hz at 0 dBFS, and 997 Hz\n"
                   "at 0 dBFS again. Play it through the device, record what goes in (X) and comes out (Y), and\n"
                   "run ondrel-durud measure X.wav Y.wav --test-signal.\n"
                   "\n"
                   "Options:\n"
                   "  -o, --output=FILE.wav   the file to write (required)\n"
                   "  --rate=HZ               sample rate: 44100, 48000 (default), 88200 or 96000\n"
                   "  --seconds-per-step=S    duration of each step, 2 to 10 s in tenths (default 2)\n"
                   "  -h, --help              this text\n";
        case Command::None: break;
    }
    return "Usage: ondrel-durud COMMAND [options]\n"
           "\n"
           "Measures the static transfer curve of a distortion device offline, with the estimation,\n"
           "alignment and preset writer of the Ondrel Durud plug-in.\n"
           "\n"
           "Commands:\n"
           "  measure   estimate a curve from recorded X (dry) and Y (wet) audio files, write a tfunc preset\n"
           "  inspect   describe a tfunc preset file\n"
           "  demo      measure a built-in soft clipper and write demo.tfunc and demo.png\n"
           "  signal    write the test signal that measure --test-signal analyses\n"
           "\n"
           "ondrel-durud COMMAND --help describes a command; --version prints the version.\n";
}
} // namespace ondrel_cli
