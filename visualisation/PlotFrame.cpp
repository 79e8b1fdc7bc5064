#include "visualisation/PlotFrame.h"
#include "visualisation/RowBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace ui_core
{
namespace
{
// The longest run [left, right) of fully clear pixels in a row of ARGB pixels (all of it when there is no row).
void findClearRun(const std::uint8_t* row, int width, int& left, int& right)
{
    left = right = 0;
    if (row == nullptr)
    {
        right = width;
        return;
    }
    for (int x = 0; x < width;)
    {
        auto clearAt = [row](int i)
        { return row[4 * i] == 0 && row[4 * i + 1] == 0 && row[4 * i + 2] == 0 && row[4 * i + 3] == 0; };
        int end = x;
        while (end < width && clearAt(end))
            ++end;
        if (end - x > right - left)
            left = x, right = end;
        x = end + 1;
    }
}
} // namespace

void PlotFrame::releaseBase()
{
    staticImage = bezelImage = frame = baseFrame = {};
    edgeArea.clear();
    edgePieces.clear();
    opaqueArea.clear();
    previousArea = lastComposed = {};
}

void PlotFrame::setBase(const juce::Image& staticLayer, const juce::Image& bezel, float newScale)
{
    staticImage = staticLayer;
    bezelImage = bezel;
    scale = newScale;
    previousArea = {};
    edgeArea.clear();
    edgePieces.clear();
    opaqueArea.clear();
    const int w = staticImage.isValid() ? staticImage.getWidth() : 0;
    const int h = staticImage.isValid() ? staticImage.getHeight() : 0;
    if (w <= 0 || h <= 0 || (bezelImage.isValid() && (bezelImage.getWidth() != w || bezelImage.getHeight() != h)))
    {
        frame = baseFrame = {};
        return;
    }

    bezelClearLeft.assign((size_t) h, 0);
    bezelClearRight.assign((size_t) h, 0);
    // The bezel over the static layer, kept with alpha for the pixels that are not opaque.
    juce::Image edgeImage(juce::Image::ARGB, w, h, false);
    frame = juce::Image(juce::Image::RGB, w, h, false);
    {
        const juce::Image::BitmapData e(edgeImage, juce::Image::BitmapData::writeOnly);
        const juce::Image::BitmapData st(staticImage, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData bz(bezelImage.isValid() ? bezelImage : staticImage,
                                         juce::Image::BitmapData::readOnly);
        // Runs of not quite opaque pixels, grown downwards while the next row has a run at the same place: the fade
        // repeats row after row, so this keeps the list short (a rectangle per row made it thousands long, and
        // each rebuild of the static layer, as a restyle makes, slow).
        std::vector<juce::Rectangle<int>> open, next;
        auto close = [this](const juce::Rectangle<int>& run) {
            edgeArea.add(run.toFloat().transformedBy(juce::AffineTransform::scale(1.0f / scale)).getSmallestIntegerContainer());
        };
        for (int y = 0; y < h; ++y)
        {
            const auto* bezelRow = bezelImage.isValid() ? bz.getLinePointer(y) : nullptr;
            findClearRun(bezelRow, w, bezelClearLeft[(size_t) y], bezelClearRight[(size_t) y]);
            BlendRow row;
            row.base = st.getLinePointer(y);
            row.bezel = bezelRow;
            row.out = e.getLinePointer(y);
            row.outARGB = true;
            blendRow(row, w);
            // Antialiased edges of the static layer and the fade at the same place leave a pixel a little
            // transparent; those go to the edge area (in logical pixels, rounded outwards).
            const auto* p = e.getLinePointer(y);
            next.clear();
            for (int x = 0; x < w; ++x)
                if (p[4 * x + juce::PixelARGB::indexA] < 255)
                {
                    int end = x + 1;
                    while (end < w && p[4 * end + juce::PixelARGB::indexA] < 255)
                        ++end;
                    auto continued = std::find_if(open.begin(), open.end(), [x, end](const juce::Rectangle<int>& r) {
                        return r.getX() == x && r.getRight() == end;
                    });
                    if (continued != open.end())
                    {
                        next.push_back(continued->withHeight(continued->getHeight() + 1));
                        open.erase(continued);
                    }
                    else
                    {
                        next.emplace_back(x, y, end - x, 1);
                    }
                    x = end;
                }
            for (const auto& run : open)
                close(run);
            std::swap(open, next);
        }
        for (const auto& run : open)
            close(run);
    }
    edgeArea.consolidate();
    edgePieces.clear();
    for (const auto& r : edgeArea)
    {
        const auto area = (r.toFloat() * scale).getSmallestIntegerContainer().getIntersection(edgeImage.getBounds());
        if (! area.isEmpty())
            edgePieces.push_back({ edgeImage.getClippedImage(area).createCopy(), area.getPosition(), r });
    }
    // Made once here: clipping to one list per frame costs far less than excluding each edge run.
    opaqueArea = juce::RectangleList<int>(juce::Rectangle<float>(0.0f, 0.0f, (float) w / scale, (float) h / scale)
                                              .getSmallestIntegerContainer());
    opaqueArea.subtract(edgeArea);
    opaqueArea.consolidate();
    previousLeft.assign((size_t) h, 0);
    previousRight.assign((size_t) h, 0);
    baseFrame = {};
    composeRows(nullptr, 0, frame.getBounds());
    baseFrame = frame.createCopy();
}

juce::Rectangle<int> PlotFrame::glowArea(const Layer& layer) const
{
    if (layer.glow == nullptr || layer.glowLit.isEmpty())
        return {};
    const auto& b = layer.glowBounds;
    const auto lit = juce::Rectangle<float>::leftTopRightBottom(
        b.getX() + 2.0f * (float) layer.glowLit.getX(), b.getY() + 2.0f * (float) layer.glowLit.getY(),
        b.getX() + 2.0f * (float) layer.glowLit.getRight(), b.getY() + 2.0f * (float) layer.glowLit.getBottom());
    return (lit * scale).getSmallestIntegerContainer().expanded(GlowStack::reach(scale));
}

void PlotFrame::compose(const Layer* layers, int count)
{
    if (! frame.isValid())
        return;
    count = juce::jmin(count, kMaxLayers);
    juce::Rectangle<int> area;
    auto add = [&area](juce::Rectangle<int> r)
    {
        if (! r.isEmpty())
            area = area.isEmpty() ? r : area.getUnion(r);
    };
    for (int l = 0; l < count; ++l)
    {
        add(glowArea(layers[l]));
        if (layers[l].core != nullptr)
            add(layers[l].core->getTouched());
    }
    area = area.getIntersection(frame.getBounds());
    auto composed = area;
    if (! previousArea.isEmpty())
        composed = composed.isEmpty() ? previousArea : composed.getUnion(previousArea);
    previousArea = area;
    lastComposed = composed.getIntersection(frame.getBounds());
    if (! lastComposed.isEmpty())
        composeRows(layers, count, lastComposed);
}

void PlotFrame::composeRows(const Layer* layers, int count, juce::Rectangle<int> area)
{
    const int x0 = area.getX(), x1 = area.getRight();
    if (x0 >= x1)
        return;
    const int fw = frame.getWidth();
    if (transparent.size() < (size_t) fw * 4)
        transparent.assign((size_t) fw * 4, 0);

    // The glow layers with anything lit are stacked together before the stretch; a core goes over all of them, or
    // between them when one lies above it.
    GlowStack::Source glows[kMaxLayers];
    int glowLayer[kMaxLayers];
    int glowCount = 0;
    auto isGlow = [](const Layer& layer) { return layer.glow != nullptr && layer.glow->isValid(); };
    for (int l = 0; l < count; ++l)
    {
        const auto& layer = layers[l];
        if (! isGlow(layer) || layer.glowLit.isEmpty() || layer.glowLeft == nullptr || layer.glowRight == nullptr)
            continue;
        if (glowCount > 0)
        {
            const auto& first = layers[glowLayer[0]];
            if (layer.glow->getBounds() != first.glow->getBounds() || layer.glowBounds != first.glowBounds)
            {
                jassertfalse; // the glow images of one compose must share their grid
                continue;
            }
        }
        glows[glowCount] = { layer.glow, layer.glowLeft, layer.glowRight, layer.colour, layer.alpha };
        glowLayer[glowCount++] = l;
    }
    BlendRow blend;
    blend.glow = glowCount > 0;
    const CoverageMask* over[BlendRow::kMaxOverCores] = {};
    const CoverageMask* under = nullptr;
    int top = -1;
    for (int l = 0; l < count; ++l)
    {
        const auto& layer = layers[l];
        if (layer.core == nullptr || isGlow(layer))
            continue;
        const auto above = std::count_if(glowLayer, glowLayer + glowCount, [l](int g) { return g > l; });
        const auto ink = makeCoreInk(layer.colour, layer.alpha);
        if (above == 0 && blend.overCount < BlendRow::kMaxOverCores)
        {
            over[blend.overCount] = layer.core;
            blend.overInk[blend.overCount++] = ink;
        }
        else if (above == 1 && under == nullptr)
        {
            under = layer.core;
            blend.underInk = ink;
            top = glowCount - 1;
            const auto c = glows[top].colour;
            blend.topColour[0] = (std::uint16_t) (c.getBlue() << 8);
            blend.topColour[1] = (std::uint16_t) (c.getGreen() << 8);
            blend.topColour[2] = (std::uint16_t) (c.getRed() << 8);
            blend.topColour[3] = 0xff00;
        }
        else
        {
            jassertfalse; // an arrangement the plot never makes
        }
    }
    if (glowCount > 0)
        glowStack.begin(glows, glowCount, top, layers[glowLayer[0]].glowBounds, scale, fw, area.getY(),
                        area.getHeight());

    const juce::Image::BitmapData out(frame, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData base(staticImage, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData bezel(bezelImage.isValid() ? bezelImage : staticImage,
                                        juce::Image::BitmapData::readOnly);
    const bool hasBezel = bezelImage.isValid();
    const bool hasBaseFrame = baseFrame.isValid();
    const juce::Image::BitmapData copy(hasBaseFrame ? baseFrame : frame, juce::Image::BitmapData::readOnly);
    const int px = out.pixelStride;
    jassert (px == 3);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // Only the columns some layer covers are blended; the rest of the row is the plain base.
        int left = hasBaseFrame ? x1 : x0, right = hasBaseFrame ? x0 : x1;
        auto cover = [&left, &right, x0, x1](int from, int to)
        {
            from = juce::jmax(from, x0);
            to = juce::jmin(to, x1);
            if (from < to)
                left = juce::jmin(left, from), right = juce::jmax(right, to);
        };
        auto coreRow = [y, fw](const CoverageMask* mask) -> const std::uint8_t*
        { return mask != nullptr && y < mask->getHeight() && mask->getWidth() >= fw ? mask->row(y) : nullptr; };
        GlowStack::Row glowRow;
        if (glowCount > 0)
        {
            glowRow = glowStack.row(y);
            cover(glowRow.left, glowRow.right);
        }
        const std::uint8_t* overRows[BlendRow::kMaxOverCores] = {};
        for (int c = 0; c < blend.overCount; ++c)
            if ((overRows[c] = coreRow(over[c])) != nullptr)
                cover(over[c]->rowLeft(y), over[c]->rowRight(y));
        const auto* underRow = coreRow(under);
        if (underRow != nullptr)
            cover(under->rowLeft(y), under->rowRight(y));

        auto* outRow = out.getLinePointer(y);
        if (hasBaseFrame)
        {
            // What the previous frame blended outside this frame's span goes back to the plain base.
            auto restore = [&](int from, int to)
            {
                if (from < to)
                    std::memcpy(outRow + from * px, copy.getLinePointer(y) + from * px, (size_t) ((to - from) * px));
            };
            const int pl = previousLeft[(size_t) y], pr = previousRight[(size_t) y];
            if (left >= right)
                restore(pl, pr);
            else
            {
                restore(pl, juce::jmin(pr, left));
                restore(juce::jmax(pl, right), pr);
            }
            previousLeft[(size_t) y] = left < right ? left : 0;
            previousRight[(size_t) y] = left < right ? right : 0;
        }
        if (left >= right)
            continue;

        for (int p = 0; p < BlendRow::kGlowPlanes && glowCount > 0; ++p)
        {
            blend.glowAbove[p] = glowRow.above[p] + left;
            blend.glowBelow[p] = glowRow.below[p] + left;
        }
        blend.glowWeight = glowRow.weight;
        for (int c = 0; c < blend.overCount; ++c)
            blend.over[c] = (overRows[c] != nullptr ? overRows[c] : transparent.data()) + left;
        if (under != nullptr)
            blend.under = (underRow != nullptr ? underRow : transparent.data()) + left;
        // Where the bezel is clear the blend skips it: most of the plot, and a large frame's bezel comes from
        // memory, not cache.
        const int clearLeft = juce::jlimit(left, right, bezelClearLeft[(size_t) y]);
        const int clearRight = juce::jlimit(clearLeft, right, bezelClearRight[(size_t) y]);
        for (const auto& [from, to, withBezel] : { std::tuple { left, clearLeft, true },
                                                  std::tuple { clearLeft, clearRight, false },
                                                  std::tuple { clearRight, right, true } })
        {
            if (from >= to)
                continue;
            auto part = blend;
            const int skip = from - left;
            for (int p = 0; p < BlendRow::kGlowPlanes && glowCount > 0; ++p)
                part.glowAbove[p] += skip, part.glowBelow[p] += skip;
            for (int c = 0; c < blend.overCount; ++c)
                part.over[c] += skip;
            if (under != nullptr)
                part.under += skip;
            part.base = base.getPixelPointer(from, y);
            part.bezel = withBezel && hasBezel ? bezel.getPixelPointer(from, y) : nullptr;
            part.out = outRow + from * px;
            blendRow(part, to - from);
        }
    }
}

void PlotFrame::draw(juce::Graphics& g, std::optional<juce::Colour> underlay) const
{
    if (! frame.isValid())
        return;
    const auto toLogical = juce::AffineTransform::scale(1.0f / scale);
    if (edgeArea.isEmpty())
    {
        g.drawImageTransformed(frame, toLogical);
        return;
    }
    {
        juce::Graphics::ScopedSaveState state(g);
        if (g.reduceClipRegion(opaqueArea))
            g.drawImageTransformed(frame, toLogical);
    }
    // The edge pixels lie in a thin ring, kept as a few small images of their own: a draw of the whole edge image
    // clipped to the ring, or of pieces of it, reads a page of memory for every row of the ring's sides.
    for (const auto& piece : edgePieces)
    {
        juce::Graphics::ScopedSaveState state(g);
        if (! g.reduceClipRegion(piece.clip))
            continue;
        if (underlay.has_value())
            g.fillAll(*underlay);
        g.drawImageTransformed(piece.image, juce::AffineTransform::translation((float) piece.origin.x,
                                                                                   (float) piece.origin.y)
                                                    .followedBy(toLogical));
    }
}
} // namespace ui_core
