// Nothing else may live in this file: test programs replace these two definitions at link time, which only works
// while the archive member holding them defines nothing they need.
#include "update/UpdateServer.h"

juce::URL UpdateServer::versionAddress()
{
    return juce::URL(juce::String(kBaseAddress) + kVersionPath);
}

juce::File UpdateServer::trustedCertificates()
{
    return {};
}
