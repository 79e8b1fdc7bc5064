// The editor driven through the window system as a user drives it: keys (Ctrl+S, a name, a number), a drag on a
// latency box, the plot's context menu by a right click, and what each of them leaves behind: the curve file the
// save writes, measured against the device, the latencies the host stores, the gestures the host receives.
#include "EditorCheck.h"

#include "SavedCurve.h"

#include <X11/keysym.h>

namespace
{
// The product editor's layout in logical pixels at 700 by 550: the strip of controls along the bottom edge, the
// play button at x 92 and the latency boxes right of the scale read-out while live, the status line below them.
constexpr int kStripHeight = 68;
constexpr int kPlayX = 68 + 24;
constexpr int kButtonSize = 43;
const juce::Rectangle<int> kLatencyXBoxLive { 440, 482, 42, 50 };

// The device's curve is known (HostAudioThread::deviceCurve); a clean 997 Hz capture fits it to about 1e-3.
constexpr double kCurveTolerance = 0.01;
// Inputs the tone covers densely enough to measure: the ends of a sine are visited rarely.
constexpr double kCoveredInput = 0.98;


// Records what the host's component handler receives for one parameter: beginEdit, performEdit, endEdit.
struct EditRecorder : juce::AudioProcessorParameter::Listener
{
    juce::AudioProcessorParameter* parameter = nullptr;
    juce::StringArray calls;

    explicit EditRecorder(juce::AudioProcessorParameter* p) : parameter(p)
    {
        if (parameter != nullptr)
            parameter->addListener(this);
    }
    ~EditRecorder() override
    {
        if (parameter != nullptr)
            parameter->removeListener(this);
    }
    void parameterValueChanged(int, float) override { calls.add("perform"); }
    void parameterGestureChanged(int, bool starting) override { calls.add(starting ? "begin" : "end"); }

    // "begin perform perform end" as "begin perform... end".
    juce::String shape() const
    {
        juce::StringArray collapsed;
        for (const auto& call : calls)
            if (call != "perform" || collapsed.isEmpty() || ! collapsed[collapsed.size() - 1].startsWith("perform"))
                collapsed.add(call);
            else
                collapsed.set(collapsed.size() - 1, "perform...");
        return collapsed.isEmpty() ? juce::String("nothing") : collapsed.joinIntoString(" ");
    }
};
} // namespace

juce::AudioProcessorParameter* EditorCheck::parameterNamed(const juce::String& name) const
{
    for (auto* parameter : instance->getParameters())
        if (parameter->getName(64) == name)
            return parameter;
    return nullptr;
}

double EditorCheck::plainValueOf(const juce::String& name) const
{
    auto* parameter = parameterNamed(name);
    return parameter != nullptr ? parameter->getCurrentValueAsText().getDoubleValue() : -1.0;
}

juce::File EditorCheck::savedCurvesFolder() const { return screenshots.getChildFile("saved-curves"); }

void EditorCheck::pressOverPlot(unsigned long keysym, bool control)
{
    // Keys go to the window under the pointer.
    hover({ logicalSize().x / 2, (logicalSize().y - kStripHeight) / 2 });
    desktop.pressKey(keysym, control);
    pump(400);
}

void EditorCheck::checkLatencyBoxGestures()
{
    EditRecorder recorder(parameterNamed("Latency X"));
    const auto box = kLatencyXBoxLive;
    // An upward drag of 40 pixels, as a hand makes it.
    desktop.drag(logicalToScreen(box.getCentre()), logicalToScreen(box.getCentre() - juce::Point<int>(0, 40)), 10);
    pump(500);
    const auto dragged = recorder.shape();
    const double afterDrag = plainValueOf("Latency X");
    expect("latency drag reaches the host as one gesture", dragged == "begin perform... end" && afterDrag > 0.0,
           "host received: " + dragged + "; Latency X now " + juce::String(afterDrag, 2));

    // A click without a drag opens the box's text field; the number is typed and entered.
    recorder.calls.clear();
    clickAt(box.getCentre());
    desktop.type("3.5");
    desktop.pressKey(XK_Return);
    pump(500);
    const auto typed = recorder.shape();
    const double afterTyping = plainValueOf("Latency X");
    expect("typed latency reaches the host as one gesture",
           typed == "begin perform end" && std::abs(afterTyping - 3.5) < 0.005,
           "host received: " + typed + "; Latency X now " + juce::String(afterTyping, 2) + " after typing 3.5");
}

void EditorCheck::pickFromPlotMenu(PlotMenuItem item, int subItem)
{
    // The menu opens with its first item under the pointer; rows are 21 pixels apart, the separator before Detect
    // Latency adds 10, and a sub-menu opens to the right, its first row beside its parent's. The menu is 177 pixels
    // wide ("Show Test Signal Report" is its longest item): the sub-menu's items lie beyond that.
    const auto size = logicalSize();
    const juce::Point<int> opened(size.x / 3, (size.y - kStripHeight) / 3);
    const int rowY[] = { 10, 31, 62 };
    constexpr int kItemX = 40, kSubMenuItemX = 215, kRowPitch = 21;
    desktop.rightClick(logicalToScreen(opened));
    pump(500);
    const juce::Point<int> itemAt(opened.x + kItemX, opened.y + rowY[(int) item]);
    hover(itemAt);
    if (subItem < 0)
    {
        clickAt(itemAt);
        return;
    }
    // Straight across into the sub-menu, then down its column.
    hover({ opened.x + kSubMenuItemX, itemAt.y });
    const juce::Point<int> subItemAt(opened.x + kSubMenuItemX, itemAt.y + subItem * kRowPitch);
    hover(subItemAt);
    clickAt(subItemAt);
}

void EditorCheck::checkDetectLatencyWhileLive()
{
    // The device now delays its output by 3 samples; the history needs a moment of the new signal.
    audio->setDeviceLatency(kDeviceLatency);
    pump(1500);
    pickFromPlotMenu(PlotMenuItem::detectLatency);
    pumpUntil([this] { return std::abs(plainValueOf("Latency X") - kDeviceLatency) < 0.05; }, 3000);
    const double x = plainValueOf("Latency X"), y = plainValueOf("Latency Y");
    expect("Detect Latency from the plot's menu", std::abs(x - kDeviceLatency) < 0.05 && std::abs(y) < 0.05,
           "device 3 samples late: Latency X " + juce::String(x, 2) + ", Latency Y " + juce::String(y, 2));
}

void EditorCheck::checkCtrlSWhileLive(FakeFileDialog& dialog)
{
    const int before = dialog.calls();
    pressOverPlot(XK_s, true);
    expect("Ctrl+S while live saves nothing", dialog.calls() == before,
           juce::String(dialog.calls() - before) + " save dialog(s) opened");
}

void EditorCheck::checkFreezeFitsTheDevice(FakeFileDialog& dialog)
{
    const auto folder = savedCurvesFolder();
    folder.deleteRecursively();
    folder.createDirectory();
    artistSettings().getFile().deleteFile(); // the first save asks for the artist name
    dialog.answerWith(folder.getChildFile("soft clipper").getFullPathName());

    const auto clicked = clickFreeze();
    pump(2500); // the refit of 16k samples takes well under a second
    screenshot("editor-frozen.png");

    // Ctrl+S: the artist name dialog first, its field typed into and entered, then the save dialog.
    const int callsBefore = dialog.calls();
    pressOverPlot(XK_s, true);
    desktop.type("Host Check");
    desktop.pressKey(XK_Return);
    const auto file = folder.getChildFile("soft clipper.tfunc");
    pumpUntil([&file] { return file.existsAsFile(); }, 5000);

    pump(300);

    const auto curve = SavedCurve::read(file);
    double worst = 0.0;
    int compared = 0;
    for (size_t i = 0; i < curve.values.size(); ++i)
    {
        const double x = SavedCurve::inputAt(i);
        if (std::abs(x) > kCoveredInput)
            continue;
        worst = juce::jmax(worst, std::abs((double) curve.values[i] - HostAudioThread::deviceCurve(x)));
        ++compared;
    }
    expect("Ctrl+S in the frozen editor saves through the file dialog", dialog.calls() == callsBefore + 1 && curve.valid,
           juce::String(dialog.calls() - callsBefore) + " dialog(s); " + file.getFullPathName()
               + (curve.valid ? " read back" : " missing or unreadable"));
    expect("artist name typed into its dialog", curve.artist == "Host Check", "artist in the file: \"" + curve.artist + "\"");
    expect("frozen curve is the device's curve", curve.valid && compared > 16000 && worst < kCurveTolerance,
           "largest difference from tanh(2.5 x) / tanh(2.5) over |x| <= 0.98: " + juce::String(worst, 5)
               + " (freeze clicked at " + clicked.toString() + ")");
}

void EditorCheck::checkReplaceIsAsked(FakeFileDialog& dialog)
{
    const auto file = savedCurvesFolder().getChildFile("soft clipper.tfunc");
    juce::MemoryBlock before;
    file.loadFileAsData(before);
    const auto size = logicalSize();
    const auto centre = logicalToWindow(juce::Rectangle<int>(size.x / 2 - 150, size.y / 2 - 40, 300, 80));
    const auto beforeImage = grab();

    // Typed without the extension, as users do: the file it names exists.
    dialog.answerWith(savedCurvesFolder().getChildFile("soft clipper").getFullPathName());
    pressOverPlot(XK_s, true);
    pump(500);
    const int asked = countDifferingPixels(beforeImage, screenshot("editor-replace-question.png"), centre);
    desktop.pressKey(XK_Escape);
    pump(400);
    juce::MemoryBlock after;
    file.loadFileAsData(after);
    expect("replacing a curve file is asked first", asked > centre.getWidth() * centre.getHeight() / 3 && after == before,
           juce::String(asked) + " pixels of the middle changed (the question); after Escape the file is "
               + (after == before ? "unchanged" : "CHANGED"));
}

void EditorCheck::checkPlotMenuWhileFrozen()
{
    const auto size = logicalSize();
    const auto plot = logicalToWindow(juce::Rectangle<int>(0, 0, size.x, size.y - kStripHeight - 2));
    const auto still = grab();
    pump(300);
    const int restless = countDifferingPixels(still, grab(), plot);

    pickFromPlotMenu(PlotMenuItem::gridStrength, 2); // Strong
    const auto strongGrid = grab();
    const int gridChange = countDifferingPixels(still, strongGrid, plot);
    pickFromPlotMenu(PlotMenuItem::displayMode, 1); // Scatter
    const int scatterChange = countDifferingPixels(strongGrid, grab(), plot);
    screenshot("editor-frozen-strong-grid-scatter.png");
    expect("grid strength and point style from the plot's menu", restless < 50 && gridChange > 500 && scatterChange > 200,
           juce::String(gridChange) + " pixels changed with the strong grid, " + juce::String(scatterChange)
               + " with points instead of lines (" + juce::String(restless) + " between two frozen frames)");

    // While frozen Detect Latency is disabled: a click on it sets nothing.
    audio->setDeviceLatency(kDeviceLatency + 2);
    pump(1000);
    const double before = plainValueOf("Latency X");
    pickFromPlotMenu(PlotMenuItem::detectLatency);
    desktop.pressKey(XK_Escape);
    pump(1000);
    const double after = plainValueOf("Latency X");
    expect("Detect Latency is disabled while frozen", after == before,
           "Latency X " + juce::String(before, 2) + " before, " + juce::String(after, 2) + " after");
    audio->setDeviceLatency(kDeviceLatency);
    // Back to lines and a faint grid for the screenshots that follow.
    pickFromPlotMenu(PlotMenuItem::displayMode, 0);
    pickFromPlotMenu(PlotMenuItem::gridStrength, 0);
}

juce::PropertiesFile EditorCheck::artistSettings() { return preferencesFile("artist-settings"); }
