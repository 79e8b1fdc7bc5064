// Ready-made selectors for the bottom strip, sized to their caption and widest option.
#pragma once

#include "widgets/InlineComboBox.h"

#include <memory>

namespace ui_core
{
struct InlineComboBoxFactory
{
    // Options "16k" .. "128k" for the "captureLength" choices.
    static std::unique_ptr<InlineComboBox> makeCaptureLengthCombo();
    // Options "500" .. "8k" for the "timeWindow" choices.
    static std::unique_ptr<InlineComboBox> makeTimeWindowCombo();

    // Width that fits the upper-case caption and every option: the wider of the two plus both margins.
    static int fittingWidth(const InlineComboBox& box);
};
} // namespace ui_core
