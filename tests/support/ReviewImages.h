// Writes an image a person can look at after a run (galleries and failing rendering tests).
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace test_support
{
inline void saveReviewPng(const juce::Image& image, const juce::String& folderName, const juce::String& name)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(folderName);
    folder.createDirectory();
    auto file = folder.getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace test_support
