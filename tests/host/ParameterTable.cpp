// Prints the plug-in's parameter table, one tab-separated line per parameter in host order, in the form the LV2
// bundle check derives from the bundle's Turtle: id, name, minimum, maximum, default and, for a choice, its labels
// with the plain index a host sends for each.
#include "processor/ParameterLayout.h"
#include "support/StubProcessor.h"

#include <cstdio>

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    test_support::StubProcessor processor;
    juce::AudioProcessorValueTreeState state(processor, nullptr, "PARAMETERS", createParameterLayout());

    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        if (ranged == nullptr)
            return 1;
        const auto& range = ranged->getNormalisableRange();
        juce::String choices = "-";
        if (const auto* choice = dynamic_cast<juce::AudioParameterChoice*>(parameter))
        {
            juce::StringArray labels;
            for (int index = 0; index < choice->choices.size(); ++index)
                labels.add(choice->choices[index] + "=" + juce::String(index));
            choices = labels.joinIntoString(",");
        }
        std::printf("%s\t%s\t%g\t%g\t%g\t%s\n", ranged->getParameterID().toRawUTF8(), ranged->getName(1024).toRawUTF8(),
                    static_cast<double>(range.start), static_cast<double>(range.end),
                    static_cast<double>(ranged->convertFrom0to1(ranged->getDefaultValue())), choices.toRawUTF8());
    }
    return 0;
}
