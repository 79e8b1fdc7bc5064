#include "widgets/TooltipDisplayStyle.h"

#include "design/DesignTokens.h"

namespace ui_core
{
TooltipDisplayStyle TooltipDisplayRoles::StatusLine()
{
    const auto& c = DesignTokens::Semantic::color();
    TooltipDisplayStyle s;
    // Background and outline keep panel colours but are switched off by alpha 0 and thickness 0.
    s.backgroundColour = c[1];
    s.textColour = c[31];
    s.font = FontCatalog::fontFor(FontCatalog::nunitoMedium(), 16.05f).withExtraKerningFactor(0.05f);
    s.horizontalPadding = DesignTokens::Semantic::space()[1];
    s.cornerRadius = 0.0f;
    s.outlineColour = c[17];
    s.outlineThickness = 0.0f;
    s.backgroundAlpha = 0.0f;
    return s;
}
} // namespace ui_core
