/*
 * Checks which settings section is selected, what gets stored about it, and how an open sub-page
 * changes the header and the way back. Each model reads its starting section from the store and
 * writes one only through show(). The navigator holds the sub-page and has a change signal apart
 * from the model's, so the two are counted separately.
 */
#include "TolmoCommon/SettingsKey.h"
#include "TolmoSettings/SettingsModel.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

// The folder is declared first because the store opens a file inside it.
struct SettingsModelTest : ::testing::Test {
    testing::TemporaryDirectory folder;
    SettingsStore settings = SettingsStore::open(folder.path() / "defaults.json");
};

TEST(SettingsSection, StoredIDsSelectOnlyTheirExactSection) {
    EXPECT_EQ(title(SettingsSection::keyboard), "Shortcuts");
    EXPECT_EQ(id(SettingsSection::keyboard), "keyboard");
    // fromID() reports an unknown ID as nullopt, while fromStoredID() falls back to the general
    // section. Both are case-sensitive, and a title such as "Shortcuts" is no ID.
    EXPECT_EQ(SettingsSections::fromID("about"), SettingsSection::about);
    EXPECT_EQ(SettingsSections::fromID("About"), std::nullopt);
    struct Case {
        const char* stored;
        SettingsSection selected;
    };
    const Case cases[] = {{"keyboard", SettingsSection::keyboard}, {"sync", SettingsSection::sync},
                          {"Shortcuts", SettingsSection::general}, {"About", SettingsSection::general},
                          {"", SettingsSection::general},          {"ACCOUNTS", SettingsSection::general}};
    for (const auto& c : cases)
        EXPECT_EQ(SettingsSections::fromStoredID(c.stored), c.selected) << c.stored;
}

TEST_F(SettingsModelTest, StartsOnTheStoredSectionAndWritesNothingUntilOneIsShown) {
    SettingsModel fresh(settings);
    EXPECT_EQ(fresh.section(), SettingsSection::general);
    EXPECT_FALSE(settings.hasStoredValue(SettingsKey::settingsSection));

    settings.set(std::string("keyboard"), SettingsKey::settingsSection);
    EXPECT_EQ(SettingsModel(settings).section(), SettingsSection::keyboard);
    settings.set(std::string("Shortcuts"), SettingsKey::settingsSection);
    EXPECT_EQ(SettingsModel(settings).section(), SettingsSection::general);
    // Falling back to general leaves the unknown text in the store; reading does not repair it.
    EXPECT_EQ(settings.value(SettingsKey::settingsSection), "Shortcuts");
}

TEST_F(SettingsModelTest, ShowClosesTheSubPageAndStoresTheSectionEachTime) {
    SettingsModel model(settings);
    int sectionChanges = 0, pageChanges = 0;
    auto sections = model.changed.subscribe([&] { ++sectionChanges; });
    auto pages = model.navigator().changed.subscribe([&] { ++pageChanges; });

    model.navigator().open({SettingsSection::general, "Advanced"});
    // Opening the page already open tells nobody, so the count stays at 1.
    model.navigator().open({SettingsSection::general, "Advanced"});
    EXPECT_EQ(pageChanges, 1);
    // The section is the same, so its signal stays silent, yet the sub-page closes and the section
    // is written.
    model.show(SettingsSection::general);
    EXPECT_EQ(model.navigator().page(), std::nullopt);
    EXPECT_EQ(sectionChanges, 0);
    EXPECT_EQ(settings.value(SettingsKey::settingsSection), "general");

    model.show(SettingsSection::about);
    EXPECT_EQ(sectionChanges, 1);
    EXPECT_EQ(settings.value(SettingsKey::settingsSection), "about");
    // Nothing is open any more, so this adds no change: the 2 are the first open and the close
    // done by show().
    model.navigator().close();
    EXPECT_EQ(pageChanges, 2);
}

TEST_F(SettingsModelTest, HeaderTextsAndBackFollowTheSubPage) {
    SettingsModel model(settings);
    model.show(SettingsSection::accounts);
    // back() returns true only when it closed a sub-page; false leaves the section as it was.
    EXPECT_FALSE(model.back());
    model.navigator().open({SettingsSection::accounts, "Ada's account"});
    EXPECT_EQ(model.title(), "Ada's account");
    EXPECT_EQ(model.breadcrumb(), "Settings \u203A Accounts");
    EXPECT_EQ(model.backLabel(), "Back");
    EXPECT_TRUE(model.back());
    EXPECT_EQ(model.title(), "Accounts");
    EXPECT_EQ(model.breadcrumb(), "Settings");
    EXPECT_EQ(model.backLabel(), "Done");
    EXPECT_FALSE(model.back());
    EXPECT_EQ(model.section(), SettingsSection::accounts);
}

} // namespace
} // namespace tolmo
