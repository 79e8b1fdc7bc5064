// Helpers for the ondrel-durud tests: recordings written as audio files, test signals, and the commands run
// in-process with their output captured.
#pragma once

#include "support/TestEnvironment.h"

#include "Commands.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

namespace tool_test
{
enum class Format
{
    WavFloat32,
    Flac24,
    Aiff16
};

// Writes the channels (equal lengths) to file; samples must already be exact in the format.
inline bool writeAudio(const juce::File& file, const std::vector<std::vector<float>>& channels, double sampleRate,
                       Format format = Format::WavFloat32)
{
    std::unique_ptr<juce::AudioFormat> audioFormat;
    int bits = 32;
    switch (format)
    {
        case Format::WavFloat32: audioFormat = std::make_unique<juce::WavAudioFormat>(); bits = 32; break;
        case Format::Flac24: audioFormat = std::make_unique<juce::FlacAudioFormat>(); bits = 24; break;
        case Format::Aiff16: audioFormat = std::make_unique<juce::AiffAudioFormat>(); bits = 16; break;
    }
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (! stream->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer(audioFormat->createWriterFor(
        stream.get(), sampleRate, static_cast<unsigned int>(channels.size()), bits, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    const int samples = channels.empty() ? 0 : static_cast<int>(channels[0].size());
    juce::AudioBuffer<float> buffer(static_cast<int>(channels.size()), juce::jmax(1, samples));
    for (size_t c = 0; c < channels.size(); ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(static_cast<int>(c), i, channels[c][static_cast<size_t>(i)]);
    return samples == 0 || writer->writeFromAudioSampleBuffer(buffer, 0, samples);
}

// Every channel of a file as JUCE's reader decodes it.
inline std::vector<std::vector<float>> readAudio(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
    std::vector<std::vector<float>> channels;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        channels.emplace_back(buffer.getReadPointer(c), buffer.getReadPointer(c) + buffer.getNumSamples());
    return channels;
}

// Rounds to the grid of a 24-bit integer file, so that writing and reading give the same floats back.
inline float quantise24(double v) { return static_cast<float>(std::round(v * 8388608.0) / 8388608.0); }

// A band-limited multi-tone, peak about 0.9: broadband enough for an unambiguous delay, smooth enough for
// fractional delays to be exact when evaluated at shifted times.
inline double multiTone(double t)
{
    static constexpr double kFrequencies[] = { 0.0131, 0.0237, 0.0419, 0.0583, 0.0777, 0.0951, 0.1123 };
    static constexpr double kPhases[] = { 0.3, 1.9, 4.1, 2.7, 5.5, 0.8, 3.3 };
    double sum = 0.0;
    for (size_t k = 0; k < std::size(kFrequencies); ++k)
        sum += std::sin(2.0 * M_PI * kFrequencies[k] * t + kPhases[k]);
    return 0.9 * sum / std::size(kFrequencies) * 2.2;
}

struct RunResult
{
    int status = -1;
    std::string out;
    std::string err;
};

inline RunResult run(const std::vector<std::string>& args, const juce::File& workingDirectory)
{
    std::ostringstream out, err;
    ondrel_cli::CommandContext context { workingDirectory, out, err, false };
    RunResult result;
    result.status = ondrel_cli::runCommandLine(args, context);
    result.out = out.str();
    result.err = err.str();
    return result;
}

struct ProgramRun
{
    int status = -1;
    juce::String out;
    juce::String err;
};

// The built program run as a user runs it, in folder, with no terminal: arguments are passed through the shell.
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

inline juce::StringArray fileNamesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories)) // hidden ones too: the temporaries
        names.add(entry.getFile().getFileName());
    names.sort(false);
    return names;
}
// The file `signal` writes, read back as the DAW would play it (once per test program).
inline const std::vector<float>& writtenSignal()
{
    static const std::vector<float> signal = [] {
        test_support::ScratchFolder scratch;
        const auto result = run({ "signal", "-o", "test.wav" }, scratch.get());
        EXPECT_EQ(result.status, 0) << result.err;
        const auto channels = readAudio(scratch.get().getChildFile("test.wav"));
        return channels.size() == 1 ? channels[0] : std::vector<float>();
    }();
    return signal;
}
} // namespace tool_test
