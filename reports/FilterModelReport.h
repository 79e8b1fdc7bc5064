// The filter model in words, as the tool prints it and the plug-in's report card shows it: the lines that name the
// filters in EQ words, and the test_signal.model object of the --report JSON.
#pragma once

#include "estimation/filters/FilterModelSearch.h"

#include <juce_core/juce_core.h>

namespace Service
{
class FilterModelReport
{
public:
    // "Filter model: ..." then one "Verdict: ..." line per verdict.
    static juce::StringArray lines(const FilterModelResult& model);

    // Said before the model's lines when the marker's quarters disagreed and the steps were aligned all the same.
    static juce::String latencyUnsureLine();

    // The first line without what the tool's preset holds: "Filter model: <the filters> (<figures>)", or for a refused
    // model "Filter model: none explains the device (the best: ...; <figures>)".
    static juce::String headline(const FilterModelResult& model);

    // report (a --report JSON text with a test_signal object) with test_signal.model added.
    static juce::String addTo(const juce::String& report, const FilterModelResult& model);
};
} // namespace Service
