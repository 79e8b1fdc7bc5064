// A device under test as a JACK client, for the capture tests: in_1 feeds a fractional delay and a static curve
// whose result leaves on out_1; out_2 returns in_1 as it came (a loop-back cable). The curve and delay are the test's
// truth. It ends on SIGTERM or SIGINT, or by itself after --seconds, so that no test leaves it running.
//   jack-test-device NAME MODE DELAY SECONDS
// MODE: curve (0.9 tanh(2x) / tanh(2)), silent, clip (4x held at +-1), stall (the curve, with one late cycle),
// backlash (the curve after a backlash)
#include "JackTestDeviceCurve.h"

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::atomic<bool> running { true };
extern "C" void onSignal(int) { running.store(false); }

constexpr int kHalfTaps = 32; // the windowed sinc reads 32 samples each side
constexpr std::size_t kHistory = 1 << 16;

struct Device
{
    jack_port_t* in = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* loop = nullptr;
    jack_test_device::Mode mode = jack_test_device::Mode::Curve;
    long whole = 0;                 // the delay's whole samples
    std::vector<float> taps;        // the fractional part's interpolator
    std::vector<float> history = std::vector<float>(kHistory, 0.0f);
    std::size_t written = 0;
    jack_test_device::Backlash backlash;
    std::size_t stallAt = 0; // the sample count at which a stalling device sleeps through a cycle, once
};

constexpr double kStallSeconds = 3.0;
constexpr int kStallMilliseconds = 100;

int process(jack_nframes_t frames, void* arg)
{
    auto& d = *static_cast<Device*>(arg);
    const auto* in = static_cast<const float*>(jack_port_get_buffer(d.in, frames));
    auto* out = static_cast<float*>(jack_port_get_buffer(d.out, frames));
    auto* loop = static_cast<float*>(jack_port_get_buffer(d.loop, frames));
    if (d.mode == jack_test_device::Mode::Stall && d.written < d.stallAt && d.written + frames >= d.stallAt)
        std::this_thread::sleep_for(std::chrono::milliseconds(kStallMilliseconds)); // a test of dropouts, on purpose
    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        loop[i] = in[i];
        d.history[d.written % kHistory] = in[i];
        ++d.written;
        // The input delayed by whole + fraction: taps[k] weighs the sample k - kHalfTaps + 1 after the whole delay.
        double delayed = 0.0;
        const long newest = static_cast<long>(d.written) - 1 - d.whole;
        for (int k = 0; k < 2 * kHalfTaps; ++k)
        {
            const long at = newest + kHalfTaps - 1 - k;
            if (at >= 0)
                delayed += d.taps[static_cast<std::size_t>(k)] * d.history[static_cast<std::size_t>(at) % kHistory];
        }
        if (d.mode == jack_test_device::Mode::Backlash)
            delayed = d.backlash(delayed);
        out[i] = static_cast<float>(jack_test_device::apply(d.mode, delayed));
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: jack-test-device NAME curve|silent|clip DELAY SECONDS\n");
        return 2;
    }
    Device device;
    device.mode = jack_test_device::modeNamed(argv[2]);
    const double delay = std::atof(argv[3]);
    const double seconds = std::atof(argv[4]);
    if (delay < kHalfTaps || delay > kHistory / 2)
    {
        std::fprintf(stderr, "jack-test-device: the delay must be %d to %zu samples\n", kHalfTaps, kHistory / 2);
        return 2;
    }
    device.whole = static_cast<long>(std::floor(delay));
    device.taps = jack_test_device::fractionalDelayTaps(delay - static_cast<double>(device.whole), kHalfTaps);

    jack_status_t status {};
    jack_client_t* client = jack_client_open(argv[1], JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf(stderr, "jack-test-device: no JACK server (status 0x%x)\n", static_cast<unsigned>(status));
        return 1;
    }
    device.in = jack_port_register(client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    device.out = jack_port_register(client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    device.loop = jack_port_register(client, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    device.stallAt = static_cast<std::size_t>(kStallSeconds * jack_get_sample_rate(client));
    jack_set_process_callback(client, process, &device);
    if (device.in == nullptr || device.out == nullptr || device.loop == nullptr || jack_activate(client) != 0)
    {
        std::fprintf(stderr, "jack-test-device: cannot register or activate\n");
        jack_client_close(client);
        return 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::printf("ready\n");
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    jack_deactivate(client);
    jack_client_close(client);
    return 0;
}
