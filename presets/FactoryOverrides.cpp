/*
 * Loads the user's override list and answers whether a given factory preset key is hidden.
 */
#include "presets/FactoryOverrides.h"

namespace Service
{
juce::ValueTree FactoryOverrides::read(const juce::File& overridesFile)
{
    if (overridesFile.existsAsFile())
    {
        if (const auto xml = juce::XmlDocument::parse(overridesFile))
        {
            auto tree = juce::ValueTree::fromXml(*xml);
            // Well-formed XML with another root element is treated as if there were no file.
            if (tree.hasType(kRootType))
                return tree;
        }
    }
    return juce::ValueTree(kRootType);
}

bool FactoryOverrides::isHidden(const juce::ValueTree& overrides, const juce::String& key)
{
    // A linear scan in which the first matching key decides. An entry without a hidden property
    // counts as shown.
    for (const auto& entry : overrides)
        if (entry.getProperty(kKeyProp).toString() == key)
            return static_cast<bool>(entry.getProperty(kHiddenProp, false));
    return false;
}
} // namespace Service
