// The real-time check: the plug-in's process call, hosted as VST3 or LV2, makes no heap call on the audio thread.
// Available in builds without sanitizers only (it replaces the allocator to count).
#pragma once

#include <juce_core/juce_core.h>

// Runs the check the arguments name (--vst3=BUNDLE, or --lv2=BUNDLE --uri=URI); returns the exit status.
int runRealtimeCheck(const juce::ArgumentList& arguments);
