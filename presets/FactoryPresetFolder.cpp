// Nothing else may live in this file: test programs replace this one definition at link time, which only works
// while the archive member holding it defines nothing they need.
#include "presets/PresetFolders.h"

namespace Service
{
juce::File PresetFolders::factoryPresetFolder()
{
    return juce::File("/opt").getChildFile(kCompanyFolderName).getChildFile(kPresetFolderName);
}
} // namespace Service
