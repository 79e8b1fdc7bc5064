/*
 * Builds the dark display settings card style and fills every field of DisplaySettingsStyle.
 * Colours, corner radii, border thickness and gaps come from the semantic design token tables, the
 * fonts from typography presets, and the combo and button looks from their neutral dark roles. The
 * card, row and control sizes are fixed pixel values. Each call reads the tokens afresh, so
 * calling it again after a theme change picks up the new colours.
 */
#include "editor/DisplaySettingsStyle.h"

#include "design/DesignTokens.h"

namespace ui_core
{
DisplaySettingsStyle DisplaySettingsRoles::Dark()
{
    const auto& c = DesignTokens::Semantic::color();
    const auto& shape = DesignTokens::Semantic::shape();
    const auto& space = DesignTokens::Semantic::space();
    // Made once so that the label and value fonts share the same small body typography.
    const auto bodySmall = typography::make(DesignTokens::Typography::body_small());

    DisplaySettingsStyle s;
    s.cardColour = c[1];
    s.borderColour = c[17];
    s.cardCornerRadius = shape[7];
    s.borderThickness = DesignTokens::Semantic::thickness()[1];
    s.padding = 24;
    s.cardWidth = 360;
    s.titleColour = c[8];
    s.titleFont = typography::make(DesignTokens::Typography::heading_medium()).font;
    s.sectionColour = c[11];
    s.sectionFont = typography::make(DesignTokens::Typography::caption()).font;
    s.sectionHeight = 14;
    s.labelColour = c[11];
    s.labelFont = bodySmall.font;
    s.valueColour = c[8];
    s.valueFont = bodySmall.font;
    s.trackColour = c[16];
    s.thumbColour = c[8];
    s.rowHeight = 20;
    s.gap = space[7];
    s.swatchWidth = 20;
    s.smallCornerRadius = shape[1];
    s.comboStyle = ComboBoxRoles::NeutralDark();
    s.comboHeight = 28;
    s.comboWidth = 170;
    s.disabledTextAlpha = DesignTokens::ContrastLevels::dimmedTextAlpha();
    s.buttonStyle = TextButtonRoles::NeutralDark();
    s.buttonHeight = 28;
    s.buttonSpacing = space[6];
    return s;
}
} // namespace ui_core
