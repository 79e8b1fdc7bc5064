/*
 * Runs an LV2 effect over a block of samples by writing them to a temporary WAV file, running
 * lv2apply on it with the given controls and URI, and reading back its output file. The temporary
 * files are removed when they go out of scope.
 */
#include "Lv2ApplyDevice.h"

#include "FloatWav.h"

std::vector<float> Lv2ApplyDevice::run(const std::vector<float>& in, double rate, juce::String& error) const
{
    const juce::TemporaryFile input(".wav"), output(".wav");
    if (! FloatWav::write(input.getFile(), in, rate))
    {
        error = "could not write " + input.getFile().getFullPathName();
        return {};
    }
    juce::StringArray command { "lv2apply", "-i", input.getFile().getFullPathName(), "-o", output.getFile().getFullPathName() };
    for (const auto& control : controls)
    {
        command.add("-c");
        // Splitting "symbol value" on the space makes the symbol and the value two separate
        // arguments after -c.
        command.addTokens(control, " ", "");
    }
    command.add(uri);
    juce::ChildProcess process;
    if (! process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        error = "lv2apply could not be started (Debian: lilv-utils)";
        return {};
    }
    // Reading all output waits for lv2apply to finish, so the exit code and output file are final
    // when checked.
    const auto said = process.readAllProcessOutput().trim();
    const auto wav = FloatWav::read(output.getFile());
    // The output must have exactly as many samples as the input.
    if (process.getExitCode() != 0 || ! wav.valid || wav.samples.size() != in.size())
    {
        error = "lv2apply " + uri + ": exit " + juce::String(process.getExitCode()) + ", " + (wav.valid ? "" : wav.error + ", ")
                + said.upToFirstOccurrenceOf("\n", false, false);
        return {};
    }
    return wav.samples;
}
