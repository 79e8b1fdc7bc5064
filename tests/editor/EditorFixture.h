// A prepared processor with its editor, fed through processBlock as a host feeds it, and helpers to drive both.
#pragma once

#include "editor/PluginProcessorEditor.h"
#include "processor/ParameterIds.h"
#include "processor/PluginAudioProcessor.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

// Each test gets a fresh processor with a two-input, one-output stereo layout, prepared before
// anything is fed. The editor is created on request and closed the way a host closes it. Teardown
// closes the editor and then waits for any running refit and queued messages, so nothing runs
// after the test.
class EditorFixture : public ::testing::Test
{
protected:
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kBlockSize = 512;

    // Signals per absolute sample index: X goes to the sidechain, Y to the main input.
    using Signal = std::function<double(std::int64_t)>;

    // A 997 Hz sine at the fixture's sample rate, indexed by absolute sample.
    static double sine(std::int64_t i) { return std::sin(2.0 * juce::MathConstants<double>::pi * 997.0 * (double) i / kSampleRate); }
    // Dividing by tanh(2) rescales the clipped sine so its peaks stay at ±1.
    static double softClip(std::int64_t i) { return std::tanh(2.0 * sine(i)) / std::tanh(2.0); }

    // The first input bus is the main input and the second the sidechain. feed fills them as
    // channels 0–1 and 2–3.
    void SetUp() override
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::stereo());
        layout.inputBuses.add(juce::AudioChannelSet::stereo());
        layout.outputBuses.add(juce::AudioChannelSet::stereo());
        ASSERT_TRUE(processor->setBusesLayout(layout));
        processor->prepareToPlay(kSampleRate, kBlockSize);
    }

    // The editor is closed first, so no editor callback is pending while the refit finishes. The
    // last drain runs whatever the refit queued.
    void TearDown() override
    {
        closeEditor();
        pumpMessagesUntil([this] { return ! processor->isRefitRunning(); });
        runPendingMessages();
    }

    PluginProcessorEditor& openEditor()
    {
        editor = std::make_unique<PluginProcessorEditor>(*processor);
        editor->setVisible(true); // as a host shows it
        return *editor;
    }

    // The processor is told before the editor is destroyed, as a host does. Calling this with no
    // editor open does nothing.
    void closeEditor()
    {
        if (editor == nullptr)
            return;
        processor->editorBeingDeleted(editor.get());
        editor.reset();
    }

    // Runs `samples` samples through processBlock in host-sized blocks.
    void feed(int samples, const Signal& x = sine, const Signal& y = softClip, bool withSidechain = true)
    {
        // Four channels: 0 and 1 take y (main), 2 and 3 take x (sidechain).
        juce::AudioBuffer<float> buffer(4, kBlockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < samples; done += kBlockSize)
        {
            // The last block can be shorter. For example, 20000 samples gives 39 blocks of 512
            // (19968) and then one of 32.
            const int n = juce::jmin(kBlockSize, samples - done);
            // Without a sidechain the buffer shrinks to the two main channels. avoidReallocating
            // keeps the same memory between blocks.
            buffer.setSize(withSidechain ? 4 : 2, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                const auto index = position + i;
                buffer.setSample(0, i, (float) y(index));
                buffer.setSample(1, i, (float) y(index));
                if (withSidechain)
                {
                    buffer.setSample(2, i, (float) x(index));
                    buffer.setSample(3, i, (float) x(index));
                }
            }
            processor->processBlock(buffer, midi);
            // `position` carries on across calls, so signals stay continuous from one feed to the
            // next.
            position += n;
        }
    }

    void setPlain(const char* id, float plainValue)
    {
        auto* parameter = processor->parameters.getParameter(id);
        // The plain value is converted to the parameter's 0–1 range and sent as if the host or the
        // user had changed it.
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
    }

    // A click as the user makes it: the button's callback runs from the message queue.
    static void click(juce::Button& button)
    {
        // triggerClick posts the click, so it is handled only when the pending messages run.
        button.triggerClick();
        runPendingMessages();
    }

    bool waitForRefit()
    {
        // Returns false when the pump gives up on the refit. Otherwise it drains the messages the
        // refit posted and returns true.
        return pumpMessagesUntil([this] { return ! processor->isRefitRunning(); }) && (runPendingMessages(), true);
    }

    std::unique_ptr<PluginAudioProcessor> processor = std::make_unique<PluginAudioProcessor>();
    std::unique_ptr<PluginProcessorEditor> editor;
    // The absolute sample index of the next sample feed writes.
    std::int64_t position = 0;
};
