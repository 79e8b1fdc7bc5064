// The editor's logo menu, display settings and update dialog in a real host: opened with the pointer through XTest,
// seen on the screen, their effects found in the settings file and at a local update server, and the editor closed
// with each of them open.
#include "EditorCheck.h"

#include "ThreadCensus.h"
#include "UpdateServerRedirect.h"
#include "support/LocalHttpServer.h"

namespace
{
// The product editor's layout in logical pixels: the logo 68 by 68 at the bottom-left corner, the menu of four
// 28-pixel items right above it, the settings card 360 by 412 centred, with these controls inside it.
constexpr int kStripHeight = 68;
// The menu starts at x 0, so kMenuWidth / 2 is the horizontal middle of every item.
constexpr int kMenuWidth = 170;
constexpr int kMenuItemHeight = 28;
constexpr int kMenuItems = 4;
constexpr int kCardWidth = 360;
constexpr int kCardHeight = 412;
// These rectangles are relative to the card's top-left corner; the checks add card.getPosition()
// before using them.
const juce::Rectangle<int> kPrimaryHueSlider { 128, 156, 184, 20 };
const juce::Rectangle<int> kOkButton { 234, 360, 102, 28 };
const juce::Rectangle<int> kCancelButton { 129, 360, 101, 28 };
constexpr int kSliderInset = 4; // the track starts and ends 4 pixels inside the slider

// Values are rows counted from the menu's top: openLogoMenuItem multiplies them by
// kMenuItemHeight.
enum MenuItem
{
    artistItem = 0,
    displaySettingsItem = 1,
    updateCheckItem = 2
};

} // namespace

// Each call builds a new PropertiesFile, which loads the file from disk, so each call sees what
// the plug-in wrote since the last one.
juce::PropertiesFile EditorCheck::themeSettings() { return preferencesFile("theme-settings"); }

juce::PropertiesFile EditorCheck::preferencesFile(const juce::String& name)
{
    // The plug-in's settings file as any program of the same user finds it.
    juce::PropertiesFile::Options options;
    options.applicationName = name;
    options.folderName = "Korvath Instruments";
    options.filenameSuffix = ".xml";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // With 0, every setValue writes the file at once rather than after a delay.
    options.millisecondsBeforeSaving = 0;
    return juce::PropertiesFile(options);
}

namespace
{
juce::Rectangle<int> menuArea(juce::Point<int> size)
{
    // For a 550-pixel-high editor: y = 550 - 68 - 4 * 28 = 370, height 112, so the menu ends where
    // the logo begins.
    return { 0, size.y - kStripHeight - kMenuItems * kMenuItemHeight, kMenuWidth, kMenuItems * kMenuItemHeight };
}

juce::Rectangle<int> cardArea(juce::Point<int> size)
{
    // For 700 by 550: x = (700 - 360) / 2 = 170, y = (550 - 412) / 2 = 69.
    return { (size.x - kCardWidth) / 2, (size.y - kCardHeight) / 2, kCardWidth, kCardHeight };
}
} // namespace

juce::Point<int> EditorCheck::logicalSize() const
{
    const auto plugin = pluginWindowBounds();
    // The plug-in window's physical size divided by the host scale, e.g. 1400 by 1100 at scale 2
    // gives 700 by 550.
    return { juce::roundToInt(plugin.getWidth() / hostScale), juce::roundToInt(plugin.getHeight() / hostScale) };
}

juce::Point<int> EditorCheck::logicalToScreen(juce::Point<int> logical) const
{
    // Screen coordinates, as pointer events need them: the scaled point offset by the plug-in
    // window's position on screen.
    return pluginWindowBounds().getPosition() + (logical.toFloat() * hostScale).roundToInt();
}

juce::Rectangle<int> EditorCheck::logicalToWindow(juce::Rectangle<int> logical) const
{
    // Relative to the host window, because grab() captures the host window's bounds; rounding
    // outward covers every physical pixel of the area when the scale is fractional.
    const auto origin = pluginWindowBounds().getPosition() - hostWindowBounds().getPosition();
    return (logical.toFloat() * hostScale).getSmallestIntegerContainer() + origin;
}

void EditorCheck::hover(juce::Point<int> logical)
{
    desktop.moveMouse(logicalToScreen(logical));
    pump(400); // the plug-in's 50 ms tick acts on where the pointer is
}

void EditorCheck::clickAt(juce::Point<int> logical)
{
    desktop.click(logicalToScreen(logical));
    pump(500);
}

juce::Image EditorCheck::grab() const
{
    desktop.sync();
    return desktop.capture(hostWindowBounds());
}

bool EditorCheck::openLogoMenuItem(int item)
{
    const auto size = logicalSize();
    // The logo's centre, 34 pixels in from the left and bottom edges, opens the menu.
    hover({ kStripHeight / 2, size.y - kStripHeight / 2 });
    // Along the logo's top edge onto the menu, as a hand moves, so the pointer never leaves the two.
    const auto menu = menuArea(size);
    hover({ kMenuWidth / 4, menu.getBottom() - 2 });
    // Item 1 lands at menu.getY() + 28 + 14, the middle of the second row.
    const juce::Point<int> target(kMenuWidth / 2, menu.getY() + item * kMenuItemHeight + kMenuItemHeight / 2);
    hover(target);
    clickAt(target);
    return true;
}

void EditorCheck::checkLogoMenu()
{
    const auto size = logicalSize();
    const auto menu = logicalToWindow(menuArea(size));
    // The pointer rests over the plot first, so `before` shows the menu closed.
    hover({ size.x / 2, (size.y - kStripHeight) / 2 });
    const auto before = grab();

    hover({ kStripHeight / 2, size.y - kStripHeight / 2 });
    const auto open = screenshot("editor-logo-menu.png");
    const int changed = countDifferingPixels(before, open, menu);
    expect("logo menu opens on hover", changed > menu.getWidth() * menu.getHeight() / 4,
           juce::String(changed) + " of " + juce::String(menu.getWidth() * menu.getHeight())
               + " pixels above the logo changed with the pointer on the logo");

    // The middle of the menu's top row, reached from the logo, keeps it open.
    hover({ kMenuWidth / 2, menuArea(size).getY() + kMenuItemHeight / 2 });
    const int stillOpen = countDifferingPixels(before, grab(), menu);
    expect("logo menu stays while the pointer is on it", stillOpen > menu.getWidth() * menu.getHeight() / 4,
           juce::String(stillOpen) + " pixels differ from the closed menu");

    hover({ size.x / 2, (size.y - kStripHeight) / 2 });
    const int afterLeaving = countDifferingPixels(before, grab(), menu);
    // A closed menu must leave its area almost as it was before opening.
    expect("logo menu closes when the pointer leaves", afterLeaving < 50,
           juce::String(afterLeaving) + " pixels differ from before it opened");
}

void EditorCheck::checkDisplaySettings()
{
    const auto size = logicalSize();
    const auto card = cardArea(size);
    // The card in host-window coordinates, for comparing the grabbed images.
    const auto cardInWindow = logicalToWindow(card);
    themeSettings().getFile().deleteFile(); // what OK stores is found below, not left from an earlier run
    const auto before = grab();

    openLogoMenuItem(displaySettingsItem);
    const auto panel = screenshot("editor-display-settings.png");
    const int changed = countDifferingPixels(before, panel, cardInWindow);
    expect("display settings open from the menu", changed > cardInWindow.getWidth() * cardInWindow.getHeight() / 3,
           juce::String(changed) + " pixels of the centred 360 by 412 card area changed");

    // A click at 60 % along the primary hue track, then OK: the hue is stored for every later editor.
    const auto hue = kPrimaryHueSlider + card.getPosition();
    // For the 184-pixel slider the track is 176 pixels wide; roundToInt(0.6 * 176) = 106, so the
    // click lands 110 pixels from the slider's left edge.
    const int trackWidth = hue.getWidth() - 2 * kSliderInset;
    clickAt({ hue.getX() + kSliderInset + juce::roundToInt(0.6 * trackWidth), hue.getCentreY() });
    const auto previewed = grab();
    clickAt((kOkButton + card.getPosition()).getCentre());
    // Read after OK; -1 is returned when the key is missing, which fails the 0.02 tolerance.
    const auto stored = themeSettings().getDoubleValue("primaryHue", -1.0);
    expect("display settings OK stores the theme", std::abs(stored - 0.6) < 0.02,
           "primaryHue " + juce::String(stored, 3) + " in " + themeSettings().getFile().getFullPathName()
               + " after a click at 60 % of the hue track and OK");
    // Compared with the preview taken before OK, so the card must disappear, not merely match the
    // state before it opened.
    const int closedChange = countDifferingPixels(previewed, grab(), cardInWindow);
    expect("display settings close on OK", closedChange > cardInWindow.getWidth() * cardInWindow.getHeight() / 3,
           juce::String(closedChange) + " pixels of the card area changed after OK");

    // Later editors read the theme file when they open: one of them shows these (for the screenshots).
    auto theme = themeSettings();
    theme.setValue("secondaryHue", 0.8);
    theme.setValue("contrastMode", 3);
    // These values are written only after the checks above, for editors opened later.
    theme.saveIfNeeded();
}

void EditorCheck::checkUpdateDialog()
{
    // The server answers each request with this JSON body.
    test_support::LocalHttpServer server(test_support::LocalHttpServer::reply(
        R"({"version": "1.2", "changes": ["A faster plot", "An LV2 build"]})"));
    // The plug-in's update request goes to this local server until the redirect is set back to
    // port 0 at the end.
    update_server_redirect::redirectTo(server.port());
    const auto size = logicalSize();
    const auto before = grab();

    openLogoMenuItem(updateCheckItem);
    // Waits up to 5000 ms for the first request line; the following pump gives the dialog time to
    // draw the reply.
    const bool asked = pumpUntil([&server] { return ! server.requestLines().empty(); }, 5000);
    pump(500);
    const auto answered = screenshot("editor-update.png");
    const auto lines = server.requestLines();
    // With no request, "none" keeps the message readable.
    const auto firstLine = lines.empty() ? juce::String("none") : juce::String(lines.front());
    expect("update check reaches the server", asked && lines.size() == 1
                                                 && firstLine.startsWith("GET /api/plugins/ondrel-durud/version "),
           "request: " + firstLine + " (" + juce::String(update_server_redirect::redirectedRequests())
               + " address(es) redirected from the maker's server to 127.0.0.1)");
    // A 300 by 80 area around the editor's centre, e.g. (200, 235) to (500, 315) at 700 by 550.
    const auto centre = logicalToWindow(juce::Rectangle<int>(size.x / 2 - 150, size.y / 2 - 40, 300, 80));
    const int changed = countDifferingPixels(before, answered, centre);
    expect("update dialog shows", changed > centre.getWidth() * centre.getHeight() / 3,
           juce::String(changed) + " pixels changed in the middle of the editor");

    // A press beside the dialog closes it.
    clickAt({ 10, 10 });
    const int left = countDifferingPixels(before, grab(), centre);
    // Fewer than one in twenty pixels of the area may still differ after the dialog closes.
    expect("update dialog closes", left < centre.getWidth() * centre.getHeight() / 20,
           juce::String(left) + " pixels still differ from before it opened");
    update_server_redirect::redirectTo(0);
}

void EditorCheck::checkClosingWithDialogsOpen()
{
    // A label for the message, paired with the steps that open one dialog.
    struct Case
    {
        const char* what;
        std::function<void()> open;
    };
    // The server accepts the connection but never replies, so the update check is still waiting
    // when the editor closes.
    test_support::LocalHttpServer silent(test_support::LocalHttpServer::neverAnswer());
    const Case cases[] = {
        { "logo menu", [this] { hover({ kStripHeight / 2, logicalSize().y - kStripHeight / 2 }); } },
        { "display settings", [this] {
              openLogoMenuItem(displaySettingsItem);
              screenshot("editor-display-settings-hues-high-contrast.png");
          } },
        { "update check waiting for a silent server", [this, &silent] {
              update_server_redirect::redirectTo(silent.port());
              openLogoMenuItem(updateCheckItem);
              pumpUntil([&silent] { return silent.connectionsAccepted() > 0; }, 5000);
          } },
    };
    for (const auto& c : cases)
    {
        // closeEditor at the end of each case closes the editor, so each case opens a new one; if
        // that fails, the remaining cases are skipped.
        if (editor == nullptr && ! openEditor())
            return;
        pump(300);
        c.open();
        // Counted before closing, only for the message.
        const int checks = ThreadCensus::threadsNamed("UpdateCheck");
        const auto started = juce::Time::getMillisecondCounterHiRes();
        // Closing must take under 1000 ms even while a check waits on the silent server.
        closeEditor();
        const auto took = juce::Time::getMillisecondCounterHiRes() - started;
        pump(300);
        // After a 300 ms pump, no thread named UpdateCheck may remain.
        const int left = ThreadCensus::threadsNamed("UpdateCheck");
        expect(juce::String("editor closed with the ") + c.what + " open",
               instance->getActiveEditor() == nullptr && took < 1000.0 && left == 0,
               "closed in " + juce::String(juce::roundToInt(took)) + " ms; update check threads " + juce::String(checks)
                   + " before, " + juce::String(left) + " after");
    }
    update_server_redirect::redirectTo(0);
    // Only the third case connects, so exactly one connection is expected.
    expect("silent server was asked", silent.connectionsAccepted() == 1,
           juce::String(silent.connectionsAccepted()) + " connection(s)");
}
