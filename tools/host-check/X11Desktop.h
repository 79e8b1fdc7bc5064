// The host check's own connection to the X server: reads back what is on screen, finds the windows a plug-in or a
// program created, and clicks as a user would (XTest). JUCE draws the plug-in into a child X window of its own, so
// only the server knows its pixels.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <sys/types.h>

#include <memory>

class X11Desktop
{
public:
    // Opens the connection and interns the window-manager atoms. A bare Xvfb only knows them once a client has
    // interned them, and JUCE looks them up with only-if-exists: without this its first window dies with BadAtom.
    // Create before JUCE opens its display; while this connection lives the server keeps them even without -noreset.
    X11Desktop();
    ~X11Desktop();

    bool isOpen() const;

    // Screen pixels of an area of the root window, as the server holds them.
    juce::Image capture(juce::Rectangle<int> screenArea) const;
    juce::Rectangle<int> screenBounds() const;

    // Moves the pointer and presses and releases the left button.
    void click(juce::Point<int> screenPosition) const;
    // Moves the pointer and presses and releases the right button.
    void rightClick(juce::Point<int> screenPosition) const;
    // Moves the pointer only, as a user hovering.
    void moveMouse(juce::Point<int> screenPosition) const;
    // Presses the left button at from, moves to `to` in steps and releases it there.
    void drag(juce::Point<int> from, juce::Point<int> to, int steps) const;

    // Keys go where the server sends keyboard input: with no window manager, the window under the pointer.
    // Presses and releases one key (an X keysym such as XK_s or XK_Return) with Control and/or Shift held.
    void pressKey(unsigned long keysym, bool control = false, bool shift = false) const;
    // Types plain text: letters, digits, space and . - _ (what names and numbers need).
    void type(const juce::String& text) const;

    // The deepest mapped window below the given one (the plug-in's own window inside the host's embedding), and its
    // bounds on the screen.
    unsigned long deepestChild(unsigned long window) const;
    juce::Rectangle<int> deepestChildBounds(unsigned long window) const;

    // The screen bounds of the largest mapped top-level window that the given process created (by _NET_WM_PID).
    juce::Rectangle<int> topLevelWindowOf(pid_t process) const;

    // Waits until the server has handled every request made so far, on this connection.
    void sync() const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

// How many different colours an area holds: a blank or unpainted window has one or two.
int countDistinctColours(const juce::Image& image, juce::Rectangle<int> area);
// How many pixels of an area differ between two captures of it.
int countDifferingPixels(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);
