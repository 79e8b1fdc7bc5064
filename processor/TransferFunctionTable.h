// The live transfer curve: 16384 individually atomic points over the input range -1..+1.
// Written on the message thread, read by the editor and the preset writer without a lock.
#pragma once

#include "estimation/CaptureLimits.h"

#include <array>
#include <atomic>
#include <cstddef>

struct TransferFunctionTable
{
    static constexpr int kSize = Service::kCurveGridSize;

    const int size = kSize;
    const double inputMin = -1.0;
    const double inputMax = 1.0;
    std::array<std::atomic<double>, kSize> values;

    TransferFunctionTable() { fillIdentity(); }

    double inputAt(int index) const noexcept
    {
        return inputMin + index * (inputMax - inputMin) / static_cast<double>(size - 1);
    }

    void fillIdentity() noexcept
    {
        for (int i = 0; i < size; ++i)
            values[static_cast<std::size_t>(i)].store(inputAt(i));
    }
};
