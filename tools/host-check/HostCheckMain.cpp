// ondrel_host_check: checks the built plug-in as hosts and users meet it; prints one line per finding and exits
// non-zero when anything differs from what the plug-in promises.
//   --bundle=PATH                             load the VST3 bundle (default ~/.vst3/Ondrel Durud.vst3) as a host does
//   --bundle=PATH --editor --screenshots=DIR  instead, open its editor in a window on the X server (run under Xvfb)
//   --standalone=PATH --screenshots=DIR       run the stand-alone program for a few seconds (run under Xvfb)
//   --bundle=PATH --plot-load                 measure the live plot's cost to the host (Xvfb with a 3840x2160 screen)
#include "EditorCheck.h"
#include "HostCheck.h"
#include "PlotLoadCheck.h"
#include "StandaloneCheck.h"
#include "X11Desktop.h"

#include <iostream>
#include <optional>

namespace
{
int report(const std::vector<HostCheckFinding>& findings)
{
    int passed = 0, failed = 0;
    for (const auto& finding : findings)
    {
        std::cout << (finding.passed ? "  ok    " : "  FAIL  ") << finding.name << ": " << finding.detail << "\n";
        (finding.passed ? passed : failed) += 1;
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 && passed > 0 ? 0 : 1;
}

juce::File fileOption(const juce::ArgumentList& arguments, const juce::String& option, const juce::File& fallback)
{
    if (! arguments.containsOption(option))
        return fallback;
    return juce::File::getCurrentWorkingDirectory().getChildFile(arguments.getValueForOption(option));
}
} // namespace

int main(int argc, char* argv[])
{
    const juce::ArgumentList arguments(argc, argv);
    const bool editorMode = arguments.containsOption("--editor");
    const bool standaloneMode = arguments.containsOption("--standalone");
    const bool plotLoadMode = arguments.containsOption("--plot-load");

    // Before JUCE opens its own display connection (see X11Desktop).
    std::optional<X11Desktop> desktop;
    if (editorMode || standaloneMode || plotLoadMode)
        desktop.emplace();

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const auto bundle = fileOption(arguments, "--bundle", home.getChildFile(".vst3/Ondrel Durud.vst3"));
    const auto screenshots = fileOption(arguments, "--screenshots", juce::File::getCurrentWorkingDirectory());

    if (standaloneMode)
    {
        const auto program = fileOption(arguments, "--standalone", {});
        std::cout << "Running " << program.getFullPathName() << " on the X server\n";
        return report(StandaloneCheck(program, screenshots, *desktop).run());
    }

    if (plotLoadMode)
        return report(PlotLoadCheck(bundle, *desktop).run());

    if (editorMode)
    {
        std::cout << "Opening the editor of " << bundle.getFullPathName() << " as a VST3 host does\n";
        // The check owns the instance and the editor: both are gone before JUCE shuts down.
        return report(EditorCheck(bundle, screenshots, *desktop).run());
    }

    std::cout << "Checking " << bundle.getFullPathName() << " as a VST3 host sees it\n";
    return report(HostCheck(bundle).run());
}
