/*
 * Builds the strip's two size selectors. Each gets the minimal style, ids numbered from 1 in label
 * order, a tooltip, a width measured from its own text and a fixed height.
 */
#include "editor/strip/InlineComboBoxFactory.h"

#include <cmath>

namespace ui_core
{
namespace
{
constexpr int kHeight = 50;

std::unique_ptr<InlineComboBox> makeSizeCombo(const juce::StringArray& labels, const juce::String& tooltip)
{
    // Both selectors share this caption; only their labels and tooltip differ.
    auto box = std::make_unique<InlineComboBox>("Size");
    box->setStyle(InlineComboBoxRoles::Minimal());
    // Ids follow the labels' order, so three labels get 1, 2 and 3.
    int id = 1;
    for (const auto& label : labels)
        box->addOption(label, id++);
    box->setTooltip(tooltip);
    // Options are added before sizing, because the width is measured from them.
    box->setSize(InlineComboBoxFactory::fittingWidth(*box), kHeight);
    return box;
}
} // namespace

int InlineComboBoxFactory::fittingWidth(const InlineComboBox& box)
{
    const auto& style = box.getStyle();
    // The caption is measured upper-cased. Every width is rounded up, so 37.2 px counts as 38.
    int widest = (int) std::ceil(style.captionFont.getStringWidthFloat(box.getCaption().toUpperCase()));
    for (const auto& option : box.getOptions())
        widest = juce::jmax(widest, (int) std::ceil(style.valueFont.getStringWidthFloat(option.label)));
    // A widest text of 40 with an innerMarginX of 6 gives 52.
    return widest + 2 * style.innerMarginX;
}

std::unique_ptr<InlineComboBox> InlineComboBoxFactory::makeCaptureLengthCombo(const juce::StringArray& labels)
{
    return makeSizeCombo(labels,
                         "Number of samples used to fit the curve. More samples takes longer to capture but considers "
                         "more context.");
}

std::unique_ptr<InlineComboBox> InlineComboBoxFactory::makeTimeWindowCombo(const juce::StringArray& labels)
{
    return makeSizeCombo(labels,
                         "Time-domain window length in samples (only used in time mode).");
}
} // namespace ui_core
