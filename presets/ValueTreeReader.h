// Reads a juce::ValueTree from untrusted bytes (host state, preset files).
// JUCE's own reader trusts the counts it finds: a damaged stream can make it reserve gigabytes, loop for billions of
// iterations or recurse until the stack runs out. This reader first walks the stream and refuses any count that the
// remaining bytes cannot hold and any nesting deeper than a real tree uses; streams that pass are read by JUCE.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Service
{
// An invalid tree when the bytes cannot be a value tree; otherwise what juce::ValueTree::readFromData gives.
juce::ValueTree readValueTreeSafely(const void* data, size_t sizeInBytes);
} // namespace Service
