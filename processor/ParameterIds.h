// The identifiers and choice tables of the nine host parameters, shared by every reader of a parameter.
#pragma once

#include <array>

namespace ParameterIds
{
inline constexpr const char* scaleX = "scaleX";
inline constexpr const char* scaleY = "scaleY";
inline constexpr const char* latencyX = "latencyX";
inline constexpr const char* latencyY = "latencyY";
inline constexpr const char* smoothing = "smoothing";
inline constexpr const char* captureAlgorithm = "captureAlgorithm";
inline constexpr const char* captureLength = "captureLength";
inline constexpr const char* visualizationMode = "visualizationMode";
inline constexpr const char* timeWindow = "timeWindow";
} // namespace ParameterIds

enum class VisualizationModeIndex
{
    Curve = 0,
    Time = 1
};

// Sample counts behind the "captureLength" choices.
inline constexpr std::array<int, 4> kCaptureLengths { 16384, 32768, 65536, 131072 };

// Sample counts behind the "timeWindow" choices.
inline constexpr std::array<int, 5> kTimeWindowLengths { 500, 1024, 2048, 4096, 8192 };
