/*
 * Defines the catalog's typeface accessors through a macro. Each accessor parses one embedded font
 * resource on its first call into a function-local static and returns that same pointer
 * afterwards. fontFor turns a typeface and a height into a font, and ui and mono choose the
 * typeface they pass to it.
 */
#include "design/FontCatalog.h"

#include <BinaryData.h>

namespace ui_core
{
namespace
{
juce::Typeface::Ptr load(const char* data, int size)
{
    // The font is parsed from the in-memory resource bytes rather than looked up among the
    // installed fonts.
    return juce::Typeface::createSystemTypefaceFor(data, (size_t) size);
}
} // namespace

// The function-local static gives one parse per accessor, and C++ initialises such statics only
// once even under concurrent first calls. resource##Size pastes the size symbol's name, so each
// resource name needs a matching Size entry in BinaryData.
#define ONDREL_EMBEDDED_TYPEFACE(function, resource)                                \
    juce::Typeface::Ptr FontCatalog::function()                                    \
    {                                                                              \
        static const juce::Typeface::Ptr typeface = load(BinaryData::resource,     \
                                                         BinaryData::resource##Size); \
        return typeface;                                                           \
    }

ONDREL_EMBEDDED_TYPEFACE(interRegular, InterRegular_ttf)
ONDREL_EMBEDDED_TYPEFACE(interMedium, InterMedium_ttf)
ONDREL_EMBEDDED_TYPEFACE(interSemiBold, InterSemiBold_ttf)
ONDREL_EMBEDDED_TYPEFACE(interBold, InterBold_ttf)
ONDREL_EMBEDDED_TYPEFACE(nunitoRegular, NunitoRegular_ttf)
ONDREL_EMBEDDED_TYPEFACE(nunitoMedium, NunitoMedium_ttf)
ONDREL_EMBEDDED_TYPEFACE(nunitoSemiBold, NunitoSemiBold_ttf)
ONDREL_EMBEDDED_TYPEFACE(nunitoBold, NunitoBold_ttf)
ONDREL_EMBEDDED_TYPEFACE(monoRegular, SpaceMonoRegular_ttf)
ONDREL_EMBEDDED_TYPEFACE(monoBold, SpaceMonoBold_ttf)

#undef ONDREL_EMBEDDED_TYPEFACE

juce::Font FontCatalog::fontFor(juce::Typeface::Ptr typeface, float height)
{
    // A null typeface falls back to the default font at the requested height instead of failing.
    if (typeface == nullptr)
        return juce::Font(height);
    return juce::Font(typeface).withHeight(height);
}

juce::Font FontCatalog::ui(FontWeight weight, float height)
{
    return fontFor(weight == FontWeight::SemiBold ? interSemiBold() : interMedium(), height);
}

// The weight parameter is ignored, so every weight gets the regular monospaced face.
juce::Font FontCatalog::mono(FontWeight, float height)
{
    return fontFor(monoRegular(), height);
}
} // namespace ui_core
