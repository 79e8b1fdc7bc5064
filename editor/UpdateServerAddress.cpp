// Nothing else may live in this file: test programs replace this one definition at link time, which only works
// while the archive member holding it defines nothing they need.
#include "editor/UpdateServer.h"

juce::URL UpdateServer::versionAddress()
{
    return juce::URL(juce::String(kBaseAddress) + kVersionPath);
}
