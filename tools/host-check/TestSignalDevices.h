// Devices under test for the test-signal check, each with a known truth: what the device's output (Y) is for the
// signal on its input (X). The whole input is known before it plays, so each device is run over it in advance; none
// of them uses the plug-in's code.
#pragma once

#include <vector>

namespace test_signal_devices
{
// The input late by a fractional number of samples, through a Kaiser-windowed sinc (a latency, not a filter: flat
// to within 0.01 dB up to 20 kHz at 48 kHz).
std::vector<float> delayed(const std::vector<float>& in, double samples);

// 0.9 tanh(3x): memoryless, so one curve describes it at every level and frequency.
double softClip(double x);
std::vector<float> softClipper(const std::vector<float>& in, double latency);
// A compressor in front of the soft clip: an envelope of 100 ms sets a gain that falls by 3 dB as the level rises by
// 24 dB, so its curve changes with the level.
std::vector<float> compressor(const std::vector<float>& in, double latency, double rate);
// A one-pole low-pass at 2 kHz in front of the soft clip: its curve changes with the frequency.
std::vector<float> lowPassClipper(const std::vector<float>& in, double latency, double rate);
} // namespace test_signal_devices
