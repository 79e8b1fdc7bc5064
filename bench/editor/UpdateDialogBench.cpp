// The update dialog's costs on the message thread for a change list of any length the server sends: one repaint of
// the open dialog, and putting a reply's texts into it (laid out once there, never while painting).
#include "editor/UpdateCheckDialog.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::StringArray changeLines(int count)
{
    juce::StringArray lines;
    for (int i = 0; i < count; ++i)
        lines.add("Change " + juce::String(i + 1) + ": a note long enough to wrap once at the dialog's text width");
    return lines;
}

void showReply(UpdateCheckOverlay& overlay, const juce::StringArray& changes)
{
    auto& dialog = overlay.getDialog();
    dialog.setTitle("Update Available");
    dialog.setMessage("A new version is available: v9.0\nYou have: v1.0");
    dialog.setChanges(changes);
}

// range(0): the number of change lines in the reply.
void BM_UpdateDialogPaint(benchmark::State& state)
{
    UpdateCheckOverlay overlay;
    overlay.setBounds(0, 0, 700, 550);
    showReply(overlay, changeLines((int) state.range(0)));
    juce::Image target(juce::Image::ARGB, 700, 550, true);
    for (auto _ : state)
    {
        juce::Graphics g(target);
        overlay.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(target.getPixelData());
    }
}

void BM_UpdateDialogShowReply(benchmark::State& state)
{
    UpdateCheckOverlay overlay;
    overlay.setBounds(0, 0, 700, 550);
    const auto changes = changeLines((int) state.range(0));
    for (auto _ : state)
    {
        overlay.getDialog().setChanges({});
        showReply(overlay, changes);
    }
}
} // namespace

BENCHMARK(BM_UpdateDialogPaint)->Arg(3)->Arg(20)->Arg(10000)->ArgName("changes")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateDialogShowReply)->Arg(3)->Arg(20)->Arg(10000)->ArgName("changes")->Unit(benchmark::kMillisecond);
