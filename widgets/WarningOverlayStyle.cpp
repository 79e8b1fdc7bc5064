#include "widgets/WarningOverlayStyle.h"

#include "design/DesignTokens.h"

namespace ui_core
{
WarningOverlayStyle WarningOverlayRoles::SidechainDisconnected()
{
    const auto& c = DesignTokens::Semantic::color();
    const auto& space = DesignTokens::Semantic::space();
    // The card's text runs a size above the kit's roles (18, 14 and 11 px nominal, drawn 7 % larger like every UI
    // role), so the body and diagram take the small body typeface at their own heights.
    const auto smallBody = typography::make(DesignTokens::Typography::body_small()).font;

    WarningOverlayStyle s;
    s.backgroundColour = c[1];
    s.outlineColour = c[17];
    s.cornerRadius = DesignTokens::Semantic::shape()[7];
    s.outlineThickness = DesignTokens::Semantic::thickness()[1];
    s.padding = 24;
    s.titleGap = space[7];
    s.titleColour = c[8];
    s.titleFont = FontCatalog::fontFor(FontCatalog::nunitoSemiBold(), 19.26f);
    s.bodyColour = c[11];
    s.bodyFont = smallBody.withHeight(14.98f);
    s.diagramBoxColour = c[8];
    s.diagramArrowColour = c[11];
    s.diagramFont = smallBody.withHeight(11.77f);
    s.diagramHeight = 100;
    s.sectionGap = space[8];
    return s;
}
} // namespace ui_core
