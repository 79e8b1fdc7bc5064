/*
 * Resolves the user's preset folder path; nothing is created here.
 */
#include "presets/PresetFolders.h"

namespace Service
{
juce::File PresetFolders::userPresetFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile(kCompanyFolderName)
        .getChildFile(kPresetFolderName);
}
} // namespace Service
