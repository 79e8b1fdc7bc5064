#include "TestSignalCheck.h"

#include "FloatWav.h"
#include "Lv2ApplyDevice.h"
#include "SavedCurve.h"
#include "TestSignalDevices.h"
#include "ThreadCensus.h"
#include "Watchdog.h"

#include <X11/keysym.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double kSampleRate = 48000.0;
// Audio seconds per wall-clock second: the editor's 50 ms tick then sees 75 ms of new audio at most, well inside
// what the follower serves, and a 22 s signal plays in 15 s.
constexpr double kSpeed = 1.5;
constexpr double kSilenceBefore = 1.0; // seconds of silence before the signal: the follower waits for quiet
constexpr double kSilenceAfter = 1.0;
constexpr int kAnalysisTimeoutMs = 30000;

// The product editor at its default size (700 by 550 logical pixels). The report card sits top centre in the plot, at
// most 600 wide: left of x = 50 the plot stays uncovered.
const juce::Point<int> kMenuOpenedAt { 25, 150 };
// The plot's menu opens with its first row under the pointer; rows 21 pixels apart, separators 10. Its rows:
// Grid Strength, Display Mode | Detect Latency | Export Test Signal, Show Test Signal Report, Save Report...
constexpr int kMenuItemX = 40;
constexpr int kMenuRowY[] = { 93, 114, 135 };
// A sub-menu opens right of the menu, its first row beside its parent's.
constexpr int kSubMenuItemX = 250;
constexpr int kRowPitch = 21;

// Inputs the steps cover densely enough to compare: the ends of a sine are visited rarely.
constexpr double kCoveredInput = 0.98;
// About 1 % of the output range: the fit's default smoothing (50) rounds a steep middle by up to 0.93 % for tanh(3x)
// and 1.02 % at the overdrive's corner near 0 (measured); a wrong latency, level or curve is far outside it.
constexpr double kCurveTolerance = 0.0125;
constexpr double kLatencyTolerance = 0.01 + 1e-6; // the parameter's step

juce::String fixed(double value, int places) { return juce::String(value, places); }
} // namespace

struct TestSignalCheck::Device
{
    juce::String name;
    double latency;
    std::function<std::vector<float>(const std::vector<float>&)> run;
    // What the report's flags must say ("static", "level_dependent", "frequency_dependent"): true, false, or either,
    // as the tool's own table has them (a filter before a shaper also changes the curve with the level, since the
    // shaper sees a different level; a compressor's gain may move a little with the frequency).
    enum Flag { no, yes, either };
    Flag isStatic, levelDependent, frequencyDependent;
    juce::String verdict; // what the report must say, in words
    // A static device's curve on the saved file's grid, normalised to its peak (what the saved curve must be).
    std::vector<double> truth;
};

namespace
{
constexpr size_t kCurvePoints = 16384;

std::vector<double> normalisedToPeak(std::vector<double> curve)
{
    double peak = 0.0;
    for (const double v : curve)
        peak = juce::jmax(peak, std::abs(v));
    for (auto& v : curve)
        v = peak > 0.0 ? v / peak : 0.0;
    return curve;
}

std::vector<double> softClipTruth()
{
    std::vector<double> curve(kCurvePoints);
    for (size_t i = 0; i < kCurvePoints; ++i)
        curve[i] = test_signal_devices::softClip(SavedCurve::inputAt(i));
    return normalisedToPeak(curve);
}

// Debian's SWH "Fast overdrive" at drive 3: memoryless (its curve is its output for a dense sorted ramp).
const Lv2ApplyDevice kOverdrive { "http://plugin.org.uk/swh-plugins/foverdrive", { "drive 3" } };
constexpr double kOverdriveLatency = 1.5; // added before it: the effect itself has none

std::vector<double> overdriveTruth(juce::String& error)
{
    std::vector<float> ramp(kCurvePoints);
    for (size_t i = 0; i < kCurvePoints; ++i)
        ramp[i] = static_cast<float>(SavedCurve::inputAt(i));
    const auto out = kOverdrive.run(ramp, kSampleRate, error);
    return out.empty() ? std::vector<double>() : normalisedToPeak({ out.begin(), out.end() });
}
} // namespace

TestSignalCheck::TestSignalCheck(Plugin pluginToCheck, juce::File screenshotFolder, X11Desktop& x11)
    : plugin(std::move(pluginToCheck)), screenshots(std::move(screenshotFolder)), desktop(x11)
{
}

TestSignalCheck::~TestSignalCheck()
{
    closeEditor();
    destroyInstance();
    if (lv2SearchPath.isDirectory())
        lv2SearchPath.deleteRecursively(false);
}

void TestSignalCheck::expect(const juce::String& name, bool passed, const juce::String& detail)
{
    findings.push_back({ name, passed, detail });
}

std::vector<HostCheckFinding> TestSignalCheck::run()
{
    findings.clear();
    const Watchdog watchdog("test-signal check", std::chrono::seconds(240));
    expect("X server reachable", desktop.isOpen(), desktop.isOpen() ? "" : "no DISPLAY");
    expect("screenshot folder", screenshots.createDirectory().wasOk(), screenshots.getFullPathName());
    work = screenshots.getChildFile("test-signal-files");
    work.deleteRecursively();
    work.createDirectory();
    // Before the plug-in's first file dialog: it looks for zenity only once.
    dialog = std::make_unique<FakeFileDialog>(screenshots.getChildFile("fake-file-dialog-test-signal"));

    // The saves below go straight to the file dialog: an artist name is stored, as after a user's first save.
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "artist-settings";
        options.folderName = "Korvath Instruments";
        options.filenameSuffix = ".xml";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile artist(options);
        artist.setValue("artistName", "Host Check");
        artist.saveIfNeeded();
    }

    if (! desktop.isOpen() || ! createInstance() || ! openEditor())
        return findings;
    if (! exportSignal())
        return findings;

    using namespace test_signal_devices;
    juce::String overdriveError;
    const auto overdrive = overdriveTruth(overdriveError);
    const Device devices[] = {
        { "0.9 tanh(3x), 2.6 samples late", 2.6, [](const std::vector<float>& x) { return softClipper(x, 2.6); },
          Device::yes, Device::no, Device::no, "static", softClipTruth() },
        { "a compressor before 0.9 tanh(3x), 3 samples late", 3.0,
          [](const std::vector<float>& x) { return compressor(x, 3.0, kSampleRate); }, Device::no, Device::yes,
          Device::either, "level dependent", {} },
        { "a 2 kHz one-pole low-pass before 0.9 tanh(3x), 3 samples late", 3.0,
          [](const std::vector<float>& x) { return lowPassClipper(x, 3.0, kSampleRate); }, Device::no, Device::either,
          Device::yes, "frequency dependent", {} },
        { "Debian's SWH Fast overdrive (drive 3, through lv2apply), 1.5 samples late", kOverdriveLatency,
          // Late at its input: a fractional delay after the shaper would filter its harmonics near the top of the band
          // (they alias back at 4999 Hz), which the analysis rightly calls frequency dependence.
          [&overdriveError](const std::vector<float>& x) {
              return kOverdrive.run(delayed(x, kOverdriveLatency), kSampleRate, overdriveError);
          },
          Device::yes, Device::no, Device::no, "static", overdrive },
    };
    expect("Debian's SWH Fast overdrive through lv2apply", ! overdrive.empty(),
           overdrive.empty() ? overdriveError + " (Debian: lilv-utils, swh-lv2)" : "its curve read from a ramp of 16384 points");
    bool first = true;
    for (const auto& device : devices)
    {
        if (device.isStatic == Device::yes && device.truth.empty())
            continue; // its effect could not run: said above
        captureThrough(device, first);
        first = false;
    }
    checkHostStopsMidSignal();
    checkEditorClosedMidSignal();
    return findings;
}

bool TestSignalCheck::createInstance()
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    if (plugin.lv2Uri.isEmpty())
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        format->findAllTypesForFile(descriptions, plugin.bundle.getFullPathName());
    }
    else
    {
        // lilv reads the folders it is given: a folder holding only a link to this bundle.
        lv2SearchPath = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("ondrel-lv2-", "", false);
        lv2SearchPath.createDirectory();
        plugin.bundle.createSymbolicLink(lv2SearchPath.getChildFile(plugin.bundle.getFileName()), true);
        format = std::make_unique<juce::LV2PluginFormat>();
        format->searchPathsForPlugins(juce::FileSearchPath(lv2SearchPath.getFullPathName()), false);
        format->findAllTypesForFile(descriptions, plugin.lv2Uri);
    }
    if (descriptions.isEmpty())
    {
        expect("instance created", false, "no plug-in found in " + plugin.bundle.getFullPathName());
        return false;
    }
    juce::String error;
    instance = format->createInstanceFromDescription(*descriptions[0], kSampleRate, TestSignalPlayer::kLargestBlock, error);
    if (instance == nullptr)
    {
        expect("instance created", false, error);
        return false;
    }
    const bool layout = instance->setBusesLayout(stereoLayout(true));
    instance->prepareToPlay(kSampleRate, TestSignalPlayer::kLargestBlock);
    player = std::make_unique<TestSignalPlayer>(*instance, kSampleRate, kSpeed);
    player->start();
    expect(format->getName() + " instance playing", layout,
           "48 kHz, blocks of 64 to 2048 samples in turn, " + juce::String(instance->getBusCount(true)) + " input bus(es) of "
               + juce::String(instance->getTotalNumInputChannels()) + " channels, paced at " + fixed(kSpeed, 1)
               + " times real time" + (layout ? "" : ": the layout with a sidechain was refused"));
    return layout;
}

bool TestSignalCheck::openEditor()
{
    editor.reset(instance->createEditorIfNeeded());
    if (editor == nullptr)
    {
        expect("editor created", false, "createEditorIfNeeded returned nothing");
        return false;
    }
    window = std::make_unique<HostWindow>("Ondrel Durud (test-signal check)", *editor, juce::Point<int>(40, 40));
    const bool shown = pumpUntil([this] { return pluginWindowMatchesEditor(); }, 5000);
    expect("editor shown", shown, "plug-in window " + pluginWindowBounds().toString());
    return shown;
}

void TestSignalCheck::closeEditor()
{
    if (window != nullptr)
        window->clearContentComponent();
    editor.reset();
    window.reset();
}

void TestSignalCheck::destroyInstance()
{
    if (player != nullptr)
        player->stop();
    player.reset();
    if (instance != nullptr)
        instance->releaseResources();
    instance.reset();
}

void TestSignalCheck::pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

bool TestSignalCheck::pumpUntil(const std::function<bool()>& done, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMilliseconds);
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        pump(20);
    }
    return true;
}

juce::Rectangle<int> TestSignalCheck::pluginWindowBounds() const
{
    if (window == nullptr || window->getPeer() == nullptr)
        return {};
    desktop.sync();
    return desktop.deepestChildBounds(reinterpret_cast<unsigned long>(window->getPeer()->getNativeHandle()));
}

bool TestSignalCheck::pluginWindowMatchesEditor() const
{
    const auto bounds = pluginWindowBounds();
    return editor != nullptr && bounds.getWidth() > 10 && bounds.getWidth() == editor->getWidth()
           && bounds.getHeight() == editor->getHeight();
}

juce::Point<int> TestSignalCheck::logicalSize() const
{
    const auto bounds = pluginWindowBounds();
    return { bounds.getWidth(), bounds.getHeight() };
}

juce::Point<int> TestSignalCheck::toScreen(juce::Point<int> logical) const { return pluginWindowBounds().getPosition() + logical; }

void TestSignalCheck::hover(juce::Point<int> logical)
{
    desktop.moveMouse(toScreen(logical));
    pump(400);
}

void TestSignalCheck::clickAt(juce::Point<int> logical)
{
    desktop.click(toScreen(logical));
    pump(500);
}

void TestSignalCheck::screenshot(const juce::String& fileName)
{
    desktop.sync();
    const auto image = desktop.capture(window != nullptr ? window->getScreenBounds() : juce::Rectangle<int>());
    auto file = screenshots.getChildFile(fileName);
    file.deleteFile();
    bool written = false;
    if (image.isValid())
        if (auto stream = file.createOutputStream())
            written = juce::PNGImageFormat().writeImageToStream(image, *stream);
    expect("screenshot " + fileName, written, file.getFullPathName());
}

juce::AudioProcessorParameter* TestSignalCheck::parameterNamed(const juce::String& name) const
{
    for (auto* parameter : instance->getParameters())
        if (parameter->getName(64) == name)
            return parameter;
    return nullptr;
}

double TestSignalCheck::plainValueOf(const juce::String& name) const
{
    auto* parameter = parameterNamed(name);
    return parameter != nullptr ? parameter->getCurrentValueAsText().getDoubleValue() : -1.0;
}

void TestSignalCheck::setLatencies(double x, double y)
{
    // The parameters run from 0 in 0.01-sample steps: the host sets them through their normalised value.
    for (const auto& [name, value] : { std::pair<const char*, double> { "Latency X", x }, { "Latency Y", y } })
        if (auto* parameter = parameterNamed(name))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost(value <= 0.0 ? 0.0f : parameter->getValueForText(juce::String(value, 2)));
            parameter->endChangeGesture();
        }
    pump(300);
}

void TestSignalCheck::pickFromPlotMenu(PlotMenuItem item, int subItem, const juce::String& screenshotOfOpenMenu)
{
    const auto opened = kMenuOpenedAt;
    // The pointer rests on the plot before the click, as a hand does. Hosted as LV2 the editor sees its events only in
    // the host's idle calls (60 a second); a press that came with no rest before it opened no menu there.
    hover(opened);
    desktop.rightClick(toScreen(opened));
    pump(500);
    const juce::Point<int> itemAt(opened.x + kMenuItemX, opened.y + kMenuRowY[(int) item]);
    // Down the menu's left side, then along the row, as a hand moves without crossing the rows between.
    hover({ opened.x + 8, itemAt.y });
    hover(itemAt);
    if (subItem < 0)
    {
        clickAt(itemAt);
        return;
    }
    hover({ opened.x + kSubMenuItemX, itemAt.y });
    const juce::Point<int> subItemAt(opened.x + kSubMenuItemX, itemAt.y + subItem * kRowPitch);
    hover(subItemAt);
    if (screenshotOfOpenMenu.isNotEmpty())
        screenshot(screenshotOfOpenMenu);
    clickAt(subItemAt);
}

bool TestSignalCheck::waitForFile(const juce::File& file, int timeoutMilliseconds)
{
    return pumpUntil([&file] { return file.existsAsFile() && file.getSize() > 0; }, timeoutMilliseconds);
}

bool TestSignalCheck::exportSignal()
{
    pump(1000);
    const auto file = work.getChildFile("exported test signal.wav");
    dialog->answerWith(file.getFullPathName());
    const int callsBefore = dialog->calls();
    pickFromPlotMenu(PlotMenuItem::exportTestSignal, 0, "test-signal-export-menu.png");
    waitForFile(file, 5000);
    pump(300);
    const auto wav = FloatWav::read(file);
    signal = wav.samples;
    float peak = 0.0f;
    for (const float v : signal)
        peak = juce::jmax(peak, std::abs(v));
    const double seconds = wav.rate > 0.0 ? static_cast<double>(signal.size()) / wav.rate : 0.0;
    // The signal is about 22 s at 2 s per step: a marker, nine steps of 2 s, silence around them. Its steps reach
    // 0 dBFS, its marker -6.
    const bool plausible = wav.valid && wav.rate == kSampleRate && wav.channels == 1 && seconds > 20.0 && seconds < 24.0
                           && peak > 0.9f && peak <= 1.0f;
    expect("Export Test Signal -> 2 s per step, through the plot's menu and the save dialog",
           dialog->calls() == callsBefore + 1 && plausible,
           juce::String(dialog->calls() - callsBefore) + " dialog(s); " + file.getFileName() + ": "
               + (wav.valid ? fixed(wav.rate, 0) + " Hz, " + juce::String(wav.channels) + " channel(s), " + fixed(seconds, 2)
                                  + " s, peak " + fixed(peak, 3)
                            : wav.error));
    return plausible;
}

TestSignalPlayer::Recording TestSignalCheck::throughDevice(const Device& device) const
{
    TestSignalPlayer::Recording r;
    const auto before = static_cast<size_t>(kSilenceBefore * kSampleRate);
    const auto after = static_cast<size_t>(kSilenceAfter * kSampleRate);
    r.x.assign(before, 0.0f);
    r.x.insert(r.x.end(), signal.begin(), signal.end());
    r.x.resize(r.x.size() + after, 0.0f);
    r.y = device.run(r.x);
    return r;
}

void TestSignalCheck::captureThrough(const Device& device, bool firstCapture)
{
    setLatencies(0.0, 0.0);
    player->play(throughDevice(device));
    if (firstCapture)
    {
        // Halfway through the steps the progress card shows over the live plot.
        pumpUntil([this] { return player->secondsPlayed() > kSilenceBefore + 12.0; }, 20000);
        screenshot("test-signal-progress.png");
    }
    const bool played = pumpUntil([this] { return player->finished(); }, 30000);
    const bool answered = pumpUntil([this] { return plainValueOf("Latency X") > 0.0 || plainValueOf("Latency Y") > 0.0; },
                                    kAnalysisTimeoutMs);
    pump(500); // the report card lays itself out
    const double x = plainValueOf("Latency X"), y = plainValueOf("Latency Y");
    if (firstCapture)
        screenshot("test-signal-report.png");
    // The recording, the marker's recognition and the steps' following cost the audio thread no heap call.
    if (const auto heapCalls = player->heapCallsInProcess(); heapCalls >= 0)
        expect(device.name + ": no heap call inside the process calls while the signal was recorded", heapCalls == 0,
               juce::String(heapCalls) + " allocations and frees in " + juce::String(player->blocksProcessed())
                   + " process calls");

    const juce::String latencies = "Latency X " + fixed(x, 2) + ", Latency Y " + fixed(y, 2) + " (device "
                                   + fixed(device.latency, 2) + " samples late)";
    if (device.isStatic == Device::yes)
    {
        expect(device.name + ": the marker's latency set", played && answered
                   && std::abs(x - device.latency) <= kLatencyTolerance && y == 0.0,
               latencies + "; the longest gap between process calls " + fixed(player->longestGapMs(), 0) + " ms");
        checkSavedCurve(device);
    }
    else
    {
        expect(device.name + ": a latency set", played && answered, latencies);
    }

    const auto report = saveReport(device.name);
    const auto section = report["test_signal"];
    juce::StringArray flags, verdicts;
    bool right = section.isObject();
    const std::pair<const char*, Device::Flag> expected[] = { { "static", device.isStatic },
                                                              { "level_dependent", device.levelDependent },
                                                              { "frequency_dependent", device.frequencyDependent } };
    for (const auto& [key, flag] : expected)
    {
        const bool set = static_cast<bool>(section[key]);
        flags.add(juce::String(key) + " " + (set ? "true" : "false"));
        right = right && section[key].isBool() && (flag == Device::either || set == (flag == Device::yes));
    }
    if (const auto* array = section["verdicts"].getArray())
        for (const auto& verdict : *array)
            verdicts.add(verdict.toString());
    expect(device.name + ": the report says " + device.verdict, right,
           flags.joinIntoString(", ") + "; latency " + section["latency"]["side"].toString() + " "
               + fixed(static_cast<double>(section["latency"]["samples"]), 3) + "; verdicts: " + verdicts.joinIntoString(" | "));
}

void TestSignalCheck::checkSavedCurve(const Device& device)
{
    // Ctrl+S over the plot (keys go to the window under the pointer): the frozen reference step's curve.
    // A name of its own for each device: an existing file would be asked about first.
    const auto file = work.getChildFile("test signal curve " + juce::String(findings.size()) + ".tfunc");
    dialog->answerWith(file.getFullPathName().upToLastOccurrenceOf(".tfunc", false, false));
    const int callsBefore = dialog->calls();
    // A click into the plot first, as a user's hand does after a menu: the menu took the keyboard with it.
    clickAt(kMenuOpenedAt);
    desktop.pressKey(XK_s, true);
    waitForFile(file, 5000);
    pump(300);
    screenshot("test-signal-after-ctrl-s.png");
    const auto curve = SavedCurve::read(file);
    double worst = 0.0, worstAt = 0.0;
    int compared = 0;
    for (size_t i = 0; i < curve.values.size() && i < device.truth.size(); ++i)
    {
        const double input = SavedCurve::inputAt(i);
        if (std::abs(input) > kCoveredInput)
            continue;
        const double difference = std::abs((double) curve.values[i] - device.truth[i]);
        if (difference > worst)
            worst = difference, worstAt = input;
        ++compared;
    }
    expect(device.name + ": Ctrl+S saves the frozen curve, the device's normalised to its peak",
           dialog->calls() == callsBefore + 1 && curve.valid && compared > 16000 && worst < kCurveTolerance,
           juce::String(dialog->calls() - callsBefore) + " dialog(s); "
               + (curve.valid ? "largest difference from the device's curve over |x| <= 0.98: " + fixed(worst, 5) + " at x = "
                                    + fixed(worstAt, 3)
                              : file.getFileName() + " missing or unreadable"));
}

juce::var TestSignalCheck::saveReport(const juce::String& name)
{
    const auto file = work.getChildFile("report " + juce::String(findings.size()) + ".json");
    dialog->answerWith(file.getFullPathName());
    const int callsBefore = dialog->calls();
    pickFromPlotMenu(PlotMenuItem::saveReport);
    waitForFile(file, 5000);
    pump(300);
    const auto report = juce::JSON::parse(file.loadFileAsString());
    expect(name + ": Save Report... from the plot's menu writes the report", dialog->calls() == callsBefore + 1
               && report["test_signal"].isObject(),
           juce::String(dialog->calls() - callsBefore) + " dialog(s); " + file.getFileName()
               + (file.existsAsFile() ? ", " + juce::String(file.getSize()) + " bytes" : " not written"));
    return report;
}

void TestSignalCheck::checkHostStopsMidSignal()
{
    const Device device { "the soft clipper", 2.6, [](const std::vector<float>& x) {
                             return test_signal_devices::softClipper(x, 2.6);
                         }, Device::yes, Device::no, Device::no, "static" };
    setLatencies(1.25, 0.0);
    const double xBefore = plainValueOf("Latency X"), yBefore = plainValueOf("Latency Y");
    player->play(throughDevice(device));
    // Into the third step (the marker ends about 2.6 s into the signal), then a second without process calls.
    pumpUntil([this] { return player->secondsPlayed() > kSilenceBefore + 9.0; }, 15000);
    player->hold(1000.0);
    pump(1000);
    player->play({}); // the host's transport starts again on silence
    pump(1500);
    screenshot("test-signal-host-stopped.png");

    const double x = plainValueOf("Latency X"), y = plainValueOf("Latency Y");
    expect("host stopped mid-signal: the latencies unchanged", x == xBefore && y == yBefore,
           "Latency X " + fixed(xBefore, 2) + " -> " + fixed(x, 2) + ", Latency Y " + fixed(yBefore, 2) + " -> " + fixed(y, 2));

    // No report to save: the item is disabled (a click on it leaves the menu open and writes nothing).
    const auto reportFile = work.getChildFile("report after the stop.json");
    dialog->answerWith(reportFile.getFullPathName());
    int callsBefore = dialog->calls();
    pickFromPlotMenu(PlotMenuItem::saveReport);
    desktop.pressKey(XK_Escape);
    pump(800);
    expect("host stopped mid-signal: Save Report... writes nothing", dialog->calls() == callsBefore && ! reportFile.exists(),
           juce::String(dialog->calls() - callsBefore) + " dialog(s); " + reportFile.getFileName()
               + (reportFile.exists() ? " WRITTEN" : " not written"));

    // The plot is live again (the capture went live for the signal): Ctrl+S opens no dialog.
    const auto curveFile = work.getChildFile("curve after the stop.tfunc");
    dialog->answerWith(curveFile.getFullPathName());
    callsBefore = dialog->calls();
    hover(kMenuOpenedAt);
    desktop.pressKey(XK_s, true);
    pump(1000);
    expect("host stopped mid-signal: the plot is not frozen (Ctrl+S saves nothing)",
           dialog->calls() == callsBefore && ! curveFile.exists(),
           juce::String(dialog->calls() - callsBefore) + " dialog(s); " + curveFile.getFileName()
               + (curveFile.exists() ? " WRITTEN" : " not written"));
}

void TestSignalCheck::checkEditorClosedMidSignal()
{
    const Device device { "the soft clipper", 2.6, [](const std::vector<float>& x) {
                             return test_signal_devices::softClipper(x, 2.6);
                         }, Device::yes, Device::no, Device::no, "static" };
    setLatencies(1.25, 0.0);
    const double xBefore = plainValueOf("Latency X");

    // The threads while no editor is open. JUCE's VST3 wrapper then runs a message thread of its own (named like the
    // host's: its name is too long for Linux), which it stops while the host's run loop serves an open editor.
    closeEditor();
    pump(1000);
    const auto withoutEditor = ThreadCensus::namesNow();
    if (! openEditor())
        return;
    pump(1200); // quiet: the follower listens

    ThreadCensus census;
    census.startWatching();
    player->play(throughDevice(device));
    // Into the second step: the marker was checked on a worker thread, the steps are being followed.
    pumpUntil([this] { return player->secondsPlayed() > kSilenceBefore + 5.0; }, 10000);
    census.stopWatching();
    const bool workerSeen = census.sawNewThread();
    closeEditor();
    const auto blocksAtClose = player->blocksProcessed();
    pump(1000);
    const auto blocksLater = player->blocksProcessed();

    juce::StringArray extra;
    for (const auto& [name, count] : ThreadCensus::namesNow())
    {
        const auto before = withoutEditor.count(name) != 0 ? withoutEditor.at(name) : 0;
        if (count > before)
            extra.add(juce::String(count - before) + " \"" + juce::String(name) + "\"");
    }
    expect("editor closed mid-signal: no thread of the plug-in's left behind", workerSeen && extra.isEmpty(),
           juce::String(workerSeen ? "the marker's worker thread ran during the signal; "
                                   : "no worker thread seen during the signal (the marker was not checked); ")
               + "1 s after the close, threads beyond those before the editor opened: "
               + (extra.isEmpty() ? juce::String("none") : extra.joinIntoString(", ")));
    expect("editor closed mid-signal: the host's audio goes on", blocksLater > blocksAtClose + 10,
           juce::String(blocksLater - blocksAtClose) + " process calls in the second after");

    // The rest of the signal plays with no editor: nothing is followed, nothing changes.
    pumpUntil([this] { return player->finished(); }, 20000);
    pump(500);
    const double x = plainValueOf("Latency X");
    expect("editor closed mid-signal: the latency unchanged", x == xBefore,
           "Latency X " + fixed(xBefore, 2) + " -> " + fixed(x, 2));
    if (openEditor())
        closeEditor();
}
