/*
 * Paints a warning card that takes no input: a rounded background with an optional outline, then a
 * column of title, wrapped body, optional signal-flow diagram and wrapped footer. The body and
 * footer are skipped when empty, and the diagram when diagramHeight is zero. preferredHeight adds
 * up the same sections with the same gaps, so it must keep paint's order and conditions for the
 * card to fit its content. Each setter stores its value and repaints, and setStyle skips equal
 * records. The diagram uses fixed pixel sizes centred in the inner area.
 */
#include "widgets/WarningOverlayPanel.h"

#include <cmath>

namespace ui_core
{
namespace
{
// Passed to AttributedString as its line spacing, for both body and footer.
constexpr float kParagraphLineSpacing = 1.2f;

// Diagram geometry, relative to its left edge c and its first row y: three 90 x 40 boxes 20 apart, the sidechain
// path 20 below them, its label under the path.
constexpr float kDiagramHalfWidth = 155.0f;
constexpr float kDiagramTopMargin = 10.0f;
constexpr float kBoxWidth = 90.0f;
constexpr float kBoxHeight = 40.0f;
// One step is a 90 px box plus a 20 px gap.
constexpr float kBoxStep = 110.0f;
constexpr float kBoxCornerRadius = 4.0f;
constexpr float kStrokeThickness = 1.5f;
constexpr float kArrowHeadLength = 6.0f;
constexpr float kArrowHeadHalfWidth = 3.0f;
// The sidechain path runs 60 px below the top of the box row, which is 20 px under the 40 px
// boxes.
constexpr float kSidechainDrop = 60.0f;
// Relative to c and y. It spans x 125 to 185, centred on the middle box (110 to 200), and y 64 to
// 78, just below the path.
const juce::Rectangle<float> kSidechainLabelArea { 125.0f, 64.0f, 60.0f, 14.0f };

// A filled triangle with its tip at `tip`, pointing along `direction` (a unit vector).
void fillArrowHead(juce::Graphics& g, juce::Point<float> tip, juce::Point<float> direction)
{
    // The base sits 6 px back from the tip along direction, and the normal is direction turned a
    // quarter turn. Pointing right from (100, 50), the corners are (94, 53) and (94, 47).
    const auto base = tip - direction * kArrowHeadLength;
    const juce::Point<float> normal { -direction.y, direction.x };
    juce::Path head;
    head.addTriangle(tip, base + normal * kArrowHeadHalfWidth, base - normal * kArrowHeadHalfWidth);
    g.fillPath(head);
}
} // namespace

WarningOverlayPanel::WarningOverlayPanel()
{
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
}

void WarningOverlayPanel::setTitle(const juce::String& newTitle)
{
    title = newTitle;
    repaint();
}

void WarningOverlayPanel::setBody(const juce::String& newBody)
{
    body = newBody;
    repaint();
}

void WarningOverlayPanel::setFooter(const juce::String& newFooter)
{
    footer = newFooter;
    repaint();
}

void WarningOverlayPanel::setDiagramLabels(const std::array<juce::String, 3>& newBoxLabels,
                                           const juce::String& newSidechainLabel)
{
    boxLabels = newBoxLabels;
    sidechainLabel = newSidechainLabel;
    repaint();
}

void WarningOverlayPanel::setStyle(const WarningOverlayStyle& newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    repaint();
}

juce::TextLayout WarningOverlayPanel::layoutParagraph(const juce::String& text, float width) const
{
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::topLeft);
    attributed.setWordWrap(juce::AttributedString::byWord);
    attributed.setLineSpacing(kParagraphLineSpacing);
    attributed.append(text, style.bodyFont, style.bodyColour);
    juce::TextLayout layout;
    // The width is kept at least 1, so a panel narrower than its padding still gets a layout.
    layout.createLayout(attributed, juce::jmax(1.0f, width));
    return layout;
}

// Rounded up to a whole pixel and used by both paint and preferredHeight, so the two agree.
float WarningOverlayPanel::titleHeight() const
{
    return std::ceil(style.titleFont.getHeight());
}

// Example: padding 16, a 20 px title and a title gap of 8 give 32 + 20 + 8 = 60 before the body is
// added.
int WarningOverlayPanel::preferredHeight(int width) const
{
    const auto textWidth = (float) (width - 2 * style.padding);
    float height = (float) (2 * style.padding) + titleHeight() + (float) style.titleGap;
    if (body.isNotEmpty())
        height += layoutParagraph(body, textWidth).getHeight() + (float) style.sectionGap;
    // The diagram adds its fixed height plus a gap. The footer adds no trailing gap.
    if (style.diagramHeight > 0)
        height += (float) (style.diagramHeight + style.sectionGap);
    if (footer.isNotEmpty())
        height += layoutParagraph(footer, textWidth).getHeight();
    return (int) std::ceil(height);
}

void WarningOverlayPanel::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(style.backgroundColour);
    g.fillRoundedRectangle(bounds, style.cornerRadius);
    if (style.outlineThickness > 0.0f)
    {
        g.setColour(style.outlineColour);
        g.drawRoundedRectangle(bounds.reduced(style.outlineThickness * 0.5f), style.cornerRadius,
                               style.outlineThickness);
    }

    // y moves down section by section by the same amounts preferredHeight adds.
    const auto inner = bounds.reduced((float) style.padding);
    float y = inner.getY();

    g.setColour(style.titleColour);
    g.setFont(style.titleFont);
    // The last argument truncates a title that is too wide with an ellipsis.
    g.drawText(title, juce::Rectangle<float>(inner.getX(), y, inner.getWidth(), titleHeight()),
               juce::Justification::centredLeft, true);
    y += titleHeight() + (float) style.titleGap;

    if (body.isNotEmpty())
    {
        const auto layout = layoutParagraph(body, inner.getWidth());
        layout.draw(g, { inner.getX(), y, inner.getWidth(), layout.getHeight() });
        y += layout.getHeight() + (float) style.sectionGap;
    }

    if (style.diagramHeight > 0)
    {
        // diagramHeight only reserves space. The drawing reaches 88 px below its top (a 10 px
        // margin plus the label bottom at 78), so a smaller value lets it run into the footer.
        paintDiagram(g, inner, y);
        y += (float) (style.diagramHeight + style.sectionGap);
    }

    if (footer.isNotEmpty())
    {
        const auto layout = layoutParagraph(footer, inner.getWidth());
        layout.draw(g, { inner.getX(), y, inner.getWidth(), layout.getHeight() });
    }
}

void WarningOverlayPanel::paintDiagram(juce::Graphics& g, juce::Rectangle<float> inner, float top) const
{
    // c is the left edge of a 310 px row (two 110 px steps plus a 90 px box), so subtracting half
    // of it centres the row. With the inner centre at x 200, c is 45 and the boxes span 45 to 355.
    const float c = inner.getCentreX() - kDiagramHalfWidth;
    const float y = top + kDiagramTopMargin;
    const float midY = y + kBoxHeight * 0.5f;

    g.setFont(style.diagramFont);
    // Each box is an outline in the box colour, with its label wrapped to at most two lines inside
    // it.
    for (size_t i = 0; i < boxLabels.size(); ++i)
    {
        const juce::Rectangle<float> box { c + kBoxStep * (float) i, y, kBoxWidth, kBoxHeight };
        g.setColour(style.diagramBoxColour);
        g.drawRoundedRectangle(box, kBoxCornerRadius, kStrokeThickness);
        g.drawFittedText(boxLabels[i], box.toNearestInt(), juce::Justification::centred, 2);
    }

    g.setColour(style.diagramArrowColour);
    const juce::Point<float> right { 1.0f, 0.0f }, up { 0.0f, -1.0f };
    // Two arrows join box 0 to 1 and box 1 to 2 at mid-height, each running from the right edge of
    // one box to the left edge of the next. With c at 0, the first arrow runs from 90 to 110.
    for (int i = 0; i < 2; ++i)
    {
        const float from = c + kBoxWidth + kBoxStep * (float) i;
        const float to = c + kBoxStep * (float) (i + 1);
        g.drawLine(from, midY, to, midY, kStrokeThickness);
        fillArrowHead(g, { to, midY }, right);
    }

    // The sidechain taps the test signal below the first box and enters the analyser from below.
    const float tapX = c + kBoxWidth * 0.5f;
    const float inputX = c + 2.0f * kBoxStep + kBoxWidth * 0.5f;
    const float pathY = y + kSidechainDrop;
    const float analyserBottom = y + kBoxHeight;
    juce::Path path;
    // The path ends 6 px below the third box, where the upward head has its base, so the head
    // covers the last 6 px up to the box edge.
    path.startNewSubPath(tapX, analyserBottom);
    path.lineTo(tapX, pathY);
    path.lineTo(inputX, pathY);
    path.lineTo(inputX, analyserBottom + kArrowHeadLength);
    g.strokePath(path, juce::PathStrokeType(kStrokeThickness));
    fillArrowHead(g, { inputX, analyserBottom }, up);

    // The label area is moved by c and y, which puts it under the middle box and below the path.
    g.drawText(sidechainLabel, kSidechainLabelArea.translated(c, y), juce::Justification::centred, false);
}
} // namespace ui_core
