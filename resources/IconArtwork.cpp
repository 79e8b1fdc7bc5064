/*
 * Defines the icon and logo SVG sources as string literals joined at compile time. The three
 * transport icons are public constants. The six logo layers sit in an unnamed namespace and are
 * reached only through logoLayers(), which returns them in drawing order. A local macro gives
 * every layer the same svg wrapper and canvas, so the layers line up when drawn over one another.
 */
#include "resources/IconArtwork.h"

namespace IconArtwork
{
// Adjacent raw literals join into one string, so each constant is a complete SVG document.
const char* const play =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
    R"(<path fill="#000000" d="M6 4v16a1 1 0 0 0 1.524 .852l13 -8a1 1 0 0 0 0 -1.704l-13 -8a1 1 0 0 0 -1.524 .852z"/>)"
    R"(</svg>)";

// Two rounded bars of equal size placed side by side.
const char* const freeze =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
    R"(<path fill="#000000" d="M6 5m0 1a1 1 0 0 1 1 -1h2a1 1 0 0 1 1 1v12a1 1 0 0 1 -1 1h-2a1 1 0 0 1 -1 -1z"/>)"
    R"(<path fill="#000000" d="M14 5m0 1a1 1 0 0 1 1 -1h2a1 1 0 0 1 1 1v12a1 1 0 0 1 -1 1h-2a1 1 0 0 1 -1 -1z"/>)"
    R"(</svg>)";

// Stroked rather than filled: the svg element sets fill none and a one-unit black stroke, which
// its paths inherit.
const char* const save =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" )"
    R"(stroke="#000000" stroke-width="1" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<path d="M6 4h10l4 4v10a2 2 0 0 1 -2 2h-12a2 2 0 0 1 -2 -2v-12a2 2 0 0 1 2 -2"/>)"
    R"(<path d="M12 14m-2 0a2 2 0 1 0 4 0a2 2 0 1 0 -4 0"/>)"
    R"(<path d="M14 4l0 4l-6 0l0 -4"/>)"
    R"(</svg>)";

namespace
{
// Wraps a layer's markup in an svg element whose width and height equal its view box; it is
// undefined again after the last layer so it stays inside this file.
#define ONDREL_LOGO_SVG(body) \
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="6.35" height="6.35" viewBox="0 0 6.35 6.35">)" body "</svg>"

// Head and shoulders.
const char* const kSilhouette = ONDREL_LOGO_SVG(
    R"(<ellipse cx="3.175" cy="2.75" rx="1.45" ry="1.7" fill="#000000"/>)"
    R"(<path fill="#000000" d="M0.75 6.35c0.1 -1.25 1.05 -1.95 2.425 -1.95s2.325 0.7 2.425 1.95z"/>)");

// Swept hair over the brow.
const char* const kHair = ONDREL_LOGO_SVG(
    R"(<path fill="#000000" d="M1.6 2.55c-0.15 -1.3 0.6 -2.05 1.65 -2.05c1.15 0 1.75 0.7 1.55 1.95)"
    R"(c-0.35 -0.55 -0.95 -0.85 -1.75 -0.85c-0.65 0 -1.1 0.35 -1.45 0.95z"/>)");

// Eyes and mouth cut out of the face.
const char* const kFeatures = ONDREL_LOGO_SVG(
    R"(<ellipse cx="2.6" cy="2.85" rx="0.22" ry="0.16" fill="#000000"/>)"
    R"(<ellipse cx="3.75" cy="2.85" rx="0.22" ry="0.16" fill="#000000"/>)"
    R"(<path fill="none" stroke="#000000" stroke-width="0.14" stroke-linecap="round" d="M2.75 3.85q0.425 0.25 0.85 0"/>)");

// Collar line across the shoulders.
const char* const kCollar = ONDREL_LOGO_SVG(
    R"(<path fill="none" stroke="#000000" stroke-width="0.16" stroke-linecap="round" stroke-linejoin="round")"
    R"( d="M2.35 4.75l0.825 0.85l0.825 -0.85"/>)");

// Neck shadow separating head from shoulders.
const char* const kNeckShadow = ONDREL_LOGO_SVG(
    R"(<path fill="#000000" d="M2.45 4.3c0.45 0.3 1 0.3 1.45 0l0.05 0.25c-0.5 0.35 -1.05 0.35 -1.55 0z"/>)");

// Headphones: the accent layer.
const char* const kHeadphones = ONDREL_LOGO_SVG(
    R"(<path fill="none" stroke="#000000" stroke-width="0.22" stroke-linecap="round")"
    R"( d="M1.45 2.9c-0.05 -1.55 0.7 -2.45 1.725 -2.45s1.775 0.9 1.725 2.45"/>)"
    R"(<rect x="1.15" y="2.55" width="0.5" height="0.95" rx="0.2" fill="#000000"/>)"
    R"(<rect x="4.7" y="2.55" width="0.5" height="0.95" rx="0.2" fill="#000000"/>)");

#undef ONDREL_LOGO_SVG
} // namespace

// A function-local static built on first call; index 0 is the silhouette at the bottom, index 5
// the headphones on top.
const std::array<const char*, 6>& logoLayers()
{
    static const std::array<const char*, 6> layers { kSilhouette, kHair, kFeatures, kCollar, kNeckShadow, kHeadphones };
    return layers;
}
} // namespace IconArtwork
