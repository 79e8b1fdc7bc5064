// The maker's web server: the only place the plug-in reaches out to, for the update check and the online manual.
#pragma once

#include <juce_core/juce_core.h>

struct UpdateServer
{
    static constexpr const char* kBaseAddress = "https://www.korvath-instruments.com";
    static constexpr const char* kVersionPath = "/api/plugins/ondrel-durud/version";
    static constexpr const char* kManualPath = "/plugins/ondrel-durud/manual/";

    // Where the latest release's version record is asked for. Defined alone in UpdateServerAddress.cpp, so a test
    // program that links its own definition points the check at a local server and the product carries no switch.
    static juce::URL versionAddress();

    static juce::URL manualAddress();
};
