/*
 * Defines fixed typography roles as function-local statics and turns a role into a TypeStyle. The
 * conversion chooses an embedded typeface from the role's family and weight and scales the UI
 * family. Roles do not depend on the theme generation and are never rebuilt.
 */
#include "design/Typography.h"

#include "design/FontCatalog.h"

namespace DesignTokens::Typography
{
namespace
{
// These values are stored in Role.category, and make does not read them.
enum Category : std::uint8_t
{
    kBody = 0,
    kButton = 1,
    kCaption = 2,
    kHeading = 3,
    kCode = 4
};
} // namespace

const Role& body()
{
    // Fields are in Role order: category, family, weight, size, lineHeight, tracking, upperCase.
    static const Role role { kBody, kUiFamily, 2, 15.0f, 22.0f, 0.0f, false };
    return role;
}

const Role& body_small()
{
    static const Role role { kBody, kUiFamily, 2, 12.0f, 18.0f, 0.0f, false };
    return role;
}

const Role& button()
{
    static const Role role { kButton, kUiFamily, 3, 16.0f, 24.0f, 0.0f, false };
    return role;
}

const Role& caption()
{
    static const Role role { kCaption, kUiFamily, 1, 13.0f, 18.0f, 0.05f, false };
    return role;
}

const Role& heading_medium()
{
    static const Role role { kHeading, kUiFamily, 3, 16.0f, 24.0f, 0.0f, false };
    return role;
}

const Role& mono_body()
{
    static const Role role { kCode, kMonoFamily, 2, 13.0f, 18.0f, 0.0f, false };
    return role;
}
} // namespace DesignTokens::Typography

namespace ui_core::typography
{
TypeStyle make(const DesignTokens::Typography::Role& role)
{
    juce::Typeface::Ptr typeface;
    float sizeFactor = 1.0f;

    if (role.family == DesignTokens::Typography::kUiFamily)
    {
        // UI roles scale both the size and the line height. Body becomes a 16.05 font on a 23.54
        // line.
        sizeFactor = 1.07f;
        switch (role.weight)
        {
            // For the UI family, weight 0 selects Bold, 1 Medium, 2 Regular and 3 SemiBold, and
            // any other value falls back to Inter Regular.
            case 0: typeface = FontCatalog::nunitoBold(); break;
            case 1: typeface = FontCatalog::nunitoMedium(); break;
            case 2: typeface = FontCatalog::nunitoRegular(); break;
            case 3: typeface = FontCatalog::nunitoSemiBold(); break;
            default: typeface = FontCatalog::interRegular(); break;
        }
    }
    else if (role.family == DesignTokens::Typography::kMonoFamily)
    {
        switch (role.weight)
        {
            // For the monospaced family, only weight 0 selects the bold face.
            case 0: typeface = FontCatalog::monoBold(); break;
            case 1:
            case 2:
            case 3: typeface = FontCatalog::monoRegular(); break;
            default: typeface = FontCatalog::interRegular(); break;
        }
    }
    else
    {
        // A family that is neither 0 nor 1 gets Inter Regular at a factor of 1.
        typeface = FontCatalog::interRegular();
    }

    TypeStyle style;
    // Tracking is applied as extra kerning on the font and is also copied into the style, so the
    // caption's 0.05 shows in both places.
    style.font = FontCatalog::fontFor(typeface, sizeFactor * role.size).withExtraKerningFactor(role.tracking);
    style.lineHeight = sizeFactor * role.lineHeight;
    style.tracking = role.tracking;
    style.upperCase = role.upperCase;
    return style;
}
} // namespace ui_core::typography
