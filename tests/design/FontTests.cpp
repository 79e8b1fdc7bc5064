// The embedded font resources, the font catalogue and the typography roles.
#include "design/FontCatalog.h"
#include "design/Typography.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// One embedded font: its resource identifier, the file it came from, and the family and style its
// typeface must report.
struct ResourceCase
{
    const char* name;
    const char* fileName;
    const char* family;
    const char* style;
};

// Listed in the order BinaryData enumerates its resources; the test below walks both lists by the
// same index.
const ResourceCase kResources[] = {
    { "InterRegular_ttf", "Inter-Regular.ttf", "Inter", "Regular" },
    { "InterMedium_ttf", "Inter-Medium.ttf", "Inter", "Medium" },
    { "InterSemiBold_ttf", "Inter-SemiBold.ttf", "Inter", "SemiBold" },
    { "InterBold_ttf", "Inter-Bold.ttf", "Inter", "Bold" },
    { "SpaceMonoRegular_ttf", "SpaceMono-Regular.ttf", "Space Mono", "Regular" },
    { "SpaceMonoBold_ttf", "SpaceMono-Bold.ttf", "Space Mono", "Bold" },
    { "NunitoRegular_ttf", "Nunito-Regular.ttf", "Nunito", "Regular" },
    { "NunitoMedium_ttf", "Nunito-Medium.ttf", "Nunito", "Medium" },
    { "NunitoSemiBold_ttf", "Nunito-SemiBold.ttf", "Nunito", "SemiBold" },
    { "NunitoBold_ttf", "Nunito-Bold.ttf", "Nunito", "Bold" },
};

TEST(EmbeddedFonts, EveryResourceIsATypefaceOfItsFamilyAndWeight)
{
    // Asserted before the loop because kResources holds exactly ten entries, and a longer resource
    // list would index past its end.
    ASSERT_EQ(BinaryData::namedResourceListSize, 10);
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto& expected = kResources[i];
        SCOPED_TRACE(expected.name);
        EXPECT_STREQ(BinaryData::namedResourceList[i], expected.name);
        EXPECT_STREQ(BinaryData::originalFilenames[i], expected.fileName);
        EXPECT_STREQ(BinaryData::getNamedResourceOriginalFilename(expected.name), expected.fileName);

        int size = 0;
        const char* data = BinaryData::getNamedResource(expected.name, size);
        ASSERT_NE(data, nullptr);
        // More than 10000 bytes rules out an empty or truncated resource.
        ASSERT_GT(size, 10000);

        // Loading the bytes as a typeface shows they form a usable font, whose family and style
        // are then checked against the table.
        auto typeface = juce::Typeface::createSystemTypefaceFor(data, (size_t) size);
        ASSERT_NE(typeface, nullptr);
        EXPECT_EQ(typeface->getName(), expected.family);
        EXPECT_EQ(typeface->getStyle(), expected.style);
    }
}

TEST(EmbeddedFonts, UnknownNameYieldsNothing)
{
    // size is preset to a nonzero value, so the check shows that a miss resets it to 0.
    int size = 1234;
    EXPECT_EQ(BinaryData::getNamedResource("InterLight_ttf", size), nullptr);
    EXPECT_EQ(size, 0);
    size = 99;
    EXPECT_EQ(BinaryData::getNamedResource("", size), nullptr);
    EXPECT_EQ(size, 0);
    // Lookup goes by resource identifier, so an original file name finds nothing.
    EXPECT_EQ(BinaryData::getNamedResourceOriginalFilename("Inter-Regular.ttf"), nullptr);
}

TEST(FontCatalog, AccessorsShareOneTypefaceOfTheRightFace)
{
    struct Case
    {
        juce::Typeface::Ptr (*get)();
        const char* family;
        const char* style;
    };
    const Case cases[] = {
        { ui_core::FontCatalog::interRegular, "Inter", "Regular" },
        { ui_core::FontCatalog::interMedium, "Inter", "Medium" },
        { ui_core::FontCatalog::interSemiBold, "Inter", "SemiBold" },
        { ui_core::FontCatalog::nunitoRegular, "Nunito", "Regular" },
        { ui_core::FontCatalog::nunitoMedium, "Nunito", "Medium" },
        { ui_core::FontCatalog::nunitoSemiBold, "Nunito", "SemiBold" },
        { ui_core::FontCatalog::nunitoBold, "Nunito", "Bold" },
        { ui_core::FontCatalog::monoRegular, "Space Mono", "Regular" },
        { ui_core::FontCatalog::monoBold, "Space Mono", "Bold" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.family << " " << c.style);
        auto typeface = c.get();
        ASSERT_NE(typeface, nullptr);
        EXPECT_EQ(typeface->getName(), c.family);
        EXPECT_EQ(typeface->getStyle(), c.style);
        // A second call must return the very same typeface object, so each face is loaded once and
        // shared.
        EXPECT_EQ(c.get().get(), typeface.get());
    }
}

TEST(FontCatalog, UiAndMonoPickTheirFaces)
{
    using ui_core::FontCatalog;
    using ui_core::FontWeight;
    // ui() maps SemiBold to Inter SemiBold and every other weight tried here to Inter Medium;
    // mono() gives Space Mono Regular even when Bold is asked for.
    EXPECT_EQ(FontCatalog::ui(FontWeight::SemiBold, 13.0f).getTypefacePtr(), FontCatalog::interSemiBold());
    for (auto weight : { FontWeight::Regular, FontWeight::Medium, FontWeight::Bold })
        EXPECT_EQ(FontCatalog::ui(weight, 11.0f).getTypefacePtr(), FontCatalog::interMedium());
    EXPECT_EQ(FontCatalog::mono(FontWeight::Bold, 15.0f).getTypefacePtr(), FontCatalog::monoRegular());
    EXPECT_FLOAT_EQ(FontCatalog::ui(FontWeight::Medium, 11.0f).getHeight(), 11.0f);

    // Space Mono really draws: every glyph has the same advance, unlike the proportional faces.
    const auto mono = FontCatalog::mono(FontWeight::Regular, 15.0f);
    // Equal widths for narrow and wide letters show the monospaced face is the one drawing; with
    // Inter, "MMMM" must be wider than 1.5 times "iiii".
    EXPECT_NEAR(mono.getStringWidthFloat("iiii"), mono.getStringWidthFloat("MMMM"), 0.01f);
    const auto inter = FontCatalog::ui(FontWeight::Medium, 15.0f);
    EXPECT_LT(inter.getStringWidthFloat("iiii") * 1.5f, inter.getStringWidthFloat("MMMM"));
}

TEST(Typography, RolesMakeTheirFonts)
{
    namespace T = DesignTokens::Typography;
    using ui_core::FontCatalog;
    struct Case
    {
        const char* role;
        const T::Role& value;
        juce::Typeface::Ptr typeface;
        float height, lineHeight, tracking;
    };
    const Case cases[] = {
        { "body", T::body(), FontCatalog::nunitoRegular(), 16.05f, 23.54f, 0.0f },
        { "body_small", T::body_small(), FontCatalog::nunitoRegular(), 12.84f, 19.26f, 0.0f },
        { "button", T::button(), FontCatalog::nunitoSemiBold(), 17.12f, 25.68f, 0.0f },
        { "caption", T::caption(), FontCatalog::nunitoMedium(), 13.91f, 19.26f, 0.05f },
        { "heading_medium", T::heading_medium(), FontCatalog::nunitoSemiBold(), 17.12f, 25.68f, 0.0f },
        { "mono_body", T::mono_body(), FontCatalog::monoRegular(), 13.0f, 18.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.role);
        // None of these roles asks for upper case or horizontal scaling. Only caption carries
        // tracking, 0.05, which must appear both as the font's extra kerning and in the made
        // record.
        const auto made = ui_core::typography::make(c.value);
        EXPECT_EQ(made.font.getTypefacePtr(), c.typeface);
        EXPECT_NEAR(made.font.getHeight(), c.height, 1e-3f);
        EXPECT_NEAR(made.lineHeight, c.lineHeight, 1e-3f);
        EXPECT_FLOAT_EQ(made.font.getExtraKerningFactor(), c.tracking);
        EXPECT_FLOAT_EQ(made.tracking, c.tracking);
        EXPECT_FLOAT_EQ(made.font.getHorizontalScale(), 1.0f);
        EXPECT_FALSE(made.upperCase);
    }
}

TEST(Typography, FamiliesAndWeightsOutsideTheTableFallBackToInter)
{
    using ui_core::FontCatalog;
    DesignTokens::Typography::Role role;
    role.size = 10.0f;
    role.lineHeight = 12.0f;

    role.family = DesignTokens::Typography::kUiFamily;
    role.weight = 0;
    // In the UI family, weight 0 gives Nunito Bold, while weight 7 falls outside the table and
    // gives Inter Regular.
    EXPECT_EQ(ui_core::typography::make(role).font.getTypefacePtr(), FontCatalog::nunitoBold());
    role.weight = 7;
    EXPECT_EQ(ui_core::typography::make(role).font.getTypefacePtr(), FontCatalog::interRegular());

    role.family = DesignTokens::Typography::kMonoFamily;
    role.weight = 0;
    // In the mono family, weight 0 gives Space Mono Bold and weight 9 falls back to Inter Regular.
    EXPECT_EQ(ui_core::typography::make(role).font.getTypefacePtr(), FontCatalog::monoBold());
    role.weight = 9;
    EXPECT_EQ(ui_core::typography::make(role).font.getTypefacePtr(), FontCatalog::interRegular());

    // An unknown family also falls back to Inter Regular, and the role's size and line height
    // still carry through unchanged.
    role.family = 5;
    role.weight = 1;
    const auto other = ui_core::typography::make(role);
    EXPECT_EQ(other.font.getTypefacePtr(), FontCatalog::interRegular());
    EXPECT_FLOAT_EQ(other.font.getHeight(), 10.0f);
    EXPECT_FLOAT_EQ(other.lineHeight, 12.0f);
}
} // namespace
