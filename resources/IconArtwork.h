// Vector artwork compiled into the module: the transport icons and the six layers of the maker's portrait logo.
// Everything is drawn in opaque black so that the buttons can tint it by replacing that colour. Strokes use
// "#000000": JUCE's SVG parser turns a "currentColor" stroke into a transparent one.
#pragma once

#include <array>

namespace IconArtwork
{
// 24 by 24 view box each.
extern const char* const play;
extern const char* const freeze;
extern const char* const save;

// Layer 0 is the bottom. Drawn on a 6.35 by 6.35 unit canvas whose units are the drawable's own (width and height
// equal the view box), as MultiLayerLogoButton scales that canvas onto its logo box.
const std::array<const char*, 6>& logoLayers();
} // namespace IconArtwork
