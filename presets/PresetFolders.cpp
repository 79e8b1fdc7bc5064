#include "presets/PresetFolders.h"

namespace Service
{
namespace
{
constexpr const char* kCompanyFolderName = "Korvath Instruments";
constexpr const char* kPresetFolderName = "Transfer Functions";
} // namespace

juce::File PresetFolders::userPresetFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile(kCompanyFolderName)
        .getChildFile(kPresetFolderName);
}

juce::File PresetFolders::factoryPresetFolder()
{
    return juce::File("/opt").getChildFile(kCompanyFolderName).getChildFile(kPresetFolderName);
}
} // namespace Service
