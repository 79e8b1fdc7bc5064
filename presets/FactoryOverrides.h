// The user's list of factory presets to leave out of the preset list ("factory-overrides.xml"). Read only.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Service
{
inline const juce::Identifier kRootType { "FactoryOverrides" };
inline const juce::Identifier kKeyProp { "key" };
inline const juce::Identifier kHiddenProp { "hidden" };

class FactoryOverrides
{
public:
    static constexpr const char* kFileName = "factory-overrides.xml";

    // The overrides as a tree of type kRootType; an empty one when the file is missing, unreadable, not XML or
    // has another root element.
    static juce::ValueTree read(const juce::File& overridesFile);

    // key: the factory folder's name, "/", and the preset's path relative to that folder. The first entry with
    // exactly this key decides; no entry means shown.
    static bool isHidden(const juce::ValueTree& overrides, const juce::String& key);
};
} // namespace Service
