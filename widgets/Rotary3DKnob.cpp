/*
 * Draws a rotary slider in two layers and turns mouse and double-click input into drag state or an
 * inline text entry. The static chrome (track, shaded body, rim) is drawn by renderChromeWithRim
 * into two cached images: one with a normal rim and one brighter for hover or drag. The images are
 * made at physical pixel size and rebuilt only when the style, size or display scale changes.
 * paint then draws the cached image, and on top of it the parts that follow the value: value arc,
 * pointer, hover tint and text-entry backdrop. geometry() supplies the sizes for both layers, so
 * they line up.
 */
#include "widgets/Rotary3DKnob.h"

#include <cmath>

namespace ui_core
{
namespace
{
constexpr float kHalfPi = juce::MathConstants<float>::halfPi;

juce::Path arc(float cx, float cy, float radius, float from, float to)
{
    juce::Path p;
    // The style measures angles from 3 o'clock, JUCE from 12 o'clock.
    p.addCentredArc(cx, cy, radius, radius, 0.0f, from + kHalfPi, to + kHalfPi, true);
    return p;
}
} // namespace

// Both horizontal and vertical drags turn the knob, and no text box is shown. Content bounds are
// set here even though the size is still zero; resized() sets them again.
Rotary3DKnob::Rotary3DKnob(const Rotary3DStyle& initialStyle)
    : juce::Slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox), style(initialStyle)
{
    setWantsKeyboardFocus(true);
    updateContentBounds();
}

// Cancels an open entry without committing, so the editor leaves its parent before this slider
// goes.
Rotary3DKnob::~Rotary3DKnob()
{
    if (textEntry.isActive())
        textEntry.end(false);
}

void Rotary3DKnob::setStyle(const Rotary3DStyle& newStyle)
{
    // An unchanged style keeps the cached chrome; any change invalidates it, because colours,
    // track width and angles are baked into the images.
    if (newStyle == style)
        return;
    style = newStyle;
    updateContentBounds();
    chromeValid = false;
    repaint();
}

double Rotary3DKnob::norm()
{
    // A zero or inverted range returns 0, so the proportion is never taken of an empty range;
    // otherwise the result is clamped to 0..1.
    if (getMaximum() <= getMinimum())
        return 0.0;
    return juce::jlimit(0.0, 1.0, valueToProportionOfLength(getValue()));
}

void Rotary3DKnob::updateContentBounds()
{
    contentBounds = getLocalBounds().reduced(juce::jmax(0, style.contentInset));
}

Rotary3DKnob::Geometry Rotary3DKnob::geometry() const
{
    const auto bounds = getLocalBounds().toFloat();
    Geometry g {};
    // Sizes scale with the shorter side of the full local bounds. For 80×60: c = 60, bodyRadius =
    // 21.6, and with a track width of 3, trackRadius = 28.5, so the stroke stays inside.
    g.c = juce::jmin(bounds.getWidth(), bounds.getHeight());
    g.cx = bounds.getCentreX();
    g.cy = bounds.getCentreY();
    g.bodyRadius = 0.36f * g.c;
    g.trackRadius = 0.5f * g.c - 0.5f * style.trackWidth;
    // Components of 60 px or less get a thinner rim, and the pointer is widened by 1.5 instead of
    // 2.
    g.rimWidth = g.c <= 60.0f ? 0.8f : 1.0f;

    // Example: pointerWidth 2 at c = 60 gives pw = 3, which is capped at bodyRadius/2 = 10.8, so
    // width 3 and corner 1.5. A pw below 2 is floored at width 2 with corner 1.
    float pw = style.pointerWidth * (g.c <= 60.0f ? 1.5f : 2.0f);
    if (pw < 2.0f)
    {
        g.pointerWidth = 2.0f;
        g.pointerCorner = 1.0f;
    }
    else
    {
        g.pointerWidth = juce::jmin(pw, g.bodyRadius / 2.0f);
        g.pointerCorner = g.pointerWidth / 2.0f;
    }
    return g;
}

void Rotary3DKnob::renderChromeWithRim(juce::Graphics& g, float rimAlpha) const
{
    const auto geo = geometry();
    const float R = geo.bodyRadius;
    const float cx = geo.cx, cy = geo.cy;

    // A track radius of zero or less, which happens when the track is wider than the component,
    // skips the track.
    if (geo.trackRadius > 0.0f)
    {
        auto colour = style.trackColour;
        // A fully transparent track colour stands for "unset" and is replaced by grey with each
        // channel divided by 1.3.
        if (colour.getAlpha() == 0)
        {
            const auto grey = juce::Colours::grey;
            colour = juce::Colour((juce::uint8) (grey.getRed() / 1.3f), (juce::uint8) (grey.getGreen() / 1.3f),
                                  (juce::uint8) (grey.getBlue() / 1.3f));
        }
        g.setColour(colour);
        g.strokePath(arc(cx, cy, geo.trackRadius, style.startAngle, style.endAngle),
                     juce::PathStrokeType(style.trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const juce::Rectangle<float> body(cx - R, cy - R, 2.0f * R, 2.0f * R);
    g.setColour(style.bodyColour);
    g.fillEllipse(body);

    {
        // The shading gradients are clipped to the body circle, so filling the body twice only
        // tints inside it: it darkens toward the bottom and adds a faint white sheen at the top.
        juce::Graphics::ScopedSaveState saved(g);
        juce::Path clip;
        clip.addEllipse(body);
        g.reduceClipRegion(clip);
        g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.08f), cx, cy + 0.6f * R,
                                               juce::Colours::transparentBlack, cx, cy - 0.3f * R, false));
        g.fillEllipse(body);
        g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.06f), cx, cy - 0.7f * R,
                                               juce::Colours::white.withAlpha(0.0f), cx, cy + 0.2f * R, false));
        g.fillEllipse(body);
    }

    const float rim = geo.rimWidth;
    // The rim fades from white at rimAlpha at the upper left to clear at the lower right. The
    // ellipse is shrunk by half the rim width so the stroke stays inside the body.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(rimAlpha), cx - 0.5f * R, cy - 0.6f * R,
                                           juce::Colours::white.withAlpha(0.0f), cx + 0.6f * R, cy + 0.5f * R, false));
    g.drawEllipse(body.reduced(rim / 2.0f), rim);
}

void Rotary3DKnob::ensureChrome(float scale)
{
    // Image size is in physical pixels; for example, a 40×40 knob at scale 2 needs 80×80 images.
    const int w = juce::roundToInt((float) getWidth() * scale);
    const int h = juce::roundToInt((float) getHeight() * scale);
    if (chromeValid && std::abs(scale - chromeScale) < 0.01f && chromeNormal.getWidth() == w
        && chromeNormal.getHeight() == h)
        return;

    // Marked invalid before the size check, so a zero-sized knob leaves chromeValid false and
    // paint skips the images.
    chromeValid = false;
    if (w <= 0 || h <= 0)
        return;

    auto render = [this, w, h, scale](float rimAlpha) {
        // Each image starts cleared and transparent. The scale transform lets renderChromeWithRim
        // work in logical coordinates.
        juce::Image image(juce::Image::ARGB, w, h, true);
        juce::Graphics ig(image);
        ig.addTransform(juce::AffineTransform::scale(scale));
        renderChromeWithRim(ig, rimAlpha);
        return image;
    };
    // Rim alpha 0.12 is used when idle and 0.2 for hover or drag.
    chromeNormal = render(0.12f);
    chromeHighlighted = render(0.2f);
    chromeScale = scale;
    chromeValid = true;
}

void Rotary3DKnob::paint(juce::Graphics& g)
{
    const auto geo = geometry();
    // The display's physical scale decides the cache resolution. Drawing with the inverse scale
    // maps the image back onto logical bounds.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (getWidth() > 0 && getHeight() > 0)
    {
        ensureChrome(scale);
        if (chromeValid)
        {
            const auto& image = (hovered || dragging) ? chromeHighlighted : chromeNormal;
            if (scale == 1.0f)
                g.drawImageAt(image, 0, 0);
            else
                g.drawImageTransformed(image, juce::AffineTransform::scale(1.0f / scale));
        }
    }

    const float n = (float) norm();
    // Example with the default angles of 0.75π and 2.25π: n = 0.5 gives 1.5π, which is 12 o'clock.
    const float valueAngle = style.startAngle + n * (style.endAngle - style.startAngle);

    if (geo.trackRadius > 0.0f)
    {
        // The value arc uses the pointer colour when valueColour is fully transparent.
        g.setColour(style.valueColour.getAlpha() != 0 ? style.valueColour : style.pointerColour);
        g.strokePath(arc(geo.cx, geo.cy, geo.trackRadius, style.startAngle, valueAngle),
                     juce::PathStrokeType(style.trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const float R = geo.bodyRadius;
    const juce::Rectangle<float> body(geo.cx - R, geo.cy - R, 2.0f * R, 2.0f * R);

    if (isVisible() && isEnabled())
    {
        juce::Path pointer;
        // Unrotated, the pointer runs from 0.92R to 0.30R above the centre, pointing to 12
        // o'clock; adding halfPi lines it up with valueAngle.
        pointer.addRoundedRectangle(geo.cx - geo.pointerWidth / 2.0f, geo.cy - 0.92f * R, geo.pointerWidth,
                                    0.62f * R, geo.pointerCorner);
        pointer.applyTransform(juce::AffineTransform::rotation(valueAngle + kHalfPi, geo.cx, geo.cy));

        // The shadow, fill and highlight of the pointer are clipped to the body. The shadow is
        // offset down and right, the highlight up and left.
        juce::Graphics::ScopedSaveState saved(g);
        juce::Path clip;
        clip.addEllipse(body);
        g.reduceClipRegion(clip);
        g.setColour(juce::Colours::black.withAlpha(0.18f));
        g.fillPath(pointer, juce::AffineTransform::translation(0.5f, 0.8f));
        g.setColour(style.pointerColour);
        g.fillPath(pointer);
        g.setColour(juce::Colours::white.withAlpha(0.15f));
        g.fillPath(pointer, juce::AffineTransform::translation(-0.3f, -0.5f));
    }

    // Hover and drag add a faint white tint over the body, slightly stronger while dragging.
    if (dragging || hovered)
    {
        g.setColour(juce::Colours::white.withAlpha(dragging ? 0.06f : 0.04f));
        g.fillEllipse(body);
    }

    // The knob paints the entry's backdrop only when the editor sits on the knob itself; an
    // overlay parent gets a separate Backdrop component instead.
    if (textEntry.isActive() && (textEntry.getOverlayParent() == nullptr || textEntry.getOverlayParent() == this))
    {
        // The 2-px margin around the entry reaches past the knob's edge, where the clip would cut the rounded
        // corners off; kept to the knob, the whole rounded shape shows.
        const auto area = textEntry.editorBounds().expanded(2).getIntersection(getLocalBounds());
        g.setColour(textEntry.getStyle().backdropColour);
        g.fillRoundedRectangle(area.toFloat(), textEntry.getStyle().backdropCornerRadius);
    }
}

void Rotary3DKnob::resized()
{
    // Cached chrome is tied to the old size, and an open editor has to follow the new bounds.
    juce::Slider::resized();
    updateContentBounds();
    chromeValid = false;
    textEntry.reposition();
}

void Rotary3DKnob::mouseEnter(const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter(e);
    // The hover flag picks the highlighted chrome and the tint.
    hovered = true;
    repaint();
}

void Rotary3DKnob::mouseExit(const juce::MouseEvent& e)
{
    juce::Slider::mouseExit(e);
    hovered = false;
    repaint();
}

// While the entry is open, a click neither starts a drag nor reaches the slider.
void Rotary3DKnob::mouseDown(const juce::MouseEvent& e)
{
    if (textEntry.isActive())
        return;
    dragging = true;
    juce::Slider::mouseDown(e);
    repaint();
}

void Rotary3DKnob::mouseUp(const juce::MouseEvent& e)
{
    juce::Slider::mouseUp(e);
    dragging = false;
    repaint();
}

// The base double-click handling is never called, so either the callback or the text entry takes
// the gesture.
void Rotary3DKnob::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (onDoubleClick)
        onDoubleClick(e);
    else
        textEntry.tryStart();
}

void Rotary3DKnob::valueChanged()
{
    juce::Slider::valueChanged();
}
} // namespace ui_core
