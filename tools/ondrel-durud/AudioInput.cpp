/*
 * Loads a measurement's two signals, X and Y, either from two files or from the left and right
 * channels of one stereo file. Each file is opened with JUCE's basic formats and checked in turn:
 * it must exist, be readable, hold audio, stay within the length limit, have a sample rate and not
 * be cut short. Then at most maxSamples are read from its end (Newest) or its start. Any failure
 * returns a Recording carrying only an error message, and screen rejects X or Y holding non-finite
 * samples or glitches.
 */
#include "AudioInput.h"

#include "AudioFileExtent.h"

#include "estimation/SampleScreening.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace ondrel_cli
{
namespace
{
struct OpenedFile
{
    // Set only when error is empty; open drops it otherwise.
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String error;
};

// A WAV or AIFF file whose header promises more frames than the file holds would be read with zeros appended.
juce::String checkComplete(const juce::AudioFormatReader& reader, const juce::File& file)
{
    // Stereo 24-bit gives 2 × 3 = 6 bytes a frame; for FLAC the count is decoded, and this size
    // only needs to be positive.
    const int bytesPerFrame = static_cast<int>(reader.numChannels) * static_cast<int>(reader.bitsPerSample / 8);
    const auto held = AudioFileExtent::framesHeld(file, bytesPerFrame);
    // When the extent check cannot find the layout, or the file holds at least the promised
    // frames, no error is reported.
    if (! held || *held >= reader.lengthInSamples)
        return {};
    // What the file holds is rounded down, so that it never reads as the whole of what the header promises.
    const auto heldSeconds = std::floor(static_cast<double>(*held) / reader.sampleRate * 100.0) / 100.0;
    // At 48000 Hz a header of 480000 frames reads 10.00 s; a file holding 479999 frames (9.99998
    // s) shows 9.99 s rather than rounding to 10.00.
    return file.getFileName() + " is cut short: its header promises "
           + juce::String(static_cast<double>(reader.lengthInSamples) / reader.sampleRate, 2) + " s, the file holds "
           + juce::String(heldSeconds, 2) + " s";
}

OpenedFile open(juce::AudioFormatManager& formats, const juce::File& file)
{
    OpenedFile opened;
    const auto name = file.getFullPathName();
    // The checks run in order, and the first one that fails sets the message.
    if (! file.exists())
        opened.error = "no such file: " + name;
    else if (file.isDirectory())
        opened.error = "is a folder, not an audio file: " + name;
    else
    {
        opened.reader.reset(formats.createReaderFor(file));
        if (opened.reader == nullptr)
            opened.error = "not a readable WAV, AIFF or FLAC file: " + name;
        else if (opened.reader->lengthInSamples <= 0 || opened.reader->numChannels < 1)
            opened.error = "contains no audio: " + name;
        else if (opened.reader->lengthInSamples > AudioInput::kMaxLengthInSamples)
            opened.error = "too long (over " + juce::String(AudioInput::kMaxLengthInSamples) + " samples): " + name;
        else if (! (opened.reader->sampleRate > 0.0))
            opened.error = "has no valid sample rate: " + name;
        else
            opened.error = checkComplete(*opened.reader, file);
        // The reader is dropped whenever a message was set, so callers test only the reader.
        if (opened.error.isNotEmpty())
            opened.reader.reset();
    }
    return opened;
}

std::int64_t startOf(const juce::AudioFormatReader& reader, int count, AudioInput::Part part)
{
    // Newest starts count before the end: 1000 frames and a count of 300 start at 700. Callers cap
    // count at the length, so the start is never negative.
    return part == AudioInput::Part::Newest ? reader.lengthInSamples - count : 0;
}

// The newest (or the first) count samples of the given channels; false when the reader fails.
bool readTail(juce::AudioFormatReader& reader, int count, std::vector<float>* left, std::vector<float>* right,
              AudioInput::Part part = AudioInput::Part::Newest)
{
    // The reader's left channel fills channel 0, and its right channel is read only when a right
    // vector is given, so the two-file path reads channel 1 of each file.
    juce::AudioBuffer<float> buffer(right != nullptr ? 2 : 1, count);
    buffer.clear();
    const auto start = startOf(reader, count, part);
    if (! reader.read(&buffer, 0, count, start, true, right != nullptr))
        return false;
    left->assign(buffer.getReadPointer(0), buffer.getReadPointer(0) + count);
    if (right != nullptr)
        right->assign(buffer.getReadPointer(1), buffer.getReadPointer(1) + count);
    return true;
}

// WAV, AIFF, FLAC (and Ogg Vorbis, which JUCE registers with them).
struct BasicFormats : juce::AudioFormatManager
{
    BasicFormats() { registerBasicFormats(); }
};

// Whether a message starts with the file's name (the cut-short one) rather than needing "X " or "Y " before it.
bool namesFile(const juce::String& message, const juce::File& file) { return message.startsWith(file.getFileName() + " "); }

Recording failed(const juce::String& message)
{
    Recording recording;
    recording.error = message;
    return recording;
}
} // namespace

Recording AudioInput::loadPair(const juce::File& xFile, const juce::File& yFile, int maxSamples)
{
    return loadPair(xFile, yFile, maxSamples, Part::Newest);
}

Recording AudioInput::loadStereo(const juce::File& file, int maxSamples)
{
    return loadStereo(file, maxSamples, Part::Newest);
}

Recording AudioInput::loadPair(const juce::File& xFile, const juce::File& yFile, int maxSamples, Part part)
{
    BasicFormats formats;
    auto x = open(formats, xFile);
    // The cut-short message begins with the file's name and stays as it is; other messages get the
    // side in front, as in "X no such file: ...".
    if (x.reader == nullptr)
        return failed(namesFile(x.error, xFile) ? x.error : "X " + x.error);
    auto y = open(formats, yFile);
    if (y.reader == nullptr)
        return failed(namesFile(y.error, yFile) ? y.error : "Y " + y.error);

    // Rates and lengths must match exactly before anything is read.
    if (x.reader->sampleRate != y.reader->sampleRate)
        return failed("sample rates differ: X " + juce::String(x.reader->sampleRate) + " Hz, Y "
                      + juce::String(y.reader->sampleRate) + " Hz");
    if (x.reader->lengthInSamples != y.reader->lengthInSamples)
        return failed("lengths differ: X " + juce::String(x.reader->lengthInSamples) + " samples, Y "
                      + juce::String(y.reader->lengthInSamples) + " samples");

    Recording recording;
    recording.totalLength = x.reader->lengthInSamples;
    recording.sampleRate = x.reader->sampleRate;
    // count is the smaller of the file's length and maxSamples, so it fits in an int.
    const int count = static_cast<int>(juce::jmin<std::int64_t>(recording.totalLength, maxSamples));
    // firstSample keeps where the read part starts in the file, so screen can report times in the
    // file's own seconds.
    recording.firstSample = startOf(*x.reader, count, part);
    recording.xFileName = xFile.getFileName();
    recording.yFileName = yFile.getFileName();
    // Only channel 1 of each file is read; the note says so when either file has more channels.
    if (x.reader->numChannels > 1 || y.reader->numChannels > 1)
        recording.channelsRead = "Read X from channel 1 of " + xFile.getFileName() + " (of "
                                 + juce::String(x.reader->numChannels) + ") and Y from channel 1 of "
                                 + yFile.getFileName() + " (of " + juce::String(y.reader->numChannels) + ")";
    if (! readTail(*x.reader, count, &recording.x, nullptr, part))
        return failed("X could not be read: " + xFile.getFullPathName());
    if (! readTail(*y.reader, count, &recording.y, nullptr, part))
        return failed("Y could not be read: " + yFile.getFullPathName());
    recording.success = true;
    return recording;
}

Recording AudioInput::loadStereo(const juce::File& file, int maxSamples, Part part)
{
    BasicFormats formats;
    auto opened = open(formats, file);
    if (opened.reader == nullptr)
        return failed(opened.error);
    // X and Y come from channels 1 and 2, so a mono file cannot serve.
    if (opened.reader->numChannels < 2)
        return failed("one input file must be stereo (X left, Y right), but it is mono: " + file.getFullPathName());

    Recording recording;
    recording.totalLength = opened.reader->lengthInSamples;
    recording.sampleRate = opened.reader->sampleRate;
    const int count = static_cast<int>(juce::jmin<std::int64_t>(recording.totalLength, maxSamples));
    recording.firstSample = startOf(*opened.reader, count, part);
    recording.xFileName = file.getFileName() + "'s left channel (X)";
    recording.yFileName = file.getFileName() + "'s right channel (Y)";
    // Exactly two channels need no note; with more, the others are left unread.
    if (opened.reader->numChannels > 2)
        recording.channelsRead = "Read X from channel 1 and Y from channel 2 of " + file.getFileName() + " (of "
                                 + juce::String(opened.reader->numChannels) + ")";
    if (! readTail(*opened.reader, count, &recording.x, &recording.y, part))
        return failed("could not be read: " + file.getFullPathName());
    recording.success = true;
    return recording;
}

namespace
{
juce::String plural(std::size_t count, const char* one, const char* many)
{
    return juce::String(static_cast<juce::int64>(count)) + " " + (count == 1 ? one : many);
}

juce::String screenSignal(const std::vector<float>& samples, const juce::String& name, const Recording& recording)
{
    const auto screen = Service::SampleScreening::screen(samples);
    // Turns a sample index into the file's time: with firstSample 96000 at 48000 Hz, index 480
    // reads "2.010 s".
    const auto at = [&](std::size_t index) {
        return juce::String(static_cast<double>(recording.firstSample + static_cast<std::int64_t>(index))
                                / recording.sampleRate, 3) + " s";
    };
    // Non-finite samples are reported first, so glitches are described only in a signal that is
    // all finite.
    if (screen.nonFinite > 0)
        return name + " holds " + plural(screen.nonFinite, "infinite or NaN sample", "infinite or NaN samples")
               + " (the first at " + at(screen.firstNonFinite) + "): nothing was measured";
    if (screen.glitches > 0)
    {
        char value[32];
        std::snprintf(value, sizeof value, "%g", static_cast<double>(samples[screen.firstGlitch]));
        return name + " holds " + plural(screen.glitches, "glitch", "glitches") + (screen.glitches > 1 ? ", the first" : ",")
               + " a sample of " + value + " over " + juce::String(static_cast<int>(Service::SampleScreening::kGlitchFactor))
               + " times the signal's usual peak (at " + at(screen.firstGlitch) + "): nothing was measured";
    }
    return {};
}
} // namespace

juce::String AudioInput::screen(const Recording& recording)
{
    // X is screened first; Y's message appears only when X passes.
    if (auto error = screenSignal(recording.x, recording.xFileName, recording); error.isNotEmpty())
        return error;
    return screenSignal(recording.y, recording.yFileName, recording);
}
} // namespace ondrel_cli
