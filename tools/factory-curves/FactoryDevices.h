// The synthetic devices the factory curves are measured from: well-known waveshapers as plain functions, each
// recorded the way a user records a device, so that the factory curves come from the same measurement as theirs.
#pragma once

#include <string>
#include <vector>

namespace factory_curves
{
struct FactoryDevice
{
    const char* name; // the preset's file name, without extension
    double (*process)(double x);
};

const std::vector<FactoryDevice>& factoryDevices();

// One take: a full-scale 997 Hz sine at 48 kHz (not a whole number of samples per period, so the input visits
// thousands of levels) as X, the device's output as Y.
struct DeviceRecording
{
    static constexpr double kSampleRate = 48000.0;
    static constexpr double kFrequency = 997.0;
    static constexpr int kSamples = 131072; // the longest capture

    static void record(const FactoryDevice& device, std::vector<float>& x, std::vector<float>& y);
};
} // namespace factory_curves
