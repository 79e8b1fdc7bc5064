/*
 * Launches the stand-alone program as a child process and lets it run for 3 s. It then checks that
 * the program mapped a window larger than 100 by 100 that paints at least 16 distinct colours, and
 * saves a full-screen PNG. Finally it stops the program with SIGINT, allowing 5 s before SIGKILL.
 * Each step appends a finding, and run returns the findings gathered so far when the display or
 * program is missing, the spawn fails or the child ends early.
 */
#include "StandaloneCheck.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
constexpr int kRunMilliseconds = 3000;
constexpr int kShutdownMilliseconds = 5000;
constexpr int kMinimumColoursOfAPaintedWindow = 16;

// A normal exit reports its code, a death by signal the signal's description, and anything else
// the raw status value.
juce::String describeStatus(int status)
{
    if (WIFEXITED(status))
        return "exit code " + juce::String(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + juce::String(strsignal(WTERMSIG(status)));
    return "status " + juce::String(status);
}

// Waits up to the timeout for the child to end; true with its status when it did.
bool waitForExit(pid_t child, int timeoutMilliseconds, int& status)
{
    // Polls without blocking every 20 ms; a 3000 ms timeout gives 151 polls, at waited = 0, 20,
    // ..., 3000.
    for (int waited = 0; waited <= timeoutMilliseconds; waited += 20)
    {
        if (waitpid(child, &status, WNOHANG) == child)
            return true;
        juce::Thread::sleep(20);
    }
    return false;
}
} // namespace

StandaloneCheck::StandaloneCheck(juce::File program, juce::File screenshotFolder, X11Desktop& x11)
    : executable(std::move(program)), screenshots(std::move(screenshotFolder)), desktop(x11)
{
}

void StandaloneCheck::expect(const juce::String& name, bool passed, const juce::String& detail)
{
    findings.push_back({ name, passed, detail });
}

std::vector<HostCheckFinding> StandaloneCheck::run()
{
    findings.clear();
    expect("X server reachable", desktop.isOpen(), desktop.isOpen() ? juce::String("DISPLAY open") : juce::String("no DISPLAY"));
    expect("program exists", executable.existsAsFile(), executable.getFullPathName());
    // The folder's result is only reported and does not stop the run; a failure shows again as an
    // unwritten screenshot.
    expect("screenshot folder", screenshots.createDirectory().wasOk(), screenshots.getFullPathName());
    if (! desktop.isOpen() || ! executable.existsAsFile())
        return findings;

    const auto path = executable.getFullPathName().toStdString();
    // argv holds only the program's path and the required null terminator; the child inherits this
    // process's environment, DISPLAY included.
    char* const arguments[] = { const_cast<char*>(path.c_str()), nullptr };
    pid_t child = 0;
    if (posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ) != 0)
    {
        expect("started", false, "posix_spawn failed");
        return findings;
    }

    int status = 0;
    // When this is true, waitpid has already reaped the child and status says why it ended.
    const bool endedEarly = waitForExit(child, kRunMilliseconds, status);
    expect("keeps running", ! endedEarly, endedEarly ? "ended within " + juce::String(kRunMilliseconds) + " ms: "
                                                           + describeStatus(status)
                                                     : "alive after " + juce::String(kRunMilliseconds) + " ms");
    if (endedEarly)
        return findings;

    desktop.sync();
    const auto windowArea = desktop.topLevelWindowOf(child);
    expect("window shown", windowArea.getWidth() > 100 && windowArea.getHeight() > 100,
           windowArea.isEmpty() ? juce::String("no mapped window of the process")
                                : windowArea.toString() + " on screen");

    // The whole screen is captured, so the window's colours are counted inside windowArea of this
    // image.
    const auto image = desktop.capture(desktop.screenBounds());
    auto file = screenshots.getChildFile("standalone.png");
    file.deleteFile();
    bool written = false;
    if (image.isValid())
        if (auto stream = file.createOutputStream())
            written = juce::PNGImageFormat().writeImageToStream(image, *stream);
    expect("screenshot standalone.png", written, file.getFullPathName());

    if (! windowArea.isEmpty())
    {
        const int colours = countDistinctColours(image, windowArea);
        expect("window paints", colours >= kMinimumColoursOfAPaintedWindow,
               juce::String(colours) + " distinct colours in the window");
    }

    // JUCE applications quit through their normal shutdown on SIGINT.
    kill(child, SIGINT);
    // If SIGINT has not ended the child within 5 s, SIGKILL and a blocking waitpid reap it so no
    // zombie remains; that case always fails the finding below.
    const bool ended = waitForExit(child, kShutdownMilliseconds, status);
    if (! ended)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    expect("clean shutdown", ended && WIFEXITED(status) && WEXITSTATUS(status) == 0,
           ended ? "after SIGINT: " + describeStatus(status)
                 : "still running " + juce::String(kShutdownMilliseconds) + " ms after SIGINT, killed");
    return findings;
}
