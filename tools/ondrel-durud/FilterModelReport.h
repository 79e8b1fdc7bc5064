// The filter model as the tool presents it: the console lines that name the filters in EQ words, and the
// test_signal.model object of the --report JSON.
#pragma once

#include "estimation/filters/FilterModelSearch.h"

#include <juce_core/juce_core.h>

namespace ondrel_cli
{
class FilterModelReport
{
public:
    // "Filter model: ..." then one "Verdict: ..." line per verdict.
    static juce::StringArray lines(const Service::FilterModelResult& model);

    // report (a --report JSON text with a test_signal object) with test_signal.model added.
    static juce::String addTo(const juce::String& report, const Service::FilterModelResult& model);
};
} // namespace ondrel_cli
