#include "editor/DialogCard.h"

#include "design/DesignTokens.h"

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

juce::TextLayout layoutBody(const juce::String& text, float width, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::topLeft);
    attributed.setWordWrap(juce::AttributedString::byWord);
    attributed.setLineSpacing(kLineSpacing);
    attributed.append(text, bodyFont(), colour);
    juce::TextLayout layout;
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
    g.drawRoundedRectangle(bounds.reduced(thickness * 0.5f), corner, thickness);
}
} // namespace dialog_card
