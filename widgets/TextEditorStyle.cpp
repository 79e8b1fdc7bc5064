/*
 * Builds the artist-name field style from the theme's field tokens. The font comes from body
 * typography, and the caret colour and background alpha come from indexed semantic tokens. The
 * remaining alphas, the indents and the scroll bar thumb colour are fixed numbers.
 */
#include "widgets/TextEditorStyle.h"

#include "design/DesignTokens.h"

namespace ui_core
{
TextEditorStyle TextEditorRoles::ArtistNameField()
{
    const auto& field = DesignTokens::Theme::field();
    TextEditorStyle s;
    s.font = typography::make(DesignTokens::Typography::body()).font;
    s.justification = juce::Justification::centredLeft;
    s.textColour = field.text;
    s.highlightColour = field.accent;
    s.caretColour = DesignTokens::Semantic::color()[49];
    s.backgroundColour = field.background;
    s.outlineColour = field.border;
    s.focusedOutlineColour = field.focus;
    s.shadowColour = field.innerBackground;
    s.scrollBarThumbColour = juce::Colours::grey.withAlpha(0.3f);
    s.backgroundAlpha = DesignTokens::Semantic::opacity()[6];
    s.highlightAlpha = 0.3f;
    s.outlineAlpha = 0.7f;
    s.focusedOutlineAlpha = 0.9f;
    s.shadowAlpha = 0.5f;
    s.leftIndent = 8;
    s.topIndent = 4;
    return s;
}
} // namespace ui_core
