#include "AudioInput.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace ondrel_cli
{
namespace
{
struct OpenedFile
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String error;
};

OpenedFile open(juce::AudioFormatManager& formats, const juce::File& file)
{
    OpenedFile opened;
    const auto name = file.getFullPathName();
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
        if (opened.error.isNotEmpty())
            opened.reader.reset();
    }
    return opened;
}

// The newest (or the first) count samples of the given channels; false when the reader fails.
bool readTail(juce::AudioFormatReader& reader, int count, std::vector<float>* left, std::vector<float>* right,
              AudioInput::Part part = AudioInput::Part::Newest)
{
    juce::AudioBuffer<float> buffer(right != nullptr ? 2 : 1, count);
    buffer.clear();
    const auto start = part == AudioInput::Part::Newest ? reader.lengthInSamples - count : 0;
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
    if (x.reader == nullptr)
        return failed("X " + x.error);
    auto y = open(formats, yFile);
    if (y.reader == nullptr)
        return failed("Y " + y.error);

    if (x.reader->sampleRate != y.reader->sampleRate)
        return failed("sample rates differ: X " + juce::String(x.reader->sampleRate) + " Hz, Y "
                      + juce::String(y.reader->sampleRate) + " Hz");
    if (x.reader->lengthInSamples != y.reader->lengthInSamples)
        return failed("lengths differ: X " + juce::String(x.reader->lengthInSamples) + " samples, Y "
                      + juce::String(y.reader->lengthInSamples) + " samples");

    Recording recording;
    recording.totalLength = x.reader->lengthInSamples;
    recording.sampleRate = x.reader->sampleRate;
    const int count = static_cast<int>(juce::jmin<std::int64_t>(recording.totalLength, maxSamples));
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
    if (opened.reader->numChannels < 2)
        return failed("one input file must be stereo (X left, Y right), but it is mono: " + file.getFullPathName());

    Recording recording;
    recording.totalLength = opened.reader->lengthInSamples;
    recording.sampleRate = opened.reader->sampleRate;
    const int count = static_cast<int>(juce::jmin<std::int64_t>(recording.totalLength, maxSamples));
    if (! readTail(*opened.reader, count, &recording.x, &recording.y, part))
        return failed("could not be read: " + file.getFullPathName());
    recording.success = true;
    return recording;
}
} // namespace ondrel_cli
