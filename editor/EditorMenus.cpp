// The editor's two menus: the plot's context menu and the logo's menu, each item handed to the part it belongs to.
#include "editor/PluginProcessorEditor.h"

#include "editor/DeferredDeletion.h"
#include "update/UpdateServer.h"
#include "presets/EditorPreferencesStore.h"
#include "processor/PluginAudioProcessor.h"
#include "reports/TestSignalFile.h"
#include "widgets/ComboBoxStyle.h"

namespace
{
// Each group of ids has its own hundred. The export ids run upward from 401, one per step choice,
// so there must be fewer than 19 choices to stay clear of 420.
enum MenuItem
{
    gridFaint = 101,
    gridMedium = 102,
    gridStrong = 103,
    modeSegments = 201,
    modeScatter = 202,
    detectLatencyItem = 301,
    exportSignalItem = 401, // + the index of the seconds-per-step choice
    showReportItem = 420,
    saveReportItem = 421
};
} // namespace

void PluginProcessorEditor::showVisualizerContextMenu()
{
    juce::PopupMenu grid;
    // The check mark shows the current strength, and the same pattern marks the current display
    // mode below.
    grid.addItem(gridFaint, "Faint", true, gridStrength == GridStrength::Faint);
    grid.addItem(gridMedium, "Medium", true, gridStrength == GridStrength::Medium);
    grid.addItem(gridStrong, "Strong", true, gridStrength == GridStrength::Strong);
    juce::PopupMenu mode;
    mode.addItem(modeSegments, "Segments", true, displayMode == ui_core::DisplayMode::Segments);
    mode.addItem(modeScatter, "Scatter", true, displayMode == ui_core::DisplayMode::Scatter);

    juce::PopupMenu menu;
    menu.addSubMenu("Grid Strength", grid);
    menu.addSubMenu("Display Mode", mode);
    menu.addSeparator();
    // The latencies are set while live; a frozen capture keeps the ones it was aligned with.
    menu.addItem(detectLatencyItem, "Detect Latency",
                 ! cycle.isFrozen() && ! latencyDetection.isRunning() && ! testSignal.isCapturing());
    menu.addSeparator();
    juce::PopupMenu stepChoices;
    const auto choices = Service::TestSignalFile::stepSecondsChoices();
    for (size_t i = 0; i < choices.size(); ++i)
        stepChoices.addItem(exportSignalItem + (int) i, Service::TestSignalFile::choiceText(48000.0, choices[i]));
    menu.addSubMenu("Export Test Signal", stepChoices);
    menu.addItem(showReportItem, "Show Test Signal Report", testSignal.hasReport());
    menu.addItem(saveReportItem, "Save Report...", testSignal.hasReport());

    popupLookAndFeel.setStyle(ui_core::ComboBoxRoles::NeutralDark().popup);
    menu.setLookAndFeel(&popupLookAndFeel);
    // The menu opens at the mouse and returns at once; the chosen id arrives later in the
    // callback, and a dismissed menu gives 0.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&visualizer).withMousePosition(),
                       [safeThis = juce::Component::SafePointer<PluginProcessorEditor>(this)](int result) {
                           // The editor may have been closed while the menu was open.
                           if (safeThis == nullptr)
                               return;
                           switch (result)
                           {
                               case gridFaint: safeThis->applyGridStrengthSelection(GridStrength::Faint); break;
                               case gridMedium: safeThis->applyGridStrengthSelection(GridStrength::Medium); break;
                               case gridStrong: safeThis->applyGridStrengthSelection(GridStrength::Strong); break;
                               case modeSegments:
                               case modeScatter:
                                   safeThis->displayMode = result == modeScatter ? ui_core::DisplayMode::Scatter
                                                                                 : ui_core::DisplayMode::Segments;
                                   safeThis->visualizer.setDisplayMode(safeThis->displayMode);
                                   break;
                               case detectLatencyItem: safeThis->latencyDetection.start(); break;
                               case showReportItem: safeThis->testSignal.showReport(); break;
                               case saveReportItem: safeThis->testSignal.saveReport(); break;
                               // Any other id is treated as an export choice. For example, 403
                               // gives index 2, the third choice. A dismissed menu's 0 fails
                               // result >= exportSignalItem and does nothing, and the index check
                               // rejects ids past the list.
                               default:
                               {
                                   const auto choices = Service::TestSignalFile::stepSecondsChoices();
                                   const auto index = (size_t) (result - exportSignalItem);
                                   if (result >= exportSignalItem && index < choices.size())
                                       safeThis->testSignal.exportSignal(choices[index]);
                                   break;
                               }
                           }
                       });
}

void PluginProcessorEditor::applyGridStrengthSelection(GridStrength strength)
{
    const auto previous = gridStrength;
    gridStrength = strength;
    // The strength's integer value indexes this table, so it must lie in 0 to 2.
    static constexpr float kGridAlpha[] = { 1.0f, 3.0f, 6.0f };
    visualizer.setGridStrength(kGridAlpha[(int) strength]);
    // The preference is written only on a real change, and the stored value is capped at 2.
    if (strength != previous)
        Service::EditorPreferencesStore::storeGridStrength(audioProcessor.getName(), juce::jmin((int) strength, 2));
}

void PluginProcessorEditor::mouseEnter(const juce::MouseEvent& e)
{
    // Hovering opens the logo menu only when no display-settings panel is open and no logo menu is
    // already shown.
    if (e.eventComponent == &strip.getLogoButton() && displaySettings.getPanel() == nullptr && logoMenu == nullptr)
        showLogoMenu();
}

void PluginProcessorEditor::showLogoMenu()
{
    // Any earlier menu is removed first, so at most one exists.
    closeLogoMenu();
    logoMenu = std::make_unique<LogoMenu>();

    // Each item takes the menu away before it acts; the menu itself goes later, after the click has returned.
    auto itemAction = [this](LogoMenu::Item item, std::function<void()> action) {
        // The handler captures the editor, not the menu, so it can still run its action after
        // closeLogoMenu has released logoMenu.
        logoMenu->getItem(item).onClick = [this, action = std::move(action)] {
            closeLogoMenu();
            action();
        };
    };
    itemAction(LogoMenu::artistName, [this] { saveFlow.askArtistName(); });
    itemAction(LogoMenu::displaySettings, [this] { displaySettings.show(); });
    itemAction(LogoMenu::updateCheck, [this] { updateCheck.start(); });
    itemAction(LogoMenu::onlineManual, [this] { openInBrowser(UpdateServer::manualAddress()); });

    logoMenu->setAlwaysOnTop(true);
    addAndMakeVisible(*logoMenu);
    // Runs the editor's layout again now that the menu is one of its children.
    resized();
}

void PluginProcessorEditor::closeLogoMenu()
{
    detachAndDeleteLater(logoMenu);
}

void PluginProcessorEditor::closeLogoMenuIfMouseLeft()
{
    if (logoMenu == nullptr)
        return;
    const auto mouse = mouseScreenPosition();
    const auto& logoButton = strip.getLogoButton();
    // The menu stays open while the mouse is over the logo button or the menu itself, and closes
    // once the mouse is outside both.
    if (! logoButton.getScreenBounds().toFloat().contains(mouse) && ! logoMenu->getScreenBounds().toFloat().contains(mouse))
        closeLogoMenu();
}
