// The three preferences files: where they live, their defaults, their on-disk form right after a write, key case.
#include "support/TestEnvironment.h"
#include "presets/ArtistSettingsStore.h"
#include "presets/EditorPreferencesStore.h"
#include "presets/PluginPreferences.h"
#include "presets/ThemeSettingsStore.h"

#include <gtest/gtest.h>

namespace
{
// Editor size and grid strength are stored under this name as a prefix, as in "Ondrel
// Durud.editorWidth", while uiScale is stored without one.
const juce::String kPluginName = "Ondrel Durud";

// Every test starts and ends with the company folder deleted, so no file carries over from one
// test to the next, and the defaults test can check that nothing was created.
class PluginPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override { folder().deleteRecursively(); }
    void TearDown() override { folder().deleteRecursively(); }

    // All three preference files are expected directly inside this folder under the test home.
    static juce::File folder() { return test_support::testHome().getChildFile("Korvath Instruments"); }
    static juce::File fileNamed(const char* name) { return folder().getChildFile(name); }

    // Writes a properties file the way another version of the plug-in might have left it.
    static void writeValues(const char* fileName, std::initializer_list<std::pair<const char*, const char*>> values)
    {
        // Builds the PROPERTIES and VALUE name/val form that valuesOnDisk reads back. An ASSERT
        // failing here ends only this helper, not the calling test.
        juce::XmlElement root("PROPERTIES");
        for (const auto& [name, value] : values)
        {
            auto* element = root.createNewChildElement("VALUE");
            element->setAttribute("name", name);
            element->setAttribute("val", value);
        }
        // createDirectory also succeeds when the folder already exists, so one test can write two
        // files.
        ASSERT_TRUE(folder().createDirectory());
        ASSERT_TRUE(root.writeTo(fileNamed(fileName)));
    }

    // The values in the file on disk, by key.
    static juce::StringPairArray valuesOnDisk(const char* fileName)
    {
        // false makes keys case-sensitive, so names that differ only in case stay separate
        // entries.
        juce::StringPairArray values(false);
        const auto xml = juce::XmlDocument::parse(fileNamed(fileName));
        // EXPECT rather than ASSERT lets the helper still return an empty set; lookups of missing
        // keys then give empty strings and fail the caller's checks.
        EXPECT_NE(xml, nullptr) << fileName;
        if (xml == nullptr)
            return values;
        EXPECT_TRUE(xml->hasTagName("PROPERTIES"));
        for (const auto* element : xml->getChildWithTagNameIterator("VALUE"))
            values.set(element->getStringAttribute("name"), element->getStringAttribute("val"));
        return values;
    }
};

TEST_F(PluginPreferencesTest, EachFileIsNamedAfterItsApplicationInTheCompanyFolderOfHome)
{
    // The three stores share the folder and differ only in file name.
    EXPECT_EQ(Service::PluginPreferences::createPropertiesFile()->getFile(), fileNamed("plugin-preferences.xml"));
    EXPECT_EQ(Service::PluginPreferences::createThemeSettingsFile()->getFile(), fileNamed("theme-settings.xml"));
    EXPECT_EQ(Service::PluginPreferences::createArtistSettingsFile()->getFile(), fileNamed("artist-settings.xml"));
    EXPECT_TRUE(folder().isAChildOf(test_support::testHome()));
}

TEST_F(PluginPreferencesTest, MissingFilesGiveTheDefaultsAndCreateNothing)
{
    const auto editor = Service::EditorPreferencesStore::load(kPluginName);
    EXPECT_EQ(editor.uiScale, 1.0);
    EXPECT_EQ(editor.editorWidth, 0);
    EXPECT_EQ(editor.editorHeight, 0);
    EXPECT_EQ(editor.gridStrength, 0);

    const auto theme = Service::ThemeSettingsStore::load();
    // These defaults must come back when no theme file exists.
    EXPECT_EQ(theme.primaryHue, 0.011);
    EXPECT_EQ(theme.secondaryHue, 0.086);
    EXPECT_EQ(theme.primarySaturationScale, 1.0);
    EXPECT_EQ(theme.secondarySaturationScale, 1.0);
    EXPECT_TRUE(theme.glowEnabled);
    EXPECT_EQ(theme.glowIntensity, 0.716);
    EXPECT_TRUE(theme.inputLevelOverlayEnabled);
    EXPECT_EQ(theme.contrastMode, 0);

    const auto artist = Service::ArtistSettingsStore::load();
    EXPECT_EQ(artist.artistName, juce::String());
    EXPECT_FALSE(artist.doNotAskAgain);
    EXPECT_EQ(Service::ArtistSettingsStore::loadArtistName(), juce::String());

    // Loading must not create the folder, and this check comes after all three loads.
    EXPECT_FALSE(folder().exists());
}

TEST_F(PluginPreferencesTest, AFileThatIsNotPropertiesXmlGivesTheDefaults)
{
    ASSERT_TRUE(folder().createDirectory());
    // One file is cut off in the middle of an attribute. The other has a root other than
    // PROPERTIES, and its artistName must be ignored even though it is present.
    ASSERT_TRUE(fileNamed("plugin-preferences.xml").replaceWithText("<PROPERTIES><VALUE name=\"uiScale\" val="));
    ASSERT_TRUE(fileNamed("artist-settings.xml").replaceWithText("<OTHER><VALUE name=\"artistName\" val=\"X\"/></OTHER>"));
    EXPECT_EQ(Service::EditorPreferencesStore::load(kPluginName).uiScale, 1.0);
    EXPECT_EQ(Service::ArtistSettingsStore::loadArtistName(), juce::String());
}

// Values are read straight from the files, so a value held only in memory would not pass.
TEST_F(PluginPreferencesTest, WritesAreOnDiskWhenTheCallReturns)
{
    ASSERT_TRUE(Service::EditorPreferencesStore::storeUiScale(1.25));
    ASSERT_TRUE(Service::EditorPreferencesStore::storeEditorSize(kPluginName, 900, 640));
    ASSERT_TRUE(Service::EditorPreferencesStore::storeGridStrength(kPluginName, 2));
    // A non-ASCII name must survive the round trip through the file as UTF-8.
    ASSERT_TRUE(Service::ArtistSettingsStore::storeArtistName(juce::String::fromUTF8("Nadïa")));
    ASSERT_TRUE(Service::ArtistSettingsStore::storeDoNotAskAgain(true));

    const auto preferences = valuesOnDisk("plugin-preferences.xml");
    // There are four keys: the unprefixed uiScale and three prefixed with the plug-in name.
    EXPECT_EQ(preferences.size(), 4);
    EXPECT_EQ(preferences["uiScale"].getDoubleValue(), 1.25);
    EXPECT_EQ(preferences["Ondrel Durud.editorWidth"], "900");
    EXPECT_EQ(preferences["Ondrel Durud.editorHeight"], "640");
    EXPECT_EQ(preferences["Ondrel Durud.gridStrength"], "2");

    const auto artist = valuesOnDisk("artist-settings.xml");
    EXPECT_EQ(artist["artistName"], juce::String::fromUTF8("Nadïa"));
    // Booleans are written as "1".
    EXPECT_EQ(artist["doNotAskAgain"], "1");
}

TEST_F(PluginPreferencesTest, StoredValuesAreReadBack)
{
    Service::ThemeSettings theme;
    theme.primaryHue = 0.5;
    theme.secondaryHue = 0.75;
    theme.primarySaturationScale = 1.5;
    theme.secondarySaturationScale = 0.25;
    theme.glowEnabled = false;
    theme.glowIntensity = 0.125;
    theme.inputLevelOverlayEnabled = false;
    theme.contrastMode = 3;
    ASSERT_TRUE(Service::ThemeSettingsStore::store(theme));
    ASSERT_TRUE(Service::EditorPreferencesStore::storeEditorSize(kPluginName, 1200, 800));
    // Another plug-in name's size goes under its own prefix and must not replace this one's 1200 ×
    // 800.
    ASSERT_TRUE(Service::EditorPreferencesStore::storeEditorSize("Another Plug-in", 601, 401));
    ASSERT_TRUE(Service::ArtistSettingsStore::storeArtistName("Nadia"));

    const auto loaded = Service::ThemeSettingsStore::load();
    EXPECT_EQ(loaded.primaryHue, 0.5);
    EXPECT_EQ(loaded.secondaryHue, 0.75);
    EXPECT_EQ(loaded.primarySaturationScale, 1.5);
    EXPECT_EQ(loaded.secondarySaturationScale, 0.25);
    EXPECT_FALSE(loaded.glowEnabled);
    EXPECT_EQ(loaded.glowIntensity, 0.125);
    EXPECT_FALSE(loaded.inputLevelOverlayEnabled);
    EXPECT_EQ(loaded.contrastMode, 3);

    const auto editor = Service::EditorPreferencesStore::load(kPluginName);
    EXPECT_EQ(editor.editorWidth, 1200);
    EXPECT_EQ(editor.editorHeight, 800);
    const auto artist = Service::ArtistSettingsStore::load();
    EXPECT_EQ(artist.artistName, "Nadia");
    // Only the name was stored, so doNotAskAgain keeps its default of false.
    EXPECT_FALSE(artist.doNotAskAgain);
}

TEST_F(PluginPreferencesTest, SharedSaturationScaleIsOnlyTheDefaultOfBothScales)
{
    // The shared key seeds both scales. Storing then writes both separate keys and leaves
    // saturationScale at 1.5.
    writeValues("theme-settings.xml", { { "saturationScale", "1.5" } });
    const auto theme = Service::ThemeSettingsStore::load();
    EXPECT_EQ(theme.primarySaturationScale, 1.5);
    EXPECT_EQ(theme.secondarySaturationScale, 1.5);

    auto edited = theme;
    edited.primarySaturationScale = 0.5;
    ASSERT_TRUE(Service::ThemeSettingsStore::store(edited));

    const auto onDisk = valuesOnDisk("theme-settings.xml");
    EXPECT_EQ(onDisk["saturationScale"], "1.5");
    EXPECT_EQ(onDisk["primarySaturationScale"].getDoubleValue(), 0.5);
    EXPECT_EQ(onDisk["secondarySaturationScale"].getDoubleValue(), 1.5);
}

TEST_F(PluginPreferencesTest, KeysThatDifferOnlyInCaseAreDifferentKeys)
{
    // Only exact-case keys count on load. The wrongly cased ones remain on disk beside the new
    // artistName, giving three entries.
    writeValues("artist-settings.xml", { { "ArtistName", "Wrong" }, { "artistname", "Also wrong" } });
    writeValues("plugin-preferences.xml", { { "UISCALE", "2" }, { "ondrel durud.editorWidth", "1000" } });
    EXPECT_EQ(Service::ArtistSettingsStore::loadArtistName(), juce::String());
    EXPECT_EQ(Service::EditorPreferencesStore::load(kPluginName).uiScale, 1.0);
    EXPECT_EQ(Service::EditorPreferencesStore::load(kPluginName).editorWidth, 0);

    ASSERT_TRUE(Service::ArtistSettingsStore::storeArtistName("Right"));
    const auto onDisk = valuesOnDisk("artist-settings.xml");
    EXPECT_EQ(onDisk.size(), 3);
    EXPECT_EQ(onDisk["artistName"], "Right");
    EXPECT_EQ(onDisk["ArtistName"], "Wrong");
    EXPECT_EQ(onDisk["artistname"], "Also wrong");
}

TEST_F(PluginPreferencesTest, NumbersInAnyDecimalNotationAreRead)
{
    const struct
    {
        const char* text;
        double expected;
    } kCases[] = { { "1.25", 1.25 }, { "1.2500", 1.25 }, { "125e-2", 1.25 }, { "2", 2.0 }, { " 1.75 ", 1.75 } };
    for (const auto& c : kCases)
    {
        // writeValues replaces the whole file, so each case reads only its own uiScale.
        writeValues("plugin-preferences.xml", { { "uiScale", c.text } });
        EXPECT_EQ(Service::EditorPreferencesStore::load(kPluginName).uiScale, c.expected) << c.text;
    }
}
} // namespace
