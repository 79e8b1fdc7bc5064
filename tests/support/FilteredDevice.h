// A device made of filters around a shaper, run at four times the rate as an analogue-modelled effect is: the input
// upsampled, filtered, shaped, filtered again and brought back down. The test oracle for the filter model, written
// apart from the model: its filters are difference equations, its resampling windowed-sinc FIR filters.
#pragma once

#include <functional>
#include <vector>

namespace FilteredDevices
{
struct Section
{
    bool highPass = false;
    double hz = 1000.0;
};

struct Device
{
    std::vector<Section> input;
    std::vector<Section> output;
    std::function<double(double)> shape; // called once per oversampled sample, in order (it may keep state)
    int latency = 3;                      // samples the output is late
};

// The device's output for in at rate, plus white Gaussian noise of the given RMS (fixed seed).
std::vector<float> run(const Device& device, const std::vector<float>& in, double rate, double noise);

// The magnitude of a chain of sections in dB at hz, relative to its magnitude at 997 Hz.
double chainDb(const std::vector<Section>& chain, double hz, double rate);
} // namespace FilteredDevices
