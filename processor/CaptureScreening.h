// Keeps NaN, infinite and glitch samples out of a frozen capture. A host or an upstream plug-in can deliver them; the
// audio passes through untouched, but a fit over them would be flat, zero or garbage. The pairs computed from such a
// sample are left out of the fit, and the user is told how many.
#pragma once

#include "processor/CaptureAlignment.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

struct CaptureScreenReport
{
    std::size_t nonFiniteX = 0, glitchesX = 0;
    std::size_t nonFiniteY = 0, glitchesY = 0;
    std::size_t pairsLeftOut = 0;
    std::size_t pairsBefore = 0;

    bool sound() const { return pairsLeftOut == 0; }
    // Fewer than this share of the pairs left: no fit is made.
    static constexpr double kMinimumShareKept = 0.5;
    bool enoughLeft() const;
    // One sentence for the status line; empty when nothing was left out.
    juce::String describe() const;
};

// Screens the capture window (the newest captureLength samples of each signal, before alignment), removes from
// `aligned` (alignCapture's result for the same window and latencies) every pair computed from a bad sample, and sets
// the window's bad samples to zero so that the window can still be analysed (for its latency).
CaptureScreenReport leaveOutBadSamples(std::vector<double>& windowX, std::vector<double>& windowY,
                                       AlignedCapture& aligned, int captureLength, double latencyX, double latencyY);
