/*
 * Builds the semantic token tables. The colour table comes from 71 picks, each naming a scale, a
 * step and a contrast kind, and these are resolved through the scale functions whenever the cached
 * table is built. The other tables hold constants but still sit in a TokenCache, so a generation
 * bump rebuilds them with the same values. Callers get references into these caches.
 */
#include "design/SemanticTokens.h"

#include "design/ColourScales.h"
#include "design/TokenCache.h"

namespace DesignTokens::Semantic
{
namespace
{
enum class ScaleName
{
    P,
    S,
    N
};

// Describes how to make one colour entry. The kind only matters for the neutral scale.
struct Pick
{
    ScaleName scale;
    int step;
    ContrastLevels::Kind kind;
};

constexpr auto Pl = ContrastLevels::Kind::Plain;
constexpr auto Fg = ContrastLevels::Kind::Foreground;
constexpr auto St = ContrastLevels::Kind::Stroke;
constexpr auto Su = ContrastLevels::Kind::Surface;
constexpr auto Mu = ContrastLevels::Kind::Muted;

// Primary and secondary picks carry the Plain kind, which resolve never reads for those scales.
constexpr Pick p(int step) { return { ScaleName::P, step, Pl }; }
constexpr Pick s(int step) { return { ScaleName::S, step, Pl }; }
constexpr Pick n(int step, ContrastLevels::Kind kind) { return { ScaleName::N, step, kind }; }

// Entry i here becomes entry i of the colour table, and the array size must equal the ColourTable
// size of 71. Repeated picks, such as n(0, Pl), give equal colours at different indices.
constexpr std::array<Pick, 71> kColourPicks { {
    n(2, Su), n(1, Su), n(3, Pl), n(4, Pl), n(1, Su), n(0, Su), n(0, Su), p(6), n(8, Fg), p(9),           // 0-9
    n(1, Pl), n(5, Fg), n(4, Mu), n(0, Pl), n(0, Pl), n(0, Pl), n(3, St), n(2, St), n(4, St), p(5),       // 10-19
    p(6), p(7), p(10), p(6), p(5), s(6), s(7), s(10), s(6), n(0, Su),                                    // 20-29
    n(9, Fg), n(6, Fg), n(3, St), p(5), p(8), n(0, Pl), p(4), n(5, Pl), p(6), n(7, Pl),                  // 30-39
    n(8, Pl), n(3, Su), n(4, Su), n(5, Su), n(0, Pl), p(6), p(7), p(5), p(10), s(6),                     // 40-49
    s(7), s(5), s(10), n(0, Pl), p(6), n(8, Fg), p(7), n(1, Pl), n(4, Mu), n(1, Su),                     // 50-59
    p(7), s(7), p(4), p(8), n(0, Su), n(1, Su), n(2, Su), n(8, Fg), n(3, St), n(0, Pl),                  // 60-69
    n(8, Pl),                                                                                            // 70
} };

juce::Colour resolve(const Pick& pick)
{
    switch (pick.scale)
    {
        case ScaleName::P: return Scale::primary(pick.step);
        case ScaleName::S: return Scale::secondary(pick.step);
        case ScaleName::N: break;
    }
    // The N case breaks out of the switch to reach this line, which is the only place the contrast
    // kind is applied.
    return Scale::neutral(pick.step, pick.kind);
}
} // namespace

float DimensionTable::entry(int index) const noexcept
{
    // Indexes 0 to 5 return whole-pixel sizes as floats, 6 to 8 return ratios, and anything else
    // returns 0. In the table built below, entry(7) is ratios[1] = 3.75.
    if (index >= 0 && index < 6)
        return (float) sizes[(size_t) index];
    if (index >= 6 && index < 9)
        return ratios[(size_t) (index - 6)];
    return 0.0f;
}

const ColourTable& color()
{
    static TokenCache<ColourTable> cache;
    // The builder runs only when the cache is empty or the generation has moved on. Resolving
    // reads the overrides at that moment, so the colours reflect the hue, saturation and contrast
    // in effect at build time.
    return cache.get([] {
        ColourTable table;
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = resolve(kColourPicks[i]);
        return table;
    });
}

const OpacityTable& opacity()
{
    static TokenCache<OpacityTable> cache;
    return cache.get([] {
        // This initialiser lists all 32 entries, and their order is the index each caller uses.
        return OpacityTable { 0.4f, 0.6f, 0.8f, 0.4f, 0.6f, 0.8f, 0.4f, 0.6f, 0.6f, 0.4f, 0.6f,
                              0.6f, 0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f,
                              0.0f, 0.0f, 1.0f, 0.8f, 0.6f, 0.4f, 0.15f, 0.1f, 0.05f, 0.0f };
    });
}

const ShapeTable& shape()
{
    static TokenCache<ShapeTable> cache;
    return cache.get([] { return ShapeTable { 0.0f, 2.0f, 4.0f, 6.0f, 8.0f, 8.0f, 10.0f, 12.0f }; });
}

const SpaceTable& space()
{
    static TokenCache<SpaceTable> cache;
    return cache.get([] { return SpaceTable { 6, 16, 8, 0, 2, 3, 4, 8, 12 }; });
}

const ThicknessTable& thickness()
{
    static TokenCache<ThicknessTable> cache;
    return cache.get([] { return ThicknessTable { 4.0f, 1.0f, 1.5f, 2.0f, 2.5f }; });
}

const DimensionTable& dimension()
{
    static TokenCache<DimensionTable> cache;
    return cache.get([] { return DimensionTable { { 14, 24, 26, 32, 72, 18 }, { 2.0f, 3.75f, 3.0f } }; });
}
} // namespace DesignTokens::Semantic
