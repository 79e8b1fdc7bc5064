/*
 * Drives the status line from its own timer. Each tick takes the tooltip from the nearest
 * TooltipClient at or above the component under the mouse, or the status message when that tooltip
 * is empty. A changed text resets everything to the idle rate. Text that fits is drawn centred.
 * Wider text switches to a fast tick that pauses at the start, creeps one pixel per tick to the
 * end, pauses again and jumps back. paint reads scrollOffset to shift the text inside a clip.
 */
#include "widgets/TooltipDisplayPanel.h"

#include <cmath>

namespace ui_core
{
namespace
{
// The idle poll runs every 100 ms, so a new tooltip appears at most about a tenth of a second
// late.
constexpr int kIdleIntervalMs = 100;
// 33 ms is about 30 ticks a second, so the one-pixel step scrolls at roughly 30 px per second.
constexpr int kScrollIntervalMs = 33;
// Ticks of rest at either end of a scroll: about 2 s at the scrolling rate.
constexpr int kScrollPauseTicks = 60;
constexpr float kScrollStepPx = 1.0f;
} // namespace

TooltipDisplayPanel::TooltipDisplayPanel(juce::Component& owner) : ownerComponent(owner)
{
    mouseScreenPosition = [] { return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition(); };
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    startTimer(kIdleIntervalMs);
}

TooltipDisplayPanel::~TooltipDisplayPanel()
{
    stopTimer();
}

void TooltipDisplayPanel::setStyle(const TooltipDisplayStyle& newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    repaint();
}

juce::String TooltipDisplayPanel::tooltipUnderMouse() const
{
    // The screen position is converted into the owner's coordinates. getComponentAt gives the
    // deepest component at that point, or null when the mouse is outside the owner, which ends the
    // loop and returns an empty string.
    const auto local = ownerComponent.getLocalPoint(nullptr, mouseScreenPosition()).roundToInt();
    for (auto* c = ownerComponent.getComponentAt(local); c != nullptr; c = c->getParentComponent())
        if (auto* client = dynamic_cast<juce::TooltipClient*>(c))
            return client->getTooltip();
    return {};
}

void TooltipDisplayPanel::stopScrolling()
{
    scrolling = false;
    scrollOffset = 0.0f;
    scrollPause = 0;
    // Restarting at the idle interval also takes the timer back from the fast scrolling rate.
    startTimer(kIdleIntervalMs);
    repaint();
}

void TooltipDisplayPanel::timerCallback()
{
    auto candidate = tooltipUnderMouse();
    if (candidate.isEmpty())
        candidate = statusMessage;
    // A new text returns without being measured, so scrolling can start on the following tick at
    // the earliest.
    if (candidate != text)
    {
        text = candidate;
        stopScrolling();
        return;
    }

    if (text.isEmpty())
        return;

    // Overflow is how far the text runs past the padded area; for example, a 300 px text in a 250
    // px area gives 50.
    const float overflow = style.font.getStringWidthFloat(text) - textArea().getWidth();
    if (overflow <= 0.0f)
    {
        if (scrolling)
            stopScrolling();
        return;
    }

    // On the first tick with overflow, the panel starts scrolling at offset 0 with a full pause
    // and switches to the fast rate, so the text rests at its start for 60 ticks.
    if (! scrolling)
    {
        scrolling = true;
        scrollOffset = 0.0f;
        scrollPause = kScrollPauseTicks;
        startTimer(kScrollIntervalMs);
        repaint();
        return;
    }

    advanceScroll(overflow);
}

void TooltipDisplayPanel::advanceScroll(float overflow)
{
    if (scrollPause > 0)
    {
        // A pause that ends with the offset at the end of the text jumps back to the start and
        // begins a fresh pause. A pause that ends at the start simply lets the next tick move the
        // text.
        if (--scrollPause == 0 && scrollOffset >= overflow)
        {
            scrollOffset = 0.0f;
            scrollPause = kScrollPauseTicks;
            repaint();
        }
        return;
    }

    scrollOffset += kScrollStepPx;
    // The offset is clamped to the overflow. With an overflow of 50, the text moves for 51 ticks,
    // the last of which lands on 50, so one cycle is 60 + 51 + 60 ticks, about 5.6 s.
    if (scrollOffset > overflow)
    {
        scrollOffset = overflow;
        scrollPause = kScrollPauseTicks;
    }
    repaint();
}

juce::Rectangle<float> TooltipDisplayPanel::textArea() const
{
    const auto padding = (float) style.horizontalPadding;
    const auto bounds = getLocalBounds().toFloat();
    return bounds.withTrimmedLeft(padding).withTrimmedRight(padding);
}

void TooltipDisplayPanel::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(style.backgroundColour.withMultipliedAlpha(style.backgroundAlpha));
    // With a zero corner radius the background is filled square, and no outline is drawn whatever
    // the thickness.
    if (style.cornerRadius > 0.0f)
    {
        g.fillRoundedRectangle(bounds, style.cornerRadius);
        if (style.outlineThickness > 0.0f)
        {
            g.setColour(style.outlineColour);
            // Insetting by half the thickness keeps the whole stroke inside the bounds.
            g.drawRoundedRectangle(bounds.reduced(style.outlineThickness * 0.5f), style.cornerRadius,
                                   style.outlineThickness);
        }
    }
    else
    {
        g.fillRect(bounds);
    }

    if (text.isEmpty())
        return;

    const auto area = textArea();
    if (area.getWidth() <= 0.0f)
        return;

    g.setColour(style.textColour);
    g.setFont(style.font);
    const float textWidth = style.font.getStringWidthFloat(text);
    // Text that fits is centred along the top of the area, and scrollOffset is ignored.
    if (textWidth <= area.getWidth())
    {
        g.drawText(text, area, juce::Justification::centredTop, false);
        return;
    }

    // Clipping to the padded area keeps scrolled text out of the padding on both sides.
    g.reduceClipRegion(area.getSmallestIntegerContainer());
    // A box as wide as the text, so nothing is curtailed before the clip cuts it.
    const juce::Rectangle<float> line { area.getX() - scrollOffset, area.getY(), std::ceil(textWidth) + 1.0f,
                                        area.getHeight() };
    g.drawText(text, line, juce::Justification::centredLeft, false);
}
} // namespace ui_core
