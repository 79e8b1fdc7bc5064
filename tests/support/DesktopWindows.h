// For tests that put components on the desktop (a real window on the test run's virtual display).
#pragma once

namespace test_support
{
// True when a display is there and JUCE's windows can be created on it. Programs that link DesktopWindows.cpp have
// the window-manager atoms interned before JUCE first talks to the display.
bool desktopWindowsAvailable();
} // namespace test_support
