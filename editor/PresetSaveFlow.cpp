/*
 * Runs a save as a chain of asynchronous steps: an optional artist-name question, the file
 * chooser, an optional replace question, the write and a status line. Each question is an overlay
 * owned here and added on top of the host. The dialogs' own callbacks call the dismiss methods,
 * which hand the overlay to detachAndDeleteLater. When a write fails, two small POSIX probes turn
 * errno into a reason the user can read.
 */
#include "editor/PresetSaveFlow.h"

#include "editor/DeferredDeletion.h"
#include "presets/ArtistSettingsStore.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// errno of creating a new file in folder (the file is removed again), 0 when that works.
int errorCreatingFileIn(const juce::File& folder)
{
    const auto probe = folder.getNonexistentChildFile(".ondrel-write-test", ".tmp", false);
    // O_CREAT | O_EXCL creates only a new file, so no existing file is opened or truncated. errno
    // is returned right after the failed call, before anything else can overwrite it.
    const int fd = ::open(probe.getFullPathName().toRawUTF8(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    probe.deleteFile();
    return 0;
}

// errno of opening an existing file for writing without changing it, 0 when that works.
int errorOpeningForWriting(const juce::File& file)
{
    // Without O_TRUNC or O_CREAT, this open leaves the file's contents and existence as they were.
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

bool meansReadOnly(int error) { return error == EROFS || error == EACCES || error == EPERM; }
bool meansFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }
} // namespace

PresetSaveFlow::PresetSaveFlow(juce::Component& overlayHost) : host(overlayHost) {}

PresetSaveFlow::~PresetSaveFlow()
{
    // An open question goes with the editor, never after it.
    artistOverlay.reset();
    replaceOverlay.reset();
}

void PresetSaveFlow::save(Service::PresetManager& presets)
{
    const auto artist = Service::ArtistSettingsStore::load();
    // The question is skipped once a name is stored or the user chose not to be asked again.
    if (artist.artistName.isNotEmpty() || artist.doNotAskAgain)
        start(presets);
    else
        showArtistQuestion(&presets);
}

void PresetSaveFlow::askArtistName()
{
    showArtistQuestion(nullptr);
}

void PresetSaveFlow::showArtistQuestion(Service::PresetManager* presets)
{
    dismissArtistQuestion();

    artistOverlay = std::make_unique<ArtistNameDialogOverlay>();
    auto& dialog = artistOverlay->getDialog();
    dialog.setMode(presets != nullptr ? ArtistNameDialog::Mode::Save : ArtistNameDialog::Mode::Menu);
    const auto storedName = Service::ArtistSettingsStore::loadArtistName();
    if (storedName.isNotEmpty())
        dialog.setArtistName(storedName);

    // Before a save every way out goes on to the save; from the menu none does.
    auto thenSaveIfAsked = [this, presets] {
        dismissArtistQuestion();
        if (presets != nullptr)
            start(*presets);
    };
    dialog.onSave = [thenSaveIfAsked](const juce::String& name) {
        if (name.isNotEmpty()) // an empty name leaves the stored one
            Service::ArtistSettingsStore::storeArtistName(name);
        thenSaveIfAsked();
    };
    dialog.onCancel = thenSaveIfAsked;
    dialog.onDontAskAgain = [thenSaveIfAsked] {
        Service::ArtistSettingsStore::storeDoNotAskAgain(true);
        thenSaveIfAsked();
    };

    artistOverlay->setAlwaysOnTop(true);
    host.addAndMakeVisible(*artistOverlay);
    artistOverlay->setBounds(host.getLocalBounds());
    // Focus is taken only while the dialog is on screen, since a host that isn't showing can't
    // give it focus.
    if (dialog.isShowing())
        dialog.grabKeyboardFocus();
}

void PresetSaveFlow::dismissArtistQuestion()
{
    detachAndDeleteLater(artistOverlay);
}

void PresetSaveFlow::setChooser(std::unique_ptr<SaveFileChooser> newChooser)
{
    chooser = std::move(newChooser);
}

void PresetSaveFlow::start(Service::PresetManager& presets)
{
    dismissReplaceQuestion();
    if (chooser == nullptr)
        chooser = std::make_unique<AsyncSaveFileChooser>();

    // The chooser answers later; if the flow has been destroyed by then, the weak reference is
    // null and the answer is dropped.
    juce::WeakReference<PresetSaveFlow> weakThis(this);
    chooser->chooseFile("Save Transfer Function", presets.getUserFolder(), "*." + presets.getExtension(),
                        [weakThis, &presets](const juce::File& chosen) {
                            if (auto* flow = weakThis.get())
                                flow->fileChosen(presets, chosen);
                        });
}

void PresetSaveFlow::fileChosen(Service::PresetManager& presets, const juce::File& chosen)
{
    // The dialog can only warn about the name as typed; the file written may differ (the extension is added, a
    // factory path is redirected), so the question is asked here about the file that will really be written.
    const auto target = presets.saveTargetFor(chosen);
    if (target.exists())
        askBeforeReplacing(presets, target);
    else
        write(presets, target);
}

void PresetSaveFlow::askBeforeReplacing(Service::PresetManager& presets, const juce::File& target)
{
    dismissReplaceQuestion();
    replaceOverlay = std::make_unique<ReplaceFileOverlay>();
    auto& dialog = replaceOverlay->getDialog();
    dialog.setFile(target);
    // target is captured by value, so the file written is the one named in the question.
    dialog.onReplace = [this, &presets, target] {
        dismissReplaceQuestion();
        write(presets, target);
    };
    dialog.onCancel = [this] { dismissReplaceQuestion(); };

    replaceOverlay->setAlwaysOnTop(true);
    host.addAndMakeVisible(*replaceOverlay);
    replaceOverlay->setBounds(host.getLocalBounds());
    if (dialog.isShowing())
        dialog.grabKeyboardFocus();
}

void PresetSaveFlow::dismissReplaceQuestion()
{
    detachAndDeleteLater(replaceOverlay);
}

void PresetSaveFlow::write(Service::PresetManager& presets, const juce::File& target)
{
    if (presets.savePreset(target))
        report("Saved " + target.getFileName() + ".");
    else
        report("Could not save " + target.getFileName() + ": " + describeFailure(target));
}

void PresetSaveFlow::report(const juce::String& message)
{
    if (onStatus)
        onStatus(message);
}

juce::String PresetSaveFlow::describeFailure(const juce::File& target)
{
    // Checks run from most to least specific: missing folder, a folder in the way, then a
    // read-only existing file. Next comes a test file created in the folder, which tells a
    // read-only folder from a full disk, and anything else gets a general reason. Example: an
    // existing file whose open gives EACCES yields "the file is read-only."
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return "the folder does not exist.";
    if (target.isDirectory())
        return "a folder of that name is in the way.";
    if (target.existsAsFile())
    {
        const int error = errorOpeningForWriting(target);
        if (meansReadOnly(error))
            return "the file is read-only.";
    }
    const int error = errorCreatingFileIn(folder);
    if (meansReadOnly(error))
        return "the folder is read-only.";
    if (meansFull(error))
        return "the disk is full.";
    return "the file could not be written.";
}
