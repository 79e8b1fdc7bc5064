// Where the preset manager writes, what it lists and in which order, with factory and user folders in a scratch folder.
#include "support/TestEnvironment.h"
#include "presets/PresetFolders.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace
{
using Service::PresetManager;

// Creates the parent folder first, so a file can go anywhere under the scratch folder; a failed
// ASSERT ends only this helper.
void writeText(const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(file.replaceWithText(text));
}

class PresetManagerTest : public ::testing::Test
{
protected:
    // "opt" and "Users" sort one way by byte value and the other way ignoring case.
    juce::File factory() const { return scratch.get().getChildFile("opt/Korvath Instruments/Transfer Functions"); }
    // Both folders end in the same two folder names, so a path under one maps to the same relative
    // path under the other.
    juce::File user() const { return scratch.get().getChildFile("Users/Korvath Instruments/Transfer Functions"); }
    // The overrides file sits in the user folder's parent, not inside the user folder.
    juce::File overrides() const { return user().getParentDirectory().getChildFile("factory-overrides.xml"); }

    // Wires the manager to the scratch folders with the extension tfunc: the read hook stores its
    // bytes and file in loadedBytes and loadedFile, the save callback adds each path to
    // savedPaths, and the remaining hook returns an empty string.
    std::unique_ptr<PresetManager> makeManager(PresetManager::WritePresetHook write)
    {
        return std::make_unique<PresetManager>(
            factory(), user(), "tfunc", std::move(write),
            [this](const void* data, int size, const juce::File& file)
            {
                loadedBytes = juce::MemoryBlock(data, static_cast<size_t>(size));
                loadedFile = file;
            },
            [] { return juce::String(); }, [this](const juce::String& path) { savedPaths.add(path); });
    }

    // A write hook that ignores the target and fills the output with the payload's UTF-8 bytes.
    static PresetManager::WritePresetHook writing(const juce::String& payload)
    {
        return [payload](juce::MemoryBlock& out, const juce::File&) { out.replaceAll(payload.toRawUTF8(), payload.getNumBytesAsUTF8()); };
    }

    // Paths relative to the scratch folder in listing order, with a marker for factory entries, so
    // one comparison checks order, membership and origin.
    juce::StringArray listedPaths(const PresetManager& manager) const
    {
        juce::StringArray paths;
        for (const auto& info : manager.getPresets())
            paths.add(info.file.getRelativePathFrom(scratch.get()) + (info.isFactory ? " [factory]" : ""));
        return paths;
    }

    test_support::ScratchFolder scratch;
    juce::StringArray savedPaths;
    juce::MemoryBlock loadedBytes;
    juce::File loadedFile;
};

TEST_F(PresetManagerTest, ConstructionCreatesTheUserFolderOnlyAndScansNothing)
{
    // Construction alone creates the user folder and lists nothing, even after a preset appears;
    // only updatePresetFiles fills the list.
    auto manager = makeManager(writing("x"));
    EXPECT_TRUE(user().isDirectory());
    EXPECT_FALSE(factory().exists());
    EXPECT_EQ(manager->getFactoryOverridesFile(), overrides());

    writeText(user().getChildFile("A.tfunc"), "user");
    EXPECT_TRUE(manager->getPresets().isEmpty());
    manager->updatePresetFiles();
    EXPECT_EQ(manager->getPresets().size(), 1);
}

TEST_F(PresetManagerTest, SaveIntoTheFactoryFolderGoesToTheSamePlaceInTheUserFolder)
{
    // The factory folder exists, but Sub exists in neither place, so the save must create it under
    // the user folder.
    ASSERT_TRUE(factory().createDirectory());
    juce::File hookTarget;
    auto manager = makeManager([&hookTarget](juce::MemoryBlock& out, const juce::File& target)
                               {
                                   hookTarget = target;
                                   out.replaceAll("curve", 5);
                               });

    // Nothing calls updatePresetFiles in this test, so the listed entry must come from the save
    // itself.
    ASSERT_TRUE(manager->savePreset(factory().getChildFile("Sub/A.tfunc")));

    const auto redirected = user().getChildFile("Sub/A.tfunc");
    EXPECT_EQ(hookTarget, redirected);
    EXPECT_EQ(redirected.loadFileAsString(), "curve");
    EXPECT_FALSE(factory().getChildFile("Sub").exists());
    EXPECT_EQ(savedPaths, juce::StringArray(redirected.getFullPathName()));
    EXPECT_EQ(listedPaths(*manager), juce::StringArray("Users/Korvath Instruments/Transfer Functions/Sub/A.tfunc"));
}

TEST_F(PresetManagerTest, SaveReplacesAnExistingFileAndLeavesNoTemporaryFile)
{
    // A target outside both preset folders is written where it is.
    const auto target = scratch.get().getChildFile("Elsewhere/Mine.tfunc");
    writeText(target, "an older and longer preset");
    auto manager = makeManager(writing("new"));

    ASSERT_TRUE(manager->savePreset(target));
    EXPECT_EQ(target.loadFileAsString(), "new");
    // The parent holds only the target, so no temporary file is left beside it, and the shorter
    // text left no tail of the old one.
    EXPECT_EQ(target.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ(savedPaths.size(), 1);
}

TEST_F(PresetManagerTest, SavesThatProduceNothingOrCannotBeWrittenLeaveThePreviousFile)
{
    const auto target = user().getChildFile("Keep.tfunc");
    writeText(target, "previous preset");

    // No write hook at all.
    auto withoutHook = makeManager(nullptr);
    EXPECT_FALSE(withoutHook->savePreset(target));

    // A payload that could not be produced must not delete what the user had.
    auto emptyPayload = makeManager([](juce::MemoryBlock& out, const juce::File&) { out.reset(); });
    EXPECT_FALSE(emptyPayload->savePreset(target));

    // Both refusals keep the file's contents and never reach the save callback.
    EXPECT_EQ(target.loadFileAsString(), "previous preset");
    EXPECT_TRUE(savedPaths.isEmpty());
}

// Lowers this process's file size limit so that writes fail part-way, as on a full disk.
class ScopedFileSizeLimit
{
public:
    // Only the soft limit changes and the hard limit is kept, so the process can lower it and
    // raise it back in the destructor. SIGXFSZ is ignored, so a write past the limit fails with an
    // error instead of ending the process.
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = previous;
        lowered.rlim_cur = bytes;
        // active stays false when setrlimit fails, and the test checks it so it cannot pass
        // without a limit.
        active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        // The limit is lifted before SIGXFSZ gets its previous handler back, so no write can pass
        // the lowered limit while the default action applies.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    bool active = false;

private:
    rlimit previous {};
    void (*previousHandler)(int) = nullptr;
};

TEST_F(PresetManagerTest, WriteThatFailsPartWayLeavesThePreviousFileIntactAndDoesNotRescan)
{
    const auto target = user().getChildFile("Keep.tfunc");
    writeText(target, "previous preset");
    // 200000 bytes of payload, far past the 4096-byte limit, so the write fails part-way.
    auto manager = makeManager(writing(juce::String::repeatedString("0123456789", 20000)));
    // The scan runs before Later.tfunc exists, so any rescan during the save would list it.
    manager->updatePresetFiles();
    writeText(user().getChildFile("Later.tfunc"), "appears after the last scan");

    bool saved = true;
    {
        // The limit ends with this block, before the checks below read or write files; a failed
        // ASSERT here still runs the destructor.
        ScopedFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active);
        saved = manager->savePreset(target);
    }

    EXPECT_FALSE(saved);
    EXPECT_EQ(target.loadFileAsString(), "previous preset");
    // Only Keep.tfunc and Later.tfunc may remain in the folder.
    EXPECT_EQ(user().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2) << "a temporary file was left";
    EXPECT_TRUE(savedPaths.isEmpty());
    // Later.tfunc is absent, so the failed save did not rescan.
    EXPECT_EQ(listedPaths(*manager), juce::StringArray("Users/Korvath Instruments/Transfer Functions/Keep.tfunc"));
}

TEST_F(PresetManagerTest, FactoryOverridesHideExactlyTheirEntries)
{
    struct Case
    {
        const char* label;
        const char* overridesXml; // nullptr: no overrides file
        bool aListed;
        bool warmListed;
    };
    // Keys are paths from the factory folder's parent, beginning with the folder name. Only "1"
    // and "true" hide; "0", no attribute, a wrong root, malformed XML, a key differing in case or
    // lacking the folder name hide nothing, and for duplicate keys the first entry decides.
    const Case kCases[] = {
        { "no overrides file", nullptr, true, true },
        { "hidden 1", R"(<FactoryOverrides><Entry key="Transfer Functions/A.tfunc" hidden="1"/></FactoryOverrides>)", false, true },
        { "hidden 0", R"(<FactoryOverrides><Entry key="Transfer Functions/A.tfunc" hidden="0"/></FactoryOverrides>)", true, true },
        { "hidden true", R"(<FactoryOverrides><Entry key="Transfer Functions/A.tfunc" hidden="true"/></FactoryOverrides>)", false, true },
        { "no hidden attribute", R"(<FactoryOverrides><Entry key="Transfer Functions/A.tfunc"/></FactoryOverrides>)", true, true },
        { "file in a subfolder", R"(<FactoryOverrides><Entry key="Transfer Functions/Tape/Warm.tfunc" hidden="1"/></FactoryOverrides>)", true, false },
        { "wrong root element", R"(<Overrides><Entry key="Transfer Functions/A.tfunc" hidden="1"/></Overrides>)", true, true },
        { "not XML", R"(<FactoryOverrides><Entry key="Transfer Functions/A.tfunc" hidden=)", true, true },
        { "key differs in case", R"(<FactoryOverrides><Entry key="transfer functions/a.tfunc" hidden="1"/></FactoryOverrides>)", true, true },
        { "key without the folder name", R"(<FactoryOverrides><Entry key="A.tfunc" hidden="1"/></FactoryOverrides>)", true, true },
        { "first entry decides (shown)",
          R"(<FactoryOverrides><Entry key="Transfer Functions/A.tfunc" hidden="0"/><Entry key="Transfer Functions/A.tfunc" hidden="1"/></FactoryOverrides>)",
          true, true },
        { "first entry decides (hidden)",
          R"(<FactoryOverrides><Entry key="Transfer Functions/A.tfunc" hidden="1"/><Entry key="Transfer Functions/A.tfunc" hidden="0"/></FactoryOverrides>)",
          false, true },
    };

    writeText(factory().getChildFile("A.tfunc"), "a");
    writeText(factory().getChildFile("Tape/Warm.tfunc"), "warm");
    // A user preset with the same name as the factory A stays listed in every case.
    writeText(user().getChildFile("A.tfunc"), "the user's own A, never hidden");
    auto manager = makeManager(writing("x"));

    for (const auto& c : kCases)
    {
        // The same manager is reused; each case starts without an overrides file, and
        // updatePresetFiles reads whatever the case writes.
        overrides().deleteFile();
        if (c.overridesXml != nullptr)
            writeText(overrides(), c.overridesXml);
        manager->updatePresetFiles();

        juce::StringArray expected;
        // Factory entries come first because "opt" sorts before "Users" when case is ignored.
        if (c.aListed)
            expected.add("opt/Korvath Instruments/Transfer Functions/A.tfunc [factory]");
        if (c.warmListed)
            expected.add("opt/Korvath Instruments/Transfer Functions/Tape/Warm.tfunc [factory]");
        expected.add("Users/Korvath Instruments/Transfer Functions/A.tfunc");
        EXPECT_EQ(listedPaths(*manager), expected) << c.label;
    }
}

TEST_F(PresetManagerTest, ListIsSortedByFullPathIgnoringCase)
{
    // Deep/z.tfunc shows that subfolders of the user folder are scanned.
    for (const auto* name : { "b.tfunc", "A.tfunc", "C.tfunc", "a2.tfunc", "x_1.tfunc", "xB.tfunc", "Deep/z.tfunc" })
        writeText(user().getChildFile(name), "u");
    writeText(factory().getChildFile("b.tfunc"), "f");
    // notes.txt and other.TFUNC stay unlisted: only the exact lower-case extension counts.
    writeText(user().getChildFile("notes.txt"), "not a preset");
    writeText(user().getChildFile("other.TFUNC"), "other extension");

    auto manager = makeManager(writing("x"));
    manager->updatePresetFiles();

    // Characters are compared upper-cased: "_" (after "Z") sorts after "B".
    const juce::StringArray expected { "opt/Korvath Instruments/Transfer Functions/b.tfunc [factory]",
                                       "Users/Korvath Instruments/Transfer Functions/A.tfunc",
                                       "Users/Korvath Instruments/Transfer Functions/a2.tfunc",
                                       "Users/Korvath Instruments/Transfer Functions/b.tfunc",
                                       "Users/Korvath Instruments/Transfer Functions/C.tfunc",
                                       "Users/Korvath Instruments/Transfer Functions/Deep/z.tfunc",
                                       "Users/Korvath Instruments/Transfer Functions/xB.tfunc",
                                       "Users/Korvath Instruments/Transfer Functions/x_1.tfunc" };
    // Both b.tfunc files appear; A precedes a2 because "." sorts before "2", and Deep precedes xB
    // because D precedes X.
    EXPECT_EQ(listedPaths(*manager), expected);
}

TEST_F(PresetManagerTest, AdditionalFoldersAddOnlyFilesNotListedYet)
{
    writeText(user().getChildFile("Mine.tfunc"), "u");
    const auto extra = scratch.get().getChildFile("Extra");
    writeText(extra.getChildFile("Shared.tfunc"), "e");

    auto manager = makeManager(writing("x"));
    // The user folder given again adds no duplicate, and the missing folder is skipped.
    manager->setAdditionalFolders({ user(), extra, scratch.get().getChildFile("Missing") });
    manager->updatePresetFiles();

    // Entries from an added folder carry no factory marker, and "Extra" sorts before "Users".
    EXPECT_EQ(listedPaths(*manager), juce::StringArray({ "Extra/Shared.tfunc",
                                                         "Users/Korvath Instruments/Transfer Functions/Mine.tfunc" }));
}

TEST_F(PresetManagerTest, LoadHandsTheFileBytesToTheReadHook)
{
    const auto file = user().getChildFile("Load.tfunc");
    writeText(file, "preset bytes");
    auto manager = makeManager(writing("x"));

    // loadPreset passes the file's bytes and the file itself to the read hook.
    ASSERT_TRUE(manager->loadPreset(file));
    EXPECT_EQ(loadedBytes.toString(), "preset bytes");
    EXPECT_EQ(loadedFile, file);

    // A missing file fails without calling the read hook, so loadedFile still names the earlier
    // file.
    EXPECT_FALSE(manager->loadPreset(user().getChildFile("Missing.tfunc")));
    EXPECT_EQ(loadedFile, file);
}

TEST(PresetFolders, UserFolderFollowsTheConfigurationFolderAndFactoryFolderIsUnderOpt)
{
    // The home directory must be the test home before any files are written there.
    const auto home = test_support::testHome();
    ASSERT_EQ(juce::File::getSpecialLocation(juce::File::userHomeDirectory), home);
    // Without this file the user folder lies under .config.
    const auto dirsFile = home.getChildFile(".config/user-dirs.dirs");

    dirsFile.deleteFile();
    EXPECT_EQ(Service::PresetFolders::userPresetFolder(),
              home.getChildFile(".config/Korvath Instruments/Transfer Functions"));

    // A named configuration folder counts only when it exists.
    writeText(dirsFile, "XDG_CONFIG_HOME=\"$HOME/Elsewhere\"\n");
    // Elsewhere does not exist yet, so the default still applies.
    EXPECT_EQ(Service::PresetFolders::userPresetFolder(),
              home.getChildFile(".config/Korvath Instruments/Transfer Functions"));
    ASSERT_TRUE(home.getChildFile("Elsewhere").createDirectory());
    EXPECT_EQ(Service::PresetFolders::userPresetFolder(),
              home.getChildFile("Elsewhere/Korvath Instruments/Transfer Functions"));
    // Removing the file returns the user folder to its default for later code in the process.
    dirsFile.deleteFile();

    // The factory folder is a fixed absolute path under /opt, whatever the home directory.
    EXPECT_EQ(Service::PresetFolders::factoryPresetFolder().getFullPathName(),
              "/opt/Korvath Instruments/Transfer Functions");
}
} // namespace
