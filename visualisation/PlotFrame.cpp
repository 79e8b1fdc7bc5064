#include "visualisation/PlotFrame.h"
#include "visualisation/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ui_core
{
namespace
{
// JUCE's blends truncate; so does the output here, which keeps the mean difference to the reference small.
constexpr float kBias = 0.0f;
// The reference blurs and stretches each colour channel with truncation, losing about a step per channel that
// the single coverage channel here does not.
constexpr float kGlowBias = 0.75f;

// The layers' premultiplied colour and alpha over one row, planar so that every loop here vectorises.
struct Stack
{
    float* b;
    float* g;
    float* r;
    float* a;
};

// A glow layer of colour k over the stack (the "over" operator on premultiplied values), its coverage stretched
// from one vertically mixed image row v (bilinear, columns given).
ONDREL_VECTOR_CLONES
void stackGlow(const float* __restrict v, const int* __restrict index, const float* __restrict weight, float scale,
               float kb, float kg, float kr, float* __restrict b, float* __restrict g, float* __restrict r,
               float* __restrict a, int n)
{
    for (int x = 0; x < n; ++x)
    {
        const int i = index[x];
        const float w = weight[x];
        const float c = std::max(v[i] * (1.0f - w) + v[i + 1] * w - kGlowBias, 0.0f) * scale;
        const float keep = 1.0f - c;
        b[x] = kb * c + b[x] * keep;
        g[x] = kg * c + g[x] * keep;
        r[x] = kr * c + r[x] * keep;
        a[x] = 255.0f * c + a[x] * keep;
    }
}

// A core layer of colour k over the stack, from its coverage bytes.
ONDREL_VECTOR_CLONES
void stackCore(const std::uint8_t* __restrict cover, float scale, float kb, float kg, float kr, float* __restrict b,
               float* __restrict g, float* __restrict r, float* __restrict a, int n)
{
    for (int x = 0; x < n; ++x)
    {
        const float c = (float) cover[x] * scale;
        const float keep = 1.0f - c;
        b[x] = kb * c + b[x] * keep;
        g[x] = kg * c + g[x] * keep;
        r[x] = kr * c + r[x] * keep;
        a[x] = 255.0f * c + a[x] * keep;
    }
}

// The stack over the static pixel, then the bezel over the result (premultiplied ARGB in, RGB or ARGB out).
template <int OutStride>
inline __attribute__((always_inline)) void finishRow(const std::uint8_t* __restrict base,
                                                     const std::uint8_t* __restrict bezel, const float* __restrict sb,
                                                     const float* __restrict sg, const float* __restrict sr,
                                                     const float* __restrict sa, std::uint8_t* __restrict out, int n)
{
    for (int x = 0; x < n; ++x)
    {
        const float keep = 1.0f - sa[x] * (1.0f / 255.0f);
        float b = sb[x] + (float) base[4 * x + juce::PixelARGB::indexB] * keep;
        float g = sg[x] + (float) base[4 * x + juce::PixelARGB::indexG] * keep;
        float r = sr[x] + (float) base[4 * x + juce::PixelARGB::indexR] * keep;
        float a = sa[x] + (float) base[4 * x + juce::PixelARGB::indexA] * keep;
        const float bezelKeep = 1.0f - (float) bezel[4 * x + juce::PixelARGB::indexA] * (1.0f / 255.0f);
        b = (float) bezel[4 * x + juce::PixelARGB::indexB] + b * bezelKeep;
        g = (float) bezel[4 * x + juce::PixelARGB::indexG] + g * bezelKeep;
        r = (float) bezel[4 * x + juce::PixelARGB::indexR] + r * bezelKeep;
        a = (float) bezel[4 * x + juce::PixelARGB::indexA] + a * bezelKeep;
        if constexpr (OutStride == 4)
        {
            out[4 * x + juce::PixelARGB::indexB] = (std::uint8_t) (int) (b + kBias);
            out[4 * x + juce::PixelARGB::indexG] = (std::uint8_t) (int) (g + kBias);
            out[4 * x + juce::PixelARGB::indexR] = (std::uint8_t) (int) (r + kBias);
            out[4 * x + juce::PixelARGB::indexA] = (std::uint8_t) (int) (a + kBias);
        }
        else
        {
            out[3 * x + juce::PixelRGB::indexB] = (std::uint8_t) (int) (b + kBias);
            out[3 * x + juce::PixelRGB::indexG] = (std::uint8_t) (int) (g + kBias);
            out[3 * x + juce::PixelRGB::indexR] = (std::uint8_t) (int) (r + kBias);
        }
    }
}

ONDREL_VECTOR_CLONES
void finishRowRGB(const std::uint8_t* base, const std::uint8_t* bezel, const Stack& s, std::uint8_t* out, int n)
{
    finishRow<3>(base, bezel, s.b, s.g, s.r, s.a, out, n);
}

ONDREL_VECTOR_CLONES
void finishRowARGB(const std::uint8_t* base, const std::uint8_t* bezel, const Stack& s, std::uint8_t* out, int n)
{
    finishRow<4>(base, bezel, s.b, s.g, s.r, s.a, out, n);
}

ONDREL_VECTOR_CLONES
void mixRows(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b, float w, float* __restrict out, int n)
{
    const float keep = 1.0f - w;
    for (int i = 0; i < n; ++i)
        out[i] = (float) a[i] * keep + (float) b[i] * w;
}

// Bilinear sample positions of a glow image (two logical pixels per image pixel, pixel centres aligned, edges
// repeated) for the frame's physical pixels first .. first + count - 1 along one axis.
void sampleAxis(std::vector<int>& index, std::vector<float>& weight, int first, int count, float origin, int size,
                float scale)
{
    index.resize((size_t) count);
    weight.resize((size_t) count);
    for (int k = 0; k < count; ++k)
    {
        const float u = (((float) (first + k) + 0.5f) / scale - origin) * 0.5f - 0.5f;
        float f = u - std::floor(u);
        int i = (int) std::floor(u);
        if (i < 0)
            i = 0, f = 0.0f;
        else if (i >= size - 1)
            i = size - 1, f = 0.0f;
        index[(size_t) k] = i;
        weight[(size_t) k] = f;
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

    // The bezel over the static layer, kept with alpha for the pixels that are not opaque.
    juce::Image edgeImage(juce::Image::ARGB, w, h, false);
    frame = juce::Image(juce::Image::RGB, w, h, false);
    {
        const juce::Image::BitmapData e(edgeImage, juce::Image::BitmapData::writeOnly);
        std::vector<float> none((size_t) w, 0.0f);
        const Stack empty { none.data(), none.data(), none.data(), none.data() };
        const juce::Image::BitmapData st(staticImage, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData bz(bezelImage.isValid() ? bezelImage : staticImage,
                                         juce::Image::BitmapData::readOnly);
        std::vector<std::uint8_t> clear((size_t) w * 4, 0);
        // Runs of not quite opaque pixels, grown downwards while the next row has a run at the same place: the fade
        // repeats row after row, so this keeps the list short (a rectangle per row made it thousands long, and
        // each rebuild of the static layer, as a restyle makes, slow).
        std::vector<juce::Rectangle<int>> open, next;
        auto close = [this](const juce::Rectangle<int>& run) {
            edgeArea.add(run.toFloat().transformedBy(juce::AffineTransform::scale(1.0f / scale)).getSmallestIntegerContainer());
        };
        for (int y = 0; y < h; ++y)
        {
            const auto* bezelRow = bezelImage.isValid() ? bz.getLinePointer(y) : clear.data();
            finishRowARGB(st.getLinePointer(y), bezelRow, empty, e.getLinePointer(y), w);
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
    // The bilinear stretch reaches one output pixel further on each side.
    return (lit * scale).getSmallestIntegerContainer().expanded(2);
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

void PlotFrame::layerSpan(const Layer& layer, int l, int y, int& left, int& right) const
{
    if (layer.glow != nullptr && layer.glow->isValid())
    {
        if (layer.glowLeft == nullptr || layer.glowLit.isEmpty())
            return;
        const int k = y - lastComposed.getY();
        const int i = rows[l].index[(size_t) k];
        const int next = juce::jmin(i + 1, layer.glow->getHeight() - 1);
        const int gl = juce::jmin(layer.glowLeft[i], layer.glowLeft[next]);
        const int gr = juce::jmax(layer.glowRight[i], layer.glowRight[next]);
        if (gl >= gr)
            return;
        const float x0 = (layer.glowBounds.getX() + 2.0f * (float) gl) * scale;
        const float x1 = (layer.glowBounds.getX() + 2.0f * (float) gr) * scale;
        left = juce::jmin(left, (int) std::floor(x0) - 2);
        right = juce::jmax(right, (int) std::ceil(x1) + 2);
    }
    else if (layer.core != nullptr && y < layer.core->getHeight())
    {
        left = juce::jmin(left, layer.core->rowLeft(y));
        right = juce::jmax(right, layer.core->rowRight(y));
    }
}

void PlotFrame::composeRows(const Layer* layers, int count, juce::Rectangle<int> area)
{
    const int x0 = area.getX(), n = area.getWidth();
    if (n <= 0)
        return;
    const auto fw = (size_t) frame.getWidth();
    if (stack.size() < 4 * fw)
        stack.resize(4 * fw);
    const Stack s { stack.data(), stack.data() + fw, stack.data() + 2 * fw, stack.data() + 3 * fw };

    for (int l = 0; l < count; ++l)
    {
        const auto* glow = layers[l].glow;
        if (glow != nullptr && glow->isValid())
        {
            sampleAxis(columns[l].index, columns[l].weight, 0, frame.getWidth(), layers[l].glowBounds.getX(),
                       glow->getWidth(), scale);
            sampleAxis(rows[l].index, rows[l].weight, area.getY(), area.getHeight(), layers[l].glowBounds.getY(),
                       glow->getHeight(), scale);
            if (vertical[l].size() < (size_t) glow->getWidth() + 1)
                vertical[l].resize((size_t) glow->getWidth() + 1);
        }
    }

    const juce::Image::BitmapData out(frame, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData base(staticImage, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData bezel(bezelImage.isValid() ? bezelImage : staticImage,
                                        juce::Image::BitmapData::readOnly);
    const bool hasBezel = bezelImage.isValid();
    const bool hasBaseFrame = baseFrame.isValid();
    const juce::Image::BitmapData copy(hasBaseFrame ? baseFrame : frame, juce::Image::BitmapData::readOnly);
    if (! hasBezel && transparent.size() < fw * 4)
        transparent.assign(fw * 4, 0);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // Only the columns some layer covers are blended; the rest of the row is the plain base.
        int spanLeft[kMaxLayers], spanRight[kMaxLayers];
        int left = hasBaseFrame ? area.getRight() : x0, right = hasBaseFrame ? x0 : area.getRight();
        for (int l = 0; l < count; ++l)
        {
            spanLeft[l] = area.getRight();
            spanRight[l] = x0;
            layerSpan(layers[l], l, y, spanLeft[l], spanRight[l]);
            spanLeft[l] = juce::jmax(spanLeft[l], x0);
            spanRight[l] = juce::jmin(spanRight[l], area.getRight());
            if (spanLeft[l] < spanRight[l])
                left = juce::jmin(left, spanLeft[l]), right = juce::jmax(right, spanRight[l]);
        }
        left = juce::jmax(left, x0);
        right = juce::jmin(right, area.getRight());
        auto* outRow = out.getLinePointer(y);
        const int px = out.pixelStride;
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

        for (auto* plane : { s.b, s.g, s.r, s.a })
            std::fill(plane + left, plane + right, 0.0f);
        for (int l = 0; l < count; ++l)
        {
            const int l0 = spanLeft[l], m = spanRight[l] - l0;
            if (m <= 0)
                continue;
            const auto& layer = layers[l];
            const float alpha = layer.alpha * layer.colour.getFloatAlpha();
            const float kb = layer.colour.getBlue(), kg = layer.colour.getGreen(), kr = layer.colour.getRed();
            const auto* glow = layer.glow;
            if (glow != nullptr && glow->isValid())
            {
                const juce::Image::BitmapData g(*glow, juce::Image::BitmapData::readOnly);
                const int k = y - area.getY();
                const int i = rows[l].index[(size_t) k];
                const int next = juce::jmin(i + 1, glow->getHeight() - 1);
                const int first = columns[l].index[(size_t) l0];
                const int last = juce::jmin(columns[l].index[(size_t) (l0 + m - 1)] + 1, glow->getWidth() - 1);
                auto& v = vertical[l];
                mixRows(g.getLinePointer(i) + first, g.getLinePointer(next) + first, rows[l].weight[(size_t) k],
                        v.data() + first, last - first + 1);
                v[(size_t) glow->getWidth()] = v[(size_t) glow->getWidth() - 1];
                stackGlow(v.data(), columns[l].index.data() + l0, columns[l].weight.data() + l0, alpha / 255.0f,
                          kb, kg, kr, s.b + l0, s.g + l0, s.r + l0, s.a + l0, m);
            }
            else if (layer.core != nullptr && y < layer.core->getHeight() && l0 + m <= layer.core->getWidth())
            {
                stackCore(layer.core->row(y) + l0, alpha / 255.0f, kb, kg, kr, s.b + l0, s.g + l0, s.r + l0,
                          s.a + l0, m);
            }
        }
        const Stack at { s.b + left, s.g + left, s.r + left, s.a + left };
        const auto* baseRow = base.getPixelPointer(left, y);
        const auto* bezelRow = hasBezel ? bezel.getPixelPointer(left, y) : transparent.data();
        if (px == 4)
            finishRowARGB(baseRow, bezelRow, at, outRow + left * 4, right - left);
        else
            finishRowRGB(baseRow, bezelRow, at, outRow + left * 3, right - left);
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
