// ondrel_factory_devices FOLDER: writes one stereo recording per factory device into FOLDER ("<name>.wav", 32-bit
// float, X left and Y right, the layout `ondrel-durud measure` reads) and prints each file name on its own line.
#include "FactoryDevices.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>
#include <memory>

namespace
{
bool writeRecording(const factory_curves::FactoryDevice& device, const juce::File& file)
{
    std::vector<float> x, y;
    factory_curves::DeviceRecording::record(device, x, y);

    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), factory_curves::DeviceRecording::kSampleRate, 2, 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns the stream now
    const float* channels[] = { x.data(), y.data() };
    return writer->writeFromFloatArrays(channels, 2, static_cast<int>(x.size()));
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2 || ! juce::File(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1])).isDirectory())
    {
        std::cerr << "usage: ondrel_factory_devices EXISTING_FOLDER\n";
        return 2;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    for (const auto& device : factory_curves::factoryDevices())
    {
        const auto file = folder.getChildFile(juce::String(device.name) + ".wav");
        if (! writeRecording(device, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFileName() << "\n";
    }
    return 0;
}
