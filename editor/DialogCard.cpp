/*
 * Draws the card that the editor's dialogs share. paintCard fills a rounded rectangle in a colour
 * from the semantic token tables and strokes its outline. paintCardWithText then adds a one-line
 * title and word-wrapped body text inside kPadding. Fonts, colours and the title gap are read from
 * the token tables on every call, so each paint uses the tables as they are at that moment. Body
 * text goes through layoutText, which callers can also use to measure text with the same wrapping
 * and line spacing the card draws with.
 */
#include "editor/DialogCard.h"

#include "design/DesignTokens.h"

#include <cmath>

namespace dialog_card
{
namespace
{
// The heading and body sizes of the type scale (18 and 14 px) drawn 7 % larger, as every UI role is.
constexpr float kTitleFontHeight = 19.26f;
constexpr float kBodyFontHeight = 14.98f;
constexpr float kLineSpacing = 1.2f;

// Semantic table entries the card draws with.
constexpr size_t kSurfaceColour = 1, kTitleColour = 8, kBodyColour = 11, kOutlineColour = 17;
constexpr size_t kCornerShape = 7, kOutlineThickness = 1;
constexpr size_t kGapBelowTitleSpace = 7;
} // namespace

juce::Font titleFont()
{
    return ui_core::FontCatalog::fontFor(ui_core::FontCatalog::nunitoSemiBold(), kTitleFontHeight);
}

juce::Font bodyFont()
{
    return ui_core::FontCatalog::fontFor(ui_core::FontCatalog::nunitoRegular(), kBodyFontHeight);
}

juce::Colour titleColour() { return DesignTokens::Semantic::color()[kTitleColour]; }
juce::Colour bodyColour() { return DesignTokens::Semantic::color()[kBodyColour]; }
// The gap comes from the space table as an int, so a fractional token would be truncated here.
int gapBelowTitle() { return DesignTokens::Semantic::space()[kGapBelowTitleSpace]; }

juce::TextLayout layoutBody(const juce::String& text, float width, juce::Colour colour)
{
    return layoutText(text, bodyFont(), width, colour);
}

juce::TextLayout layoutText(const juce::String& text, const juce::Font& font, float width, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::topLeft);
    attributed.setWordWrap(juce::AttributedString::byWord);
    attributed.setLineSpacing(kLineSpacing);
    attributed.append(text, font, colour);
    juce::TextLayout layout;
    // The width is clamped to at least 1 px, so a zero or negative box still gets a layout instead
    // of an empty one.
    layout.createLayout(attributed, juce::jmax(1.0f, width));
    return layout;
}

void paintCard(juce::Graphics& g, juce::Rectangle<float> bounds)
{
    namespace Semantic = DesignTokens::Semantic;
    const float corner = Semantic::shape()[kCornerShape];
    const float thickness = Semantic::thickness()[kOutlineThickness];
    g.setColour(Semantic::color()[kSurfaceColour]);
    g.fillRoundedRectangle(bounds, corner);
    g.setColour(Semantic::color()[kOutlineColour]);
    // A stroke is centred on its path, so insetting by half the thickness keeps the whole outline
    // inside bounds; a 1 px outline is drawn on a rectangle inset by 0.5 px.
    g.drawRoundedRectangle(bounds.reduced(thickness * 0.5f), corner, thickness);
}

void paintCardWithText(juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title,
                       const juce::String& body)
{
    paintCard(g, bounds);
    const auto inner = bounds.reduced((float) kPadding);
    const auto font = titleFont();
    // The title band is rounded up to whole pixels: a 19.26 px font gives a 20 px band, and the
    // body starts 20 px plus the gap below the padding's top.
    const float titleHeight = std::ceil(font.getHeight());
    g.setColour(titleColour());
    g.setFont(font);
    // The title gets only one line: text wider than the card is cut with an ellipsis, not wrapped.
    g.drawText(title, inner.withHeight(titleHeight), juce::Justification::centredLeft, true);

    const auto layout = layoutBody(body, inner.getWidth(), bodyColour());
    const float bodyTop = inner.getY() + titleHeight + (float) gapBelowTitle();
    // The box is as tall as the laid-out text, so the body lines fall exactly where the layout
    // placed them below the title.
    layout.draw(g, { inner.getX(), bodyTop, inner.getWidth(), layout.getHeight() });
}
} // namespace dialog_card
