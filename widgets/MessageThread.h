// Whether the calling thread is JUCE's message thread, asked without a lock: juce::MessageManager's own
// isThisTheMessageThread() takes a mutex, and parameter listeners ask this on a host's audio thread.
#pragma once

#include <juce_events/juce_events.h>

namespace ui_core
{
inline bool isMessageThread() noexcept
{
    // The message thread's ID is set when the message manager starts (or a host adopts a thread for it), never
    // while a plug-in's controls exist.
    const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}
} // namespace ui_core
