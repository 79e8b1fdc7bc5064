// A real click for tests with a window on the desktop: mouse down and up through the window's peer at a point, hit-tested
// as a user's click is.
#pragma once

#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace test_support
{
// where: in the window's own coordinates.
inline void clickThroughPeer(juce::Component& window, juce::Point<int> where)
{
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto position = where.toFloat();
    const auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, {}, 0.0f, 0.0f, time);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position,
                           juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, time + 1);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, {}, 0.0f, 0.0f, time + 60);
    runPendingMessages();
}
} // namespace test_support
