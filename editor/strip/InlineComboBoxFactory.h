// Ready-made selectors for the bottom strip, sized to their caption and widest option.
#pragma once

#include "widgets/InlineComboBox.h"

#include <memory>

namespace ui_core
{
struct InlineComboBoxFactory
{
    // The capture length's selector; labels: the parameter's choices, in order.
    static std::unique_ptr<InlineComboBox> makeCaptureLengthCombo(const juce::StringArray& labels);
    // The time window's selector; labels: the parameter's choices, in order.
    static std::unique_ptr<InlineComboBox> makeTimeWindowCombo(const juce::StringArray& labels);

    // Width that fits the upper-case caption and every option: the wider of the two plus both margins.
    static int fittingWidth(const InlineComboBox& box);
};
} // namespace ui_core
