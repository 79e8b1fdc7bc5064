#include "Options.h"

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

constexpr double kMaxLatency = 512.0; // the range of the plug-in's latency parameters
constexpr int kMinSmoothing = 1;
constexpr int kMaxSmoothing = 100;

struct OptionSpec
{
    const char* name;
    bool takesValue;
};

const std::vector<OptionSpec>& optionsOf(Command command)
{
    static const std::vector<OptionSpec> kMeasure { { "algorithm", true }, { "capture", true },   { "latency-x", true },
                                                    { "latency-y", true }, { "smoothing", true }, { "artist", true },
                                                    { "output", true },    { "csv", true },       { "png", true },
                                                    { "auto-latency", false } };
    static const std::vector<OptionSpec> kInspect { { "png", true } };
    static const std::vector<OptionSpec> kDemo { { "algorithm", true }, { "capture", true }, { "smoothing", true } };
    static const std::vector<OptionSpec> kNone {};
    switch (command)
    {
        case Command::Measure: return kMeasure;
        case Command::Inspect: return kInspect;
        case Command::Demo: return kDemo;
        case Command::None: break;
    }
    return kNone;
}

const char* commandName(Command command)
{
    switch (command)
    {
        case Command::Measure: return "measure";
        case Command::Inspect: return "inspect";
        case Command::Demo: return "demo";
        case Command::None: break;
    }
    return "ondrel-durud";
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

struct Collected
{
    std::map<juce::String, juce::String> values;
    bool flag(const char* name) const { return values.count(name) != 0; }
    const juce::String* find(const char* name) const
    {
        const auto it = values.find(name);
        return it == values.end() ? nullptr : &it->second;
    }
};

// Applies the estimation options shared by measure and demo; returns an error text or an empty string.
juce::String readEstimationSettings(const Collected& options, EstimationSettings& settings)
{
    if (const auto* algorithm = options.find("algorithm"))
    {
        if (algorithm->equalsIgnoreCase("ODR"))
        {
            settings.strategyCode = TransferFunctionCaptureService::kStrategyODR;
            settings.algorithmName = "ODR";
        }
        else if (algorithm->equalsIgnoreCase("Mean"))
        {
            settings.strategyCode = TransferFunctionCaptureService::kStrategyMean;
            settings.algorithmName = "Mean";
        }
        else
            return "unknown --algorithm " + quoted(*algorithm) + " (use ODR or Mean)";
    }

    if (const auto* capture = options.find("capture"))
    {
        bool found = false;
        for (const int length : kCaptureLengths)
        {
            const auto shortName = juce::String(length / 1024) + "k";
            if (capture->trim().equalsIgnoreCase(shortName) || capture->trim() == juce::String(length))
            {
                settings.captureLength = length;
                found = true;
            }
        }
        if (! found)
            return "unknown --capture " + quoted(*capture) + " (use 16k, 32k, 64k or 128k)";
    }

    for (const auto& [name, target] : { std::pair<const char*, double*> { "latency-x", &settings.latencyX },
                                        std::pair<const char*, double*> { "latency-y", &settings.latencyY } })
    {
        if (const auto* text = options.find(name))
        {
            const auto value = parseNumber(*text);
            if (! value || *value < 0.0 || *value > kMaxLatency)
                return juce::String("--") + name + " must be a number of samples from 0 to 512, got " + quoted(*text);
            *target = parameterLatency(*value);
        }
    }

    if (const auto* text = options.find("smoothing"))
    {
        const auto value = parseNumber(*text);
        if (! value || *value != std::floor(*value) || *value < kMinSmoothing || *value > kMaxSmoothing)
            return "--smoothing must be a whole number from 1 to 100, got " + quoted(*text);
        settings.smoothing = static_cast<int>(*value);
    }
    return {};
}

juce::File resolve(const juce::String& path, const juce::File& workingDirectory)
{
    return workingDirectory.getChildFile(path.startsWith("~") ? juce::File(path).getFullPathName() : path);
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
        parsed.error = "no command given (use measure, inspect or demo; --help explains them)";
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
    if (first == "measure")
        parsed.command = Command::Measure;
    else if (first == "inspect")
        parsed.command = Command::Inspect;
    else if (first == "demo")
        parsed.command = Command::Demo;
    else
    {
        parsed.error = "unknown command " + quoted(first) + " (use measure, inspect or demo)";
        return parsed;
    }

    const auto& specs = optionsOf(parsed.command);
    const juce::String commandText = commandName(parsed.command);
    Collected options;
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
        bool hasValue = false;
        if (name.containsChar('='))
        {
            value = name.fromFirstOccurrenceOf("=", false, false);
            name = name.upToFirstOccurrenceOf("=", false, false);
            hasValue = true;
        }

        const OptionSpec* spec = nullptr;
        for (const auto& candidate : specs)
            if (name == candidate.name && arg.startsWith(arg == "-o" ? "-" : "--"))
                spec = &candidate;
        if (spec == nullptr)
        {
            parsed.error = "unknown option " + quoted(arg.upToFirstOccurrenceOf("=", false, false)) + " for "
                           + commandText + " (see " + commandText + " --help)";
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
        options.values[name] = value;
    }

    switch (parsed.command)
    {
        case Command::Measure:
        {
            auto& m = parsed.measure;
            if ((parsed.error = readEstimationSettings(options, m.settings)).isNotEmpty())
                return parsed;
            m.autoLatency = options.flag("auto-latency");
            if (m.autoLatency && options.flag("latency-x"))
            {
                parsed.error = "--auto-latency sets latency X itself; leave out --latency-x";
                return parsed;
            }
            if (const auto* artist = options.find("artist"))
                m.artist = *artist;

            if (positional.size() == 1)
                m.xFile = resolve(positional[0], workingDirectory);
            else if (positional.size() == 2)
            {
                m.xFile = resolve(positional[0], workingDirectory);
                m.yFile = resolve(positional[1], workingDirectory);
            }
            else
            {
                parsed.error = positional.isEmpty()
                                   ? juce::String("measure needs X.wav Y.wav, or one stereo file with X left and Y right")
                                   : juce::String("measure takes one stereo file or two files (X then Y), got ")
                                         + juce::String(positional.size());
                return parsed;
            }

            const auto* output = options.find("output");
            if (output == nullptr || output->isEmpty())
            {
                parsed.error = "measure needs --output=FILE.tfunc";
                return parsed;
            }
            m.output = resolve(*output, workingDirectory);
            if ((parsed.error = checkOutputFile("output", m.output, ".tfunc")).isNotEmpty())
                return parsed;
            if (const auto* csv = options.find("csv"))
            {
                m.csv = resolve(*csv, workingDirectory);
                if ((parsed.error = checkOutputFile("csv", m.csv, ".csv")).isNotEmpty())
                    return parsed;
            }
            if (const auto* png = options.find("png"))
            {
                m.png = resolve(*png, workingDirectory);
                if ((parsed.error = checkOutputFile("png", m.png, ".png")).isNotEmpty())
                    return parsed;
            }
            const juce::Array<juce::File> outputs { m.output, m.csv, m.png };
            for (int a = 0; a < outputs.size(); ++a)
                for (int b = a + 1; b < outputs.size(); ++b)
                    if (outputs[a] != juce::File() && outputs[a] == outputs[b])
                    {
                        parsed.error = "two outputs name the same file: " + outputs[a].getFullPathName();
                        return parsed;
                    }
            break;
        }
        case Command::Inspect:
        {
            if (positional.size() != 1)
            {
                parsed.error = "inspect takes exactly one FILE.tfunc";
                return parsed;
            }
            parsed.inspect.input = resolve(positional[0], workingDirectory);
            if (const auto* png = options.find("png"))
            {
                parsed.inspect.png = resolve(*png, workingDirectory);
                if ((parsed.error = checkOutputFile("png", parsed.inspect.png, ".png")).isNotEmpty())
                    return parsed;
            }
            break;
        }
        case Command::Demo:
        {
            if (! positional.isEmpty())
            {
                parsed.error = "demo takes no files (it writes demo.tfunc and demo.png into the current folder)";
                return parsed;
            }
            parsed.error = readEstimationSettings(options, parsed.demo.settings);
            break;
        }
        case Command::None: break;
    }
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
                   "  --algorithm=ODR|Mean     estimation algorithm (default Mean)\n"
                   "  --capture=16k|32k|64k|128k  samples used, the newest of the recording (default 64k)\n"
                   "  --latency-x=SAMPLES      delay applied to X, 0 to 512, fractional allowed (default 0)\n"
                   "  --latency-y=SAMPLES      delay applied to Y, 0 to 512, fractional allowed (default 0)\n"
                   "  --auto-latency           estimate the delay of Y against X by cross-correlation and use it\n"
                   "                           as latency X (prints the estimate)\n"
                   "  --smoothing=N            curve smoothing, 1 to 100 (default 50)\n"
                   "  --artist=NAME            artist name stored in the preset\n"
                   "  --csv=FILE.csv           also write the 16384 points as input,output lines\n"
                   "  --png=FILE.png           also write a picture of the curve\n"
                   "  -h, --help               this text\n"
                   "\n"
                   "Existing output files are replaced; nothing is written when anything fails.\n"
                   "Exit status: 0 done, 1 bad input data or failed estimation or write, 2 bad command line.\n";
        case Command::Inspect:
            return "Usage: ondrel-durud inspect [--png=PICTURE.png] FILE.tfunc\n"
                   "\n"
                   "Prints a tfunc preset's format version, artist, table size, minimum, maximum and whether\n"
                   "the curve is monotonic.\n"
                   "\n"
                   "Options:\n"
                   "  --png=FILE.png  also write a picture of the curve\n"
                   "  -h, --help      this text\n";
        case Command::Demo:
            return "Usage: ondrel-durud demo [--algorithm=ODR|Mean] [--capture=16k|32k|64k|128k] [--smoothing=N]\n"
                   "\n"
                   "Sends a full-scale sine through a built-in soft clipper (y = tanh(2x)), measures its curve\n"
                   "with the plug-in's estimation, writes demo.tfunc and demo.png into the current folder and\n"
                   "prints how far the measured curve is from the clipper's true curve.\n"
                   "\n"
                   "Options: as for measure (defaults Mean, 64k, 50); -h, --help: this text.\n";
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
           "\n"
           "ondrel-durud COMMAND --help describes a command; --version prints the version.\n";
}
} // namespace ondrel_cli
