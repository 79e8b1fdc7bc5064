// The logo menu and the artist name dialog, and the save entry that may ask for the name first.
#include "editor/PluginProcessorEditor.h"

#include "editor/DeferredDeletion.h"
#include "editor/UpdateServer.h"
#include "editor/UpdateVersionCheck.h"
#include "presets/ArtistSettingsStore.h"
#include "processor/PluginAudioProcessor.h"

// Opens only when neither the display settings panel nor a logo menu is open, so hovering again
// does not rebuild an open menu.
void PluginProcessorEditor::mouseEnter(const juce::MouseEvent& e)
{
    // The menu opens on hover, without a click.
    if (e.eventComponent == &logoButton && displaySettingsPanel == nullptr && logoMenu == nullptr)
        showLogoMenu();
}

// Closes any earlier menu, then builds a new one whose item clicks each close the menu before
// running their action.
void PluginProcessorEditor::showLogoMenu()
{
    closeLogoMenu();
    logoMenu = std::make_unique<LogoMenu>();

    // Each item takes the menu away before it acts; the menu itself goes later, after the click has returned.
    auto itemAction = [this](LogoMenu::Item item, std::function<void()> action) {
        // The action is moved into the click lambda, so each item's button holds its own copy.
        logoMenu->getItem(item).onClick = [this, action = std::move(action)] {
            closeLogoMenu();
            action();
        };
    };
    itemAction(LogoMenu::artistName, [this] { showArtistNameDialog(false); });
    itemAction(LogoMenu::displaySettings, [this] { showDisplaySettings(); });
    itemAction(LogoMenu::updateCheck, [this] { checkForUpdates(); });
    itemAction(LogoMenu::onlineManual, [this] { openInBrowser(UpdateServer::manualAddress()); });

    logoMenu->setAlwaysOnTop(true);
    addAndMakeVisible(*logoMenu);
    // Runs the layout so the new menu gets its place.
    resized();
}

void PluginProcessorEditor::closeLogoMenu()
{
    detachAndDeleteLater(logoMenu);
}

// Called on every tick; it closes the menu once the mouse is outside both the logo button and the
// menu.
void PluginProcessorEditor::closeLogoMenuIfMouseLeft()
{
    if (logoMenu == nullptr)
        return;
    const auto mouse = mouseScreenPosition();
    if (! logoButton.getScreenBounds().toFloat().contains(mouse) && ! logoMenu->getScreenBounds().toFloat().contains(mouse))
        closeLogoMenu();
}

// forSave picks the dialog mode and decides whether closing goes on to the save. A stored name
// prefills the field.
void PluginProcessorEditor::showArtistNameDialog(bool forSave)
{
    dismissArtistNameDialog();

    artistNameOverlay = std::make_unique<ArtistNameDialogOverlay>();
    auto& dialog = artistNameOverlay->getDialog();
    dialog.setMode(forSave ? ArtistNameDialog::Mode::Save : ArtistNameDialog::Mode::Menu);
    const auto storedName = Service::ArtistSettingsStore::loadArtistName();
    if (storedName.isNotEmpty())
        dialog.setArtistName(storedName);

    // In save mode every way out goes on to the save; in menu mode none does.
    auto thenSaveIfAsked = [this, forSave] {
        dismissArtistNameDialog();
        if (forSave)
            proceedWithSave();
    };
    dialog.onSave = [thenSaveIfAsked](const juce::String& name) {
        if (name.isNotEmpty()) // an empty name leaves the stored one
            Service::ArtistSettingsStore::storeArtistName(name);
        thenSaveIfAsked();
    };
    // Cancel also goes on to the save in save mode, saving without storing a name.
    dialog.onCancel = thenSaveIfAsked;
    dialog.onDontAskAgain = [thenSaveIfAsked] {
        Service::ArtistSettingsStore::storeDoNotAskAgain(true);
        thenSaveIfAsked();
    };

    artistNameOverlay->setAlwaysOnTop(true);
    addAndMakeVisible(*artistNameOverlay);
    artistNameOverlay->setBounds(getLocalBounds());
    // Focus is taken only when the dialog is on screen, so typing goes straight to its field.
    if (dialog.isShowing())
        dialog.grabKeyboardFocus();
}

void PluginProcessorEditor::dismissArtistNameDialog()
{
    detachAndDeleteLater(artistNameOverlay);
}

// Asks for the artist name first only when none is stored and the user has not opted out. Without
// a preset manager, nothing happens.
void PluginProcessorEditor::saveTransferFunction()
{
    if (audioProcessor.presetManager == nullptr)
        return;
    const auto artist = Service::ArtistSettingsStore::load();
    if (artist.artistName.isNotEmpty() || artist.doNotAskAgain)
        proceedWithSave();
    else
        showArtistNameDialog(true);
}

void PluginProcessorEditor::checkForUpdates()
{
    // A second request while the first is still out only closes the menu.
    if (updateCheckThread != nullptr && updateCheckThread->isThreadRunning())
        return;

    // The overlay shows a checking message until the thread's reply arrives.
    showUpdateOverlay();
    auto& dialog = updateOverlay->getDialog();
    dialog.setTitle("Update Check");
    dialog.setMessage("Checking for updates...");

    // The callback holds a SafePointer, so a reply that comes after the editor is gone is dropped.
    updateCheckThread = std::make_unique<UpdateCheckThread>(
        [safeThis = juce::Component::SafePointer<PluginProcessorEditor>(this)](const UpdateReplyFetch::Result& reply,
                                                                                const juce::String& currentVersion) {
            if (safeThis != nullptr)
                safeThis->handleUpdateCheckResult(reply, currentVersion);
        });
    updateCheckThread->start();
}

void PluginProcessorEditor::handleUpdateCheckResult(const UpdateReplyFetch::Result& reply, const juce::String& currentVersion)
{
    // A reply that arrives after the overlay was closed is ignored.
    if (updateOverlay == nullptr)
        return;
    updateOverlay->showOutcome(UpdateVersionCheck::evaluate(reply, currentVersion));
}

void PluginProcessorEditor::showUpdateOverlay()
{
    // Any earlier overlay is scheduled for deletion before the new one takes its place.
    detachAndDeleteLater(updateOverlay);
    updateOverlay = std::make_unique<UpdateCheckOverlay>();
    updateOverlay->getDialog().onClose = [this] { dismissUpdateOverlay(); };
    addAndMakeVisible(*updateOverlay);
    updateOverlay->setBounds(getLocalBounds());
}

void PluginProcessorEditor::dismissUpdateOverlay()
{
    detachAndDeleteLater(updateOverlay);
}
