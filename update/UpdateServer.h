// The maker's web server: the only place the plug-in reaches out to, for the update check and the online manual.
#pragma once

#include <juce_core/juce_core.h>

struct UpdateServer
{
    static constexpr const char* kBaseAddress = "https://www.korvath-instruments.com";
    static constexpr const char* kVersionPath = "/api/plugins/ondrel-durud/version";
    static constexpr const char* kManualPath = "/plugins/ondrel-durud/manual/";

    // Where the latest release's version record is asked for. Defined in UpdateServerAddress.cpp with nothing but
    // trustedCertificates(), so a test program that links its own definitions of both points the check at a local
    // server and the product carries no switch.
    static juce::URL versionAddress();

    // The certificate authorities an https reply must be signed by, as a PEM file; none means the system's store.
    // The product names none; a test program names the authority of its local https server.
    static juce::File trustedCertificates();

    static juce::URL manualAddress();
};
