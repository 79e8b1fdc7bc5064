/*
 * Builds the online manual's address from the server constants.
 */
#include "update/UpdateServer.h"

juce::URL UpdateServer::manualAddress()
{
    return juce::URL(juce::String(kBaseAddress) + kManualPath);
}
