#include "widgets/InlineComboBoxStyle.h"

#include "design/DesignTokens.h"

namespace ui_core
{
InlineComboBoxStyle InlineComboBoxRoles::Minimal()
{
    const auto& c = DesignTokens::Semantic::color();
    const auto& combo = DesignTokens::Theme::combo();
    const auto& space = DesignTokens::Semantic::space();

    InlineComboBoxStyle s;
    s.valueFont = FontCatalog::ui(FontWeight::SemiBold, 13.0f);
    s.captionFont = FontCatalog::ui(FontWeight::Medium, 11.0f).withExtraKerningFactor(0.1f);
    s.justification = juce::Justification::centred;
    s.captionColour = c[11];
    s.valueColour = c[45];
    s.captionGap = 2;
    s.hoverFill = combo.hoverFill;
    s.hoverFillAlpha = combo.hoverFillAlpha;
    s.hoverBorder = combo.hoverBorder;
    s.hoverBorderAlpha = combo.hoverBorderAlpha;
    s.borderWidth = combo.borderWidth;
    s.cornerRadius = combo.cornerRadius;
    s.innerMarginX = space[0];
    s.innerMarginY = space[4];
    s.popup.font = s.valueFont;
    s.popup.backgroundColour = c[4];
    s.popup.textColour = c[8];
    s.popup.highlightedTextColour = c[7];
    s.popup.highlightedBackgroundColour = DesignTokens::Theme::field().background.withAlpha(0.6f);
    return s;
}
} // namespace ui_core
