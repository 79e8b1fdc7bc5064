/*
 * Fills the latency box style from design tokens. It uses a monospaced value and a kerned caption,
 * and nothing is painted when idle. Fill alpha rises with each state: 0.3 on hover, 0.5 while
 * dragging, 0.8 while editing. One spacing step is used as the margin on both axes.
 */
#include "widgets/NumberBoxStyle.h"

#include "design/DesignTokens.h"

namespace ui_core
{
NumberBoxStyle NumberBoxRoles::LatencyCompensation()
{
    const auto& c = DesignTokens::Semantic::color();
    const int margin = DesignTokens::Semantic::space()[4];

    NumberBoxStyle s;
    s.valueFont = FontCatalog::mono(FontWeight::Regular, 15.0f);
    s.captionFont = FontCatalog::ui(FontWeight::Medium, 11.0f).withExtraKerningFactor(0.1f);
    s.justification = juce::Justification::centred;
    s.captionColour = c[11];
    s.valueColour = c[45];
    s.editingTextColour = c[9];
    s.captionGap = 2;
    s.idleFill = juce::Colours::transparentBlack;
    s.idleFillAlpha = 0.0f;
    s.hoverFill = c[2];
    s.hoverFillAlpha = 0.3f;
    s.dragFill = c[2];
    s.dragFillAlpha = 0.5f;
    s.editingFill = c[0];
    s.editingFillAlpha = 0.8f;
    s.idleBorder = juce::Colours::transparentBlack;
    s.idleBorderAlpha = 0.0f;
    s.hoverBorder = c[17];
    s.hoverBorderAlpha = 0.6f;
    s.editingBorder = c[45];
    s.editingBorderAlpha = 0.8f;
    s.borderWidth = 1.0f;
    s.cornerRadius = 4.0f;
    s.innerMarginX = margin;
    s.innerMarginY = margin;
    // Gives 400 px of drag for the full range, or 4000 px with shift.
    s.dragSensitivity = 4.0f;
    // Empty, replacing the default " samples", so values show as bare numbers.
    s.valueSuffix = {};
    return s;
}
} // namespace ui_core
