// The curve grid that the estimation, the plug-in, its presets and the tool share. Defined here, the lowest layer,
// and nowhere else (the latency range has its home in LatencyEstimation::kMaxLag).
#pragma once

namespace Service
{

// Every curve has this many points; point i stands for the input i * 2 / kCurveGridLastIndex - 1, so that -1 and +1
// are both grid points.
inline constexpr int kCurveGridSize = 16384;
inline constexpr double kCurveGridLastIndex = kCurveGridSize - 1;

} // namespace Service
