/*
 * Caption style: an 11 px medium UI font with extra kerning, upper case, centred, no background,
 * no margins and a 14 px minimum height. Both colours come from indexed semantic tokens.
 */
#include "widgets/TextLabelStyle.h"

#include "design/DesignTokens.h"

namespace ui_core
{
TextLabelStyle TextLabelRoles::ControlCaption()
{
    const auto& c = DesignTokens::Semantic::color();
    TextLabelStyle s;
    s.font = FontCatalog::ui(FontWeight::Medium, 11.0f).withExtraKerningFactor(0.1f);
    s.justification = juce::Justification::centred;
    s.upperCase = true;
    s.textColour = c[11];
    s.disabledTextColour = c[12];
    s.background = juce::Colours::transparentBlack;
    s.innerMarginX = 0;
    s.innerMarginY = 0;
    s.minimumHeight = 14;
    return s;
}
} // namespace ui_core
