#include "EditorCheck.h"

#include "ThreadCensus.h"
#include "Watchdog.h"

#include <iostream>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

// The product editor's layout in logical pixels: a 68-pixel strip along the bottom edge, the logo 68 wide at its
// left end, the freeze button 43 by 43 at x = logo + 71 and 3 below the strip's top.
constexpr int kStripHeight = 68;
constexpr int kFreezeX = 68 + 71;
constexpr int kFreezeYFromBottom = kStripHeight - 3;
constexpr int kButtonSize = 43;
constexpr int kDefaultWidth = 700;
constexpr int kDefaultHeight = 550;
constexpr int kMinimumWidth = 600;
constexpr int kMinimumHeight = 400;

// A painted plot (trace, grid, anti-aliased text) holds hundreds of colours; an unpainted or black area one or two.
constexpr int kMinimumColoursOfAPaintedPlot = 16;
constexpr double kLongestAcceptableTeardownMs = 10000.0;

juce::String sizeText(juce::Rectangle<int> r) { return juce::String(r.getWidth()) + " by " + juce::String(r.getHeight()); }

bool nearly(int actual, double expected) { return std::abs(actual - expected) <= 2.0; }
} // namespace

EditorCheck::EditorCheck(juce::File bundleToCheck, juce::File screenshotFolder, X11Desktop& x11, Sidechain feed)
    : bundle(std::move(bundleToCheck)), screenshots(std::move(screenshotFolder)), desktop(x11), sidechain(feed)
{
}

EditorCheck::~EditorCheck()
{
    // Editor before window, window and audio before the instance: the order a host tears down in.
    closeEditor();
    destroyInstance();
}

void EditorCheck::expect(const juce::String& name, bool passed, const juce::String& detail)
{
    findings.push_back({ name, passed, detail });
}

void EditorCheck::pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

bool EditorCheck::pumpUntil(const std::function<bool()>& done, int timeoutMilliseconds)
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

std::vector<HostCheckFinding> EditorCheck::run()
{
    findings.clear();
    const Watchdog watchdog("editor check", std::chrono::seconds(120));

    expect("X server reachable", desktop.isOpen(), desktop.isOpen() ? sizeText(desktop.screenBounds()) + " screen"
                                                                      : juce::String("no DISPLAY"));
    expect("screenshot folder", screenshots.createDirectory().wasOk(), screenshots.getFullPathName());
    // The first editor shows the default theme, whatever an earlier run stored.
    themeSettings().getFile().deleteFile();
    if (! desktop.isOpen() || ! createInstance())
        return findings;

    // Before the plug-in's first file dialog: it looks for zenity only once.
    FakeFileDialog fileDialog(screenshots.getChildFile("fake-file-dialog"));

    if (! openEditor())
        return findings;
    checkLivePlot();
    checkSizeLimits();
    checkLatencyBoxGestures();
    checkDetectLatencyWhileLive();
    checkCtrlSWhileLive(fileDialog);
    checkFreezeFitsTheDevice(fileDialog);
    checkReplaceIsAsked(fileDialog);
    checkPlotMenuWhileFrozen();
    // While frozen the plot holds still, so what the dialogs change on the screen can be told apart.
    checkLogoMenu();
    checkDisplaySettings();
    checkUpdateDialog();
    checkResize();
    checkHostScale();
    checkCloseAndReopen();
    checkClosingWithDialogsOpen();
    checkTeardownDuringRefit();
    return findings;
}

bool EditorCheck::createInstance()
{
    format.findAllTypesForFile(descriptions, bundle.getFullPathName());
    if (descriptions.isEmpty())
    {
        expect("instance created", false, "no plug-in class in " + bundle.getFullPathName());
        return false;
    }
    juce::String error;
    instance = format.createInstanceFromDescription(*descriptions[0], kSampleRate, kBlockSize, error);
    if (instance == nullptr)
    {
        expect("instance created", false, error);
        return false;
    }

    const bool sidechainOn = instance->setBusesLayout(stereoLayout(sidechain != Sidechain::disabled));
    instance->prepareToPlay(kSampleRate, kBlockSize);
    audio = std::make_unique<HostAudioThread>(*instance, kSampleRate, kBlockSize);
    audio->setSidechainSilent(sidechain == Sidechain::silent);
    audio->start();
    const char* wiring[] = { "sidechain bus enabled: 997 Hz sine on the sidechain, its tanh soft clip on the main input",
                             "sidechain bus left disabled by the host", "sidechain bus enabled but silent" };
    expect("audio running", sidechainOn, sidechainOn ? juce::String("48 kHz, 512-sample blocks, ") + wiring[(int) sidechain]
                                                     : juce::String("the bus layout was refused"));
    return sidechainOn;
}

bool EditorCheck::openEditor()
{
    editor.reset(instance->createEditorIfNeeded());
    if (editor == nullptr)
    {
        expect("editor created", false, "createEditorIfNeeded returned nothing");
        return false;
    }
    window = std::make_unique<HostWindow>("Ondrel Durud (host check)", *editor, juce::Point<int>(40, 40));
    hostScale = 1.0f;
    // The plug-in maps its window inside the host's embedding window and then sizes it through the host.
    const bool shown = pumpUntil([this] { return pluginWindowMatchesEditor(); }, 5000);
    expect("editor shown", shown, describeSizes());
    return shown;
}

void EditorCheck::closeEditor()
{
    if (window != nullptr)
        window->clearContentComponent();
    // The VST3 editor's destructor detaches the plug-in's view and tells the instance the editor is gone.
    editor.reset();
    window.reset();
}

void EditorCheck::destroyInstance()
{
    if (audio != nullptr)
        audio->stop();
    audio.reset();
    if (instance != nullptr)
        instance->releaseResources();
    instance.reset();
}

juce::Rectangle<int> EditorCheck::pluginWindowBounds() const
{
    if (window == nullptr || window->getPeer() == nullptr)
        return {};
    desktop.sync();
    return desktop.deepestChildBounds(reinterpret_cast<unsigned long>(window->getPeer()->getNativeHandle()));
}

juce::Rectangle<int> EditorCheck::hostWindowBounds() const
{
    return window != nullptr ? window->getScreenBounds() : juce::Rectangle<int>();
}

bool EditorCheck::pluginWindowMatchesEditor() const
{
    const auto plugin = pluginWindowBounds();
    return editor != nullptr && plugin.getWidth() > 10 && plugin.getWidth() == editor->getWidth()
           && plugin.getHeight() == editor->getHeight();
}

juce::String EditorCheck::describeSizes() const
{
    if (editor == nullptr)
        return "no editor";
    return "host-side editor " + sizeText(editor->getLocalBounds()) + ", plug-in window " + sizeText(pluginWindowBounds());
}

bool EditorCheck::resizeEditor(int width, int height)
{
    editor->setSize(width, height);
    pump(300);
    return pumpUntil([this] { return pluginWindowMatchesEditor(); }, 3000);
}

bool EditorCheck::setHostScale(float scale)
{
    hostScale = scale;
    editor->setScaleFactor(scale);
    pump(300);
    return pumpUntil([this] { return pluginWindowMatchesEditor(); }, 3000);
}

juce::Image EditorCheck::screenshot(const juce::String& fileName)
{
    desktop.sync();
    auto image = desktop.capture(window != nullptr ? window->getScreenBounds() : juce::Rectangle<int>());
    auto file = screenshots.getChildFile(fileName);
    file.deleteFile();
    bool written = false;
    if (image.isValid())
        if (auto stream = file.createOutputStream())
            written = juce::PNGImageFormat().writeImageToStream(image, *stream);
    expect("screenshot " + fileName, written, written ? file.getFullPathName() + " (" + sizeText(image.getBounds()) + ")"
                                                      : "could not capture or write " + file.getFullPathName());
    return image;
}

juce::Point<int> EditorCheck::clickFreeze()
{
    // Logical layout positions scale with the host's factor; the plug-in window's bounds are physical pixels.
    const auto plugin = pluginWindowBounds();
    const int logicalHeight = juce::roundToInt(plugin.getHeight() / hostScale);
    const juce::Point<int> centre(kFreezeX + kButtonSize / 2, logicalHeight - kFreezeYFromBottom + kButtonSize / 2);
    desktop.click(plugin.getPosition() + (centre.toFloat() * hostScale).roundToInt());
    return centre;
}

void EditorCheck::setParameterByName(const juce::String& name, float normalisedValue)
{
    auto* parameter = parameterNamed(name);
    if (parameter == nullptr)
    {
        expect("parameter " + name, false, "the plug-in has no parameter of that name");
        return;
    }
    parameter->setValueNotifyingHost(normalisedValue);
}

void EditorCheck::checkLivePlot()
{
    // The editor plots on its 50 ms timer from the history the audio thread fills.
    pump(1500);
    const auto image = screenshot("editor-live.png");
    const auto plugin = pluginWindowBounds();
    const auto plot = plugin.withHeight(juce::jmax(1, plugin.getHeight() - kStripHeight))
                          .translated(-window->getScreenX(), -window->getScreenY());
    const int colours = countDistinctColours(image, plot);
    expect("editor paints", colours >= kMinimumColoursOfAPaintedPlot,
           juce::String(colours) + " distinct colours in the plot area " + sizeText(plot));
}

void EditorCheck::checkSizeLimits()
{
    // A host asks the plug-in's view to constrain every size it proposes.
    resizeEditor(300, 200);
    const auto constrained = editor->getLocalBounds();
    const bool atMinimum = constrained.getWidth() == kMinimumWidth && constrained.getHeight() == kMinimumHeight;
    expect("size limits", atMinimum && pluginWindowMatchesEditor(),
           "300 by 200 proposed, " + describeSizes() + (atMinimum ? ": the editor's minimum" : ": not the minimum"));
    resizeEditor(kDefaultWidth, kDefaultHeight);
}

void EditorCheck::checkResize()
{
    const bool followed = resizeEditor(900, 600);
    expect("host-side resize", followed && editor->getWidth() == 900 && editor->getHeight() == 600,
           "900 by 600 requested, " + describeSizes());
}

void EditorCheck::checkHostScale()
{
    const auto logical = editor->getLocalBounds();
    const bool grew = setHostScale(1.5f);
    expect("host scale 1.5", grew && nearly(editor->getWidth(), logical.getWidth() * 1.5)
                                  && nearly(editor->getHeight(), logical.getHeight() * 1.5),
           "from " + sizeText(logical) + ": " + describeSizes());
    screenshot("editor-scaled.png");

    const bool shrank = setHostScale(1.0f);
    expect("host scale back to 1", shrank && nearly(editor->getWidth(), logical.getWidth())
                                       && nearly(editor->getHeight(), logical.getHeight()),
           describeSizes());
}

void EditorCheck::checkCloseAndReopen()
{
    closeEditor();
    pump(200);
    expect("editor closed", instance->getActiveEditor() == nullptr,
           instance->getActiveEditor() == nullptr ? "the instance has no active editor" : "an editor is still active");
    if (! openEditor())
        return;
    pump(500);
    expect("editor reopened", pluginWindowMatchesEditor(), describeSizes());
    closeEditor();
    pump(200);
}

void EditorCheck::checkTeardownDuringRefit()
{
    // The longest refit there is: ODR over 131072 samples (more than the 2.7 s of audio already played).
    setParameterByName("Capture Algorithm", 0.0f);
    setParameterByName("Capture Length", 1.0f);
    if (! openEditor())
        return;
    pump(500);

    ThreadCensus census;
    census.startWatching();
    const auto clicked = clickFreeze();
    // Only long enough for the plug-in to take the click from its X connection and start the refit.
    pumpUntil([&census] { return census.sawNewThread(); }, 1000);
    const bool refitRunning = census.newThreadAliveNow();
    census.stopWatching();

    const auto started = juce::Time::getMillisecondCounterHiRes();
    {
        const Watchdog watchdog("teardown during refit", std::chrono::seconds(30));
        closeEditor();
        destroyInstance();
    }
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    const auto timing = "editor and instance destroyed in " + juce::String(juce::roundToInt(took)) + " ms";

    // A host's window stays unresponsive while it waits: the refit must be cut short or be short.
    const bool prompt = instance == nullptr && took < kLongestAcceptableTeardownMs;
    expect("teardown during refit", refitRunning && prompt,
           (refitRunning ? "refit thread running; " : "no refit running after a click at " + clicked.toString() + "; ")
               + timing);
}
