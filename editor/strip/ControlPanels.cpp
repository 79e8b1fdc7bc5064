/*
 * Lays out and paints the two pop-up knob panels and the control strip. Each panel paints a flat
 * card and keeps a DropShadower for its shadow. That shadower is rebuilt whenever setStyle runs,
 * which also restyles the children and redoes the layout. HorizontalStrip places its grouped
 * children left to right and records where the separators go. It paints its shadowed surface
 * through a LayerCache, which is invalidated on each style change and resize.
 */
#include "editor/strip/ControlPanels.h"

namespace ui_panels
{
namespace
{
// The smallest knob side in pixels; in a panel too small for it, the knobs spill past the padding.
constexpr int kMinimumKnob = 40;
constexpr double kInitialStep = 0.1;

// The card fills the bounds; its drop shadow lies outside them and is drawn by the panel's shadower.
void paintPanelSurface(juce::Graphics& g, juce::Component& c, const ui_core::ScaleControlsPanelStyle& s)
{
    // The three trailing zeros leave out the card's own shadow.
    ui_core::paintRaisedSurface(g, c.getLocalBounds().toFloat(), s.cornerRadius, s.background, s.backgroundAlpha,
                                s.outline, s.outlineAlpha, s.outlineThickness, 0.0f, 0.0f, 0.0f);
}

// A parent clips its children to their bounds, so the shadow is cast by sibling components that JUCE's drop shadower
// keeps around the panel (and hidden with it).
void castShadow(juce::Component& panel, std::unique_ptr<juce::DropShadower>& shadower,
                const ui_core::ScaleControlsPanelStyle& s)
{
    // The old shadower is dropped first, and with no shadow alpha the panel keeps none.
    shadower.reset();
    if (s.shadowAlpha <= 0.0f)
        return;
    shadower = std::make_unique<juce::DropShadower>(juce::DropShadow(juce::Colours::black.withAlpha(s.shadowAlpha),
                                                                     juce::roundToInt(s.shadowRadius),
                                                                     { 0, juce::roundToInt(s.shadowOffsetY) }));
    shadower->setOwner(&panel);
}
} // namespace

ScaleControlsPanel::ScaleControlsPanel()
{
    for (auto* knob : { &knobX, &knobY })
    {
        // Each knob keeps its own range and only gets the step.
        knob->setRange(knob->getMinimum(), knob->getMaximum(), kInitialStep);
        addAndMakeVisible(*knob);
    }
    knobX.setTooltip("Scale X - Visualization gain for sidechain input.\nHigher values make smaller signals more visible.");
    knobY.setTooltip("Scale Y - Visualization gain for main input.\nHigher values make smaller signals more visible.");
    addAndMakeVisible(captionX);
    addAndMakeVisible(captionY);
    // The style is set after the children are added, since setStyle restyles them and lays them
    // out.
    setStyle(ui_core::ScaleControlsPanelRoles::Popup());
    setSize(180, 100);
}

void ScaleControlsPanel::setStyle(const ui_core::ScaleControlsPanelStyle& newStyle)
{
    style = newStyle;
    castShadow(*this, shadower, style);
    knobX.setStyle(ui_core::Rotary3DRoles::Accent());
    knobY.setStyle(ui_core::Rotary3DRoles::Accent());
    captionX.setStyle(ui_core::TextLabelRoles::ControlCaption());
    captionY.setStyle(ui_core::TextLabelRoles::ControlCaption());
    resized();
    repaint();
}

void ScaleControlsPanel::resized()
{
    // Two square knobs sit side by side under their captions, the pair centred in the padded area,
    // and each caption is widened by half the gap and centred over its knob. E.g. 180 x 100 with
    // padding 8, gap 12, caption gap 4 and caption height 14 gives k = min(76, 66) = 66, x0 = 18
    // and y0 = 8, so the knobs sit at x 18 and 96, y 26.
    const int p = style.padding, g = style.knobGap, c = style.captionGap;
    const int h = captionX.getPreferredHeight();
    const int w = juce::jmax(0, getWidth() - 2 * p);
    const int v = juce::jmax(0, getHeight() - 2 * p);
    const int k = juce::jmax(kMinimumKnob, juce::jmin((w - g) / 2, v - h - c));
    const int x0 = p + (w - 2 * k - g) / 2;
    const int y0 = p + (v - h - c - k) / 2;
    captionX.setBounds(x0 - g / 4, y0, k + g / 2, h);
    captionY.setBounds(x0 + k + g - g / 4, y0, k + g / 2, h);
    knobX.setBounds(x0, y0 + h + c, k, k);
    knobY.setBounds(x0 + k + g, y0 + h + c, k, k);
}

void ScaleControlsPanel::paint(juce::Graphics& g)
{
    paintPanelSurface(g, *this, style);
}

SmoothingControlsPanel::SmoothingControlsPanel()
{
    knob.setRange(knob.getMinimum(), knob.getMaximum(), kInitialStep);
    addAndMakeVisible(knob);
    setStyle(ui_core::ScaleControlsPanelRoles::Popup());
    setSize(180, 100);
}

void SmoothingControlsPanel::setStyle(const ui_core::ScaleControlsPanelStyle& newStyle)
{
    style = newStyle;
    castShadow(*this, shadower, style);
    knob.setStyle(ui_core::Rotary3DRoles::Accent());
    resized();
    repaint();
}

void SmoothingControlsPanel::resized()
{
    const int p = style.padding;
    const auto inner = getLocalBounds().reduced(p);
    // The knob is the largest square that the padded area holds, never under kMinimumKnob, centred
    // in it.
    const int k = juce::jmax(kMinimumKnob, juce::jmin(getWidth() - 2 * p, getHeight() - 2 * p));
    knob.setBounds(juce::Rectangle<int>(k, k).withCentre(inner.getCentre()));
}

void SmoothingControlsPanel::paint(juce::Graphics& g)
{
    paintPanelSurface(g, *this, style);
}

void HorizontalStrip::setStyle(const ui_core::HorizontalStripStyle& newStyle)
{
    // An equal style does nothing, so the cached surface is kept.
    if (newStyle == style)
        return;
    style = newStyle;
    surface.invalidate();
    resized();
    repaint();
}

void HorizontalStrip::addGroup(juce::Array<juce::Component*> group)
{
    // The strip holds raw pointers and only makes the components its children, so whoever passed
    // them keeps them alive.
    for (auto* c : group)
        addAndMakeVisible(c);
    groups.add(std::move(group));
    resized();
}

void HorizontalStrip::resized()
{
    // A new size makes the cached surface stale.
    surface.invalidate();
    separatorX.clear();
    // Each child keeps its width and gets the padded row's height. Between groups, x advances by
    // the gap, the separator and the gap again: with groupGap 6 and a 1-pixel separator, a group
    // ending at x 100 puts the separator at 106 and the next group at 113.
    int x = style.padding;
    const auto row = getLocalBounds().reduced(style.padding);
    for (int gi = 0; gi < groups.size(); ++gi)
    {
        if (gi > 0)
        {
            x += style.groupGap;
            separatorX.add(x);
            x += juce::roundToInt(style.separatorThickness) + style.groupGap;
        }
        for (int i = 0; i < groups[gi].size(); ++i)
        {
            auto* c = groups[gi][i];
            if (i > 0)
                x += style.itemGap;
            c->setBounds(x, row.getY(), c->getWidth(), row.getHeight());
            x += c->getWidth();
        }
    }
}

void HorizontalStrip::paint(juce::Graphics& g)
{
    const auto& s = style;
    const auto bounds = getLocalBounds().toFloat();
    // The cache is prepared at the context's physical pixel scale and drawn back scaled down by
    // it, so one cached pixel maps to one device pixel.
    surface.prepare(g.getInternalContext().getPhysicalPixelScaleFactor(), getWidth(), getHeight(),
                    [&s, bounds](juce::Graphics& lg)
                    {
                        ui_core::paintRaisedSurface(lg, bounds, s.cornerRadius, s.background, s.backgroundAlpha,
                                                    s.outline, s.outlineAlpha, s.outlineThickness, s.shadowAlpha,
                                                    s.shadowRadius, s.shadowOffsetY);
                    });
    if (surface.getImage().isValid())
        g.drawImageTransformed(surface.getImage(), juce::AffineTransform::scale(1.0f / surface.getScale()));
    // With no separator alpha, the separators are skipped.
    if (s.separatorAlpha <= 0.0f)
        return;
    g.setColour(s.separatorColour.withMultipliedAlpha(s.separatorAlpha));
    // The inset is a fraction of the height, taken from both top and bottom; e.g. 0.2 on a
    // 40-pixel strip draws the separators from y 8 to 32.
    const float inset = (float) getHeight() * s.separatorInset;
    for (auto x : separatorX)
        g.fillRect(juce::Rectangle<float>((float) x, inset, s.separatorThickness, (float) getHeight() - 2.0f * inset));
}
} // namespace ui_panels
