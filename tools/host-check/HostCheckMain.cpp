// ondrel_host_check [--bundle=PATH]: loads the bundle (default ~/.vst3/Ondrel Durud.vst3) as a VST3 host does and
// prints what it found; exits non-zero when anything differs from what the plug-in promises.
#include "HostCheck.h"

#include <iostream>

int main(int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::ArgumentList arguments(argc, argv);

    auto bundle = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".vst3/Ondrel Durud.vst3");
    if (arguments.containsOption("--bundle"))
        bundle = juce::File::getCurrentWorkingDirectory().getChildFile(arguments.getValueForOption("--bundle"));

    std::cout << "Checking " << bundle.getFullPathName() << " as a VST3 host sees it\n";
    HostCheck check(bundle);
    int passed = 0;
    int failed = 0;
    for (const auto& finding : check.run())
    {
        std::cout << (finding.passed ? "  ok    " : "  FAIL  ") << finding.name << ": " << finding.detail << "\n";
        (finding.passed ? passed : failed) += 1;
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 && passed > 0 ? 0 : 1;
}
