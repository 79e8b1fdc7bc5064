// ondrel_host_check: checks the built plug-in as hosts and users meet it; prints one line per finding and exits
// non-zero when anything differs from what the plug-in promises.
//   --bundle=PATH                             load the VST3 bundle (default ~/.vst3/Ondrel Durud.vst3) as a host does
//   --bundle=PATH --editor --screenshots=DIR  instead, open its editor in a window on the X server (run under Xvfb)
//       [--sidechain=disabled|silent]         with the sidechain left out by the host (the check must then fail)
//   --standalone=PATH --screenshots=DIR       run the stand-alone program for a few seconds (run under Xvfb)
//   --bundle=PATH --plot-load                 measure the live plot's cost to the host (Xvfb with a 3840x2160 screen)
//   --realtime --vst3=PATH | --lv2=PATH --uri=URI  count the heap calls of the process call (see RealtimeCheck.h)
//   --test-signal --bundle=PATH | --lv2=PATH --uri=URI, --screenshots=DIR
//                                             export the test signal from the editor, play it through known devices
//                                             and read what the plug-in sets and saves (run under Xvfb)
#include "EditorCheck.h"
#include "HostCheck.h"
#include "PlotLoadCheck.h"
#include "RealtimeCheck.h"
#include "StandaloneCheck.h"
#include "TestSignalCheck.h"
#include "X11Desktop.h"

#include <iostream>
#include <optional>

namespace
{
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
    if (arguments.containsOption("--realtime"))
    {
#if ONDREL_HEAP_CALL_COUNTER
        return runRealtimeCheck(arguments);
#else
        std::cerr << "--realtime needs a build without sanitizers (it counts heap calls itself)\n";
        return 2;
#endif
    }
    const bool editorMode = arguments.containsOption("--editor");
    const bool standaloneMode = arguments.containsOption("--standalone");
    const bool plotLoadMode = arguments.containsOption("--plot-load");
    const bool testSignalMode = arguments.containsOption("--test-signal");

    // Before JUCE opens its own display connection (see X11Desktop).
    std::optional<X11Desktop> desktop;
    if (editorMode || standaloneMode || plotLoadMode || testSignalMode)
        desktop.emplace();

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const auto bundle = fileOption(arguments, "--bundle", home.getChildFile(".vst3/Ondrel Durud.vst3"));
    const auto screenshots = fileOption(arguments, "--screenshots", juce::File::getCurrentWorkingDirectory());

    if (standaloneMode)
    {
        const auto program = fileOption(arguments, "--standalone", {});
        std::cout << "Running " << program.getFullPathName() << " on the X server\n";
        return reportFindings(StandaloneCheck(program, screenshots, *desktop).run());
    }

    if (testSignalMode)
    {
        TestSignalCheck::Plugin plugin { bundle, {} };
        if (arguments.containsOption("--lv2"))
            plugin = { fileOption(arguments, "--lv2", {}), arguments.getValueForOption("--uri") };
        std::cout << "Playing the exported test signal through " << plugin.bundle.getFullPathName() << "\n";
        return reportFindings(TestSignalCheck(plugin, screenshots, *desktop).run());
    }

    if (plotLoadMode)
        return reportFindings(PlotLoadCheck(bundle, *desktop).run());

    if (editorMode)
    {
        std::cout << "Opening the editor of " << bundle.getFullPathName() << " as a VST3 host does\n";
        // The check owns the instance and the editor: both are gone before JUCE shuts down.
        const auto wiring = arguments.getValueForOption("--sidechain");
        const auto sidechain = wiring == "disabled" ? EditorCheck::Sidechain::disabled
                               : wiring == "silent" ? EditorCheck::Sidechain::silent
                                                    : EditorCheck::Sidechain::connected;
        return reportFindings(EditorCheck(bundle, screenshots, *desktop, sidechain).run());
    }

    std::cout << "Checking " << bundle.getFullPathName() << " as a VST3 host sees it\n";
    return reportFindings(HostCheck(bundle).run());
}
