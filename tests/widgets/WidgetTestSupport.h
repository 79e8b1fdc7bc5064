// Helpers for driving and painting widgets without a display: repaint probes, snapshots, pixel checks and
// synthetic mouse events.
#pragma once

#include "support/MessagePump.h"
#include "support/ReviewImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace widget_test
{
// Counts repaint requests that reach a component, through the cached-image hook JUCE calls on every repaint.
class RepaintProbe
{
public:
    explicit RepaintProbe(juce::Component& c) : component(c)
    {
        component.setVisible(true);
        component.setCachedComponentImage(new Counter(count));
        reset(); // installing the hook repaints once
    }
    ~RepaintProbe() { component.setCachedComponentImage(nullptr); }

    int repaints() const { return *count; }
    void reset() { *count = 0; }

private:
    struct Counter : juce::CachedComponentImage
    {
        explicit Counter(std::shared_ptr<int> c) : count(std::move(c)) {}
        void paint(juce::Graphics&) override {}
        bool invalidateAll() override { ++*count; return true; }
        bool invalidate(const juce::Rectangle<int>&) override { ++*count; return true; }
        void releaseResources() override {}
        std::shared_ptr<int> count;
    };

    juce::Component& component;
    std::shared_ptr<int> count = std::make_shared<int>(0);
};

inline juce::Image snapshot(juce::Component& c)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
}

// Paints a button in a given state straight through its paintButton.
template <typename ButtonType>
juce::Image paintButtonState(ButtonType& button, bool highlighted, bool down)
{
    juce::Image image(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g(image);
    button.paintButton(g, highlighted, down);
    return image;
}

// Compares premultiplied channels, so faint translucent pixels are not held to their rounded colour.
inline ::testing::AssertionResult colourNear(juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto a = actual.getPixelARGB(), e = expected.getPixelARGB();
    auto channelOk = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
    if (channelOk(a.getAlpha(), e.getAlpha()) && channelOk(a.getRed(), e.getRed())
        && channelOk(a.getGreen(), e.getGreen()) && channelOk(a.getBlue(), e.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << actual.toDisplayString(true) << ", expected "
                                         << expected.toDisplayString(true);
}

// Number of pixels within the tolerance of a colour (alpha included).
inline int countPixels(const juce::Image& image, juce::Colour colour, int tolerance = 2)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (colourNear(image.getPixelAt(x, y), colour, tolerance))
                ++n;
    return n;
}

// Bounds of the pixels within the tolerance of a colour; empty when there are none.
inline juce::Rectangle<int> boundsOfColour(const juce::Image& image, juce::Colour colour, int tolerance = 2)
{
    juce::Rectangle<int> r;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (colourNear(image.getPixelAt(x, y), colour, tolerance))
            {
                const juce::Rectangle<int> px(x, y, 1, 1);
                r = any ? r.getUnion(px) : px;
                any = true;
            }
    return r;
}

inline int maxAlpha(const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax(best, (int) image.getPixelAt(x, y).getAlpha());
    return best;
}

// A synthetic mouse event on a component at a local position.
inline juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = {},
                                int clicks = 1, bool dragged = false)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, position, now, clicks,
                            dragged);
}

inline juce::ModifierKeys leftButton(bool shift = false)
{
    return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | (shift ? juce::ModifierKeys::shiftModifier : 0));
}

// Colour with alpha multiplied, as the widgets blend state fills.
inline juce::Colour faded(juce::Colour c, float alpha) { return c.withMultipliedAlpha(alpha); }

// Writes an image for a person to look at.
inline void savePng(const juce::Image& image, const juce::String& name)
{
    test_support::saveReviewPng(image, "ui-kit-renders", name);
}
} // namespace widget_test

namespace widget_test
{
using ::runPendingMessages;

// Runs the message loop for a while so that timer callbacks (such as a parameter state's flush) happen.
inline void runMessagesFor(int milliseconds)
{
    pumpMessagesFor(std::chrono::milliseconds(milliseconds));
}
} // namespace widget_test
