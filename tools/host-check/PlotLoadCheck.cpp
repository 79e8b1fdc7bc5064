#include "PlotLoadCheck.h"

#include "ThreadCensus.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <thread>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kStripHeight = 68;
// The targets: at most a quarter of the message thread, at least 18 of the editor tick's 20 frames a second.
constexpr double kMostMessageThreadShare = 0.25;
constexpr double kFewestFramesPerSecond = 18.0;
// Beyond this the host's message thread would have no time left for anything else.
constexpr double kSaturatedShare = 0.9;

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

juce::String percent(double share) { return juce::String(share * 100.0, 1) + " %"; }
} // namespace

// Counts the frames drawn into one window over its own X connection and thread: a damage report that covers a
// given point starts a frame unless one started within the last 5 ms (a frame's paint may arrive in several puts).
class PlotLoadCheck::FrameCounter
{
public:
    FrameCounter(unsigned long window, juce::Point<int> probe) : probePoint(probe)
    {
        display = XOpenDisplay(nullptr);
        int error = 0;
        if (display == nullptr || ! XDamageQueryExtension(display, &eventBase, &error))
            return;
        damage = XDamageCreate(display, static_cast<Drawable>(window), XDamageReportRawRectangles);
        XSync(display, False);
        thread = std::thread([this] { run(); });
    }

    ~FrameCounter()
    {
        running = false;
        if (thread.joinable())
            thread.join();
        if (display != nullptr)
        {
            if (damage != 0)
                XDamageDestroy(display, damage);
            XCloseDisplay(display);
        }
    }

    bool isCounting() const { return damage != 0; }
    long frames() const { return count.load(); }

private:
    void run()
    {
        unsigned long last = 0;
        while (running)
        {
            while (XPending(display) > 0)
            {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != eventBase + XDamageNotify)
                    continue;
                const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
                const juce::Rectangle<int> area(d.area.x, d.area.y, d.area.width, d.area.height);
                if (area.contains(probePoint) && (last == 0 || d.timestamp - last > 5))
                {
                    ++count;
                    last = d.timestamp;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    Display* display = nullptr;
    Damage damage = 0;
    int eventBase = 0;
    juce::Point<int> probePoint;
    std::atomic<bool> running { true };
    std::atomic<long> count { 0 };
    std::thread thread;
};

PlotLoadCheck::PlotLoadCheck(juce::File bundleToCheck, X11Desktop& x11) : bundle(std::move(bundleToCheck)), desktop(x11) {}

PlotLoadCheck::~PlotLoadCheck()
{
    closeEditor();
    if (audio != nullptr)
        audio->stop();
    audio.reset();
    if (instance != nullptr)
        instance->releaseResources();
    instance.reset();
}

void PlotLoadCheck::pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

std::vector<HostCheckFinding> PlotLoadCheck::run()
{
    findings.clear();
    const auto screen = desktop.screenBounds();
    findings.push_back({ "X server reachable", desktop.isOpen(),
                         juce::String(screen.getWidth()) + " by " + juce::String(screen.getHeight()) + " screen" });
    if (! desktop.isOpen() || ! createInstance())
        return findings;

    struct Size
    {
        int width, height;
        float hostScale;
        int seconds;
    };
    // The largest editor a 3840 by 2160 display holds at 200 %, then the default editor.
    for (const auto& size : { Size { 1600, 1012, 2.0f, 10 }, Size { 700, 550, 1.0f, 5 } })
    {
        const auto label = juce::String(size.width) + "x" + juce::String(size.height) + " scale "
                           + juce::String(size.hostScale, 0);
        if (! openEditor(size.width, size.height, size.hostScale))
        {
            findings.push_back({ "editor " + label, false, "not shown at that size" });
            continue;
        }
        measure(label + " X-Y", false, size.seconds);
        measure(label + " time", true, size.seconds);
        const int renderThreads = ThreadCensus::threadsNamed("PlotRender");
        findings.push_back({ "plot render thread " + label, renderThreads == 1,
                             juce::String(renderThreads) + " thread(s) named PlotRender" });
        closeEditor();
        pump(200);
    }
    findings.push_back({ "render thread ends with the editor", ThreadCensus::threadsNamed("PlotRender") == 0,
                         juce::String(ThreadCensus::threadsNamed("PlotRender")) + " left after closing" });
    return findings;
}

bool PlotLoadCheck::createInstance()
{
    format.findAllTypesForFile(descriptions, bundle.getFullPathName());
    juce::String error;
    if (! descriptions.isEmpty())
        instance = format.createInstanceFromDescription(*descriptions[0], kSampleRate, kBlockSize, error);
    if (instance == nullptr)
    {
        findings.push_back({ "instance created", false, error.isEmpty() ? "no plug-in class" : error });
        return false;
    }
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    const bool sidechainOn = instance->setBusesLayout(layout);
    instance->prepareToPlay(kSampleRate, kBlockSize);
    // The time window at its longest, 8192 samples: the heaviest time-mode trace.
    for (auto* parameter : instance->getParameters())
        if (parameter->getName(64) == "Time Window")
            parameter->setValueNotifyingHost(1.0f);
    audio = std::make_unique<HostAudioThread>(*instance, kSampleRate, kBlockSize);
    audio->start();
    findings.push_back({ "audio running", sidechainOn, "997 Hz sine on the sidechain, its tanh soft clip on the main input" });
    return sidechainOn;
}

bool PlotLoadCheck::openEditor(int width, int height, float hostScale)
{
    editor.reset(instance->createEditorIfNeeded());
    if (editor == nullptr)
        return false;
    window = std::make_unique<HostWindow>("Ondrel Durud (plot load)", *editor, juce::Point<int>(20, 20));
    scale = hostScale;
    editor->setScaleFactor(hostScale);
    pump(300);
    // The host sizes the editor in its own (physical) pixels.
    editor->setSize(juce::roundToInt((float) width * hostScale), juce::roundToInt((float) height * hostScale));
    pump(500);
    if (window->getPeer() == nullptr)
        return false;
    const auto plugin = desktop.deepestChildBounds(reinterpret_cast<unsigned long>(window->getPeer()->getNativeHandle()));
    findings.push_back({ "editor " + juce::String(width) + "x" + juce::String(height),
                         plugin.getWidth() == juce::roundToInt((float) width * hostScale)
                             && plugin.getHeight() == juce::roundToInt((float) height * hostScale),
                         "plug-in window " + juce::String(plugin.getWidth()) + " by " + juce::String(plugin.getHeight())
                             + " physical pixels" });
    return plugin.getWidth() > 10;
}

void PlotLoadCheck::closeEditor()
{
    if (window != nullptr)
        window->clearContentComponent();
    editor.reset();
    window.reset();
}

unsigned long PlotLoadCheck::pluginWindow() const
{
    if (window == nullptr || window->getPeer() == nullptr)
        return 0;
    // The deepest mapped window below the host's: the plug-in's own, which it paints.
    return desktop.deepestChild(reinterpret_cast<unsigned long>(window->getPeer()->getNativeHandle()));
}

void PlotLoadCheck::measure(const juce::String& name, bool timeMode, int seconds)
{
    for (auto* parameter : instance->getParameters())
        if (parameter->getName(64) == "Visualization Mode")
            parameter->setValueNotifyingHost(timeMode ? 1.0f : 0.0f);
    pump(700); // the mode change reaches the editor's tick and the first frames settle

    const auto target = pluginWindow();
    const auto plugin = desktop.deepestChildBounds(reinterpret_cast<unsigned long>(window->getPeer()->getNativeHandle()));
    // A point inside the plot, away from the strip and the edges, in the plug-in window's pixels.
    const juce::Point<int> probe(plugin.getWidth() / 2, juce::jmax(1, plugin.getHeight() - juce::roundToInt(kStripHeight * scale)) / 2);
    FrameCounter counter(target, probe);
    if (target == 0 || ! counter.isCounting())
    {
        findings.push_back({ "plot load " + name, false, "no plug-in window or no X damage extension to count frames" });
        return;
    }
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const double cpuBefore = threadCpuSeconds();
    pump(seconds * 1000);
    const double cpu = threadCpuSeconds() - cpuBefore;
    const double wall = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    desktop.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the counter reads the last reports
    const double share = cpu / wall, fps = (double) counter.frames() / wall;
    // The targets are reported, not enforced: the figures depend on what else the machine runs. What fails is a plot
    // that stops moving or a message thread the plot keeps fully busy.
    const bool met = share <= kMostMessageThreadShare && fps >= kFewestFramesPerSecond;
    findings.push_back({ "plot load " + name, fps >= 1.0 && share < kSaturatedShare,
                         "message thread " + percent(share) + " CPU (target at most " + percent(kMostMessageThreadShare)
                             + "), " + juce::String(fps, 1) + " frames shown per second (target at least "
                             + juce::String(kFewestFramesPerSecond, 0) + ") over " + juce::String(wall, 1) + " s: targets "
                             + (met ? "met" : "missed") });
}
