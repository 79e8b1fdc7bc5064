// A card over the plot that explains a problem in a title, a body, a small signal-flow diagram and a footer.
// It takes no clicks, so the plot below keeps working while it shows.
#pragma once

#include "widgets/WarningOverlayStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace ui_core
{
class WarningOverlayPanel : public juce::Component
{
public:
    WarningOverlayPanel();

    void setTitle(const juce::String& newTitle);
    void setBody(const juce::String& newBody);
    void setFooter(const juce::String& newFooter);
    // The three boxes of the diagram from source to analyser, and the label of the path back to the analyser.
    void setDiagramLabels(const std::array<juce::String, 3>& newBoxLabels, const juce::String& newSidechainLabel);

    void setStyle(const WarningOverlayStyle& newStyle);
    const WarningOverlayStyle& getStyle() const noexcept { return style; }

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getBody() const noexcept { return body; }
    const juce::String& getFooter() const noexcept { return footer; }

    // The card height that holds every section at the given card width, in whole pixels.
    int preferredHeight(int width = 400) const;

    void paint(juce::Graphics& g) override;

private:
    juce::TextLayout layoutParagraph(const juce::String& text, float width) const;
    float titleHeight() const;
    void paintDiagram(juce::Graphics& g, juce::Rectangle<float> inner, float top) const;

    WarningOverlayStyle style;
    juce::String title, body, footer;
    std::array<juce::String, 3> boxLabels;
    juce::String sidechainLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WarningOverlayPanel)
};
} // namespace ui_core
