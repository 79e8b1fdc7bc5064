// Facts about a capture that the estimation, the plug-in, its presets and the tool share: the curve grid and the
// latency range. Defined here, the lowest layer, and nowhere else.
#pragma once

namespace Service
{

// Every curve has this many points; point i stands for the input i * 2 / kCurveGridLastIndex - 1, so that -1 and +1
// are both grid points.
inline constexpr int kCurveGridSize = 16384;
inline constexpr double kCurveGridLastIndex = kCurveGridSize - 1;

// The latency parameters and the latency search reach this many samples on either signal.
inline constexpr int kMaxLatencySamples = 512;

} // namespace Service
