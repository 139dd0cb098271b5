/*
 * Checks how the theme choice travels between the stored setting, the controller and the desktop.
 * The controller reads the setting when it is built; after that setChoice updates the setting,
 * applies the appearance and notifies subscribers if the choice really changed. FakeAppearance
 * lists what was applied, in order, and plays the desktop's own light or dark.
 */
#include "TolmoCommon/SettingsKey.h"
#include "TolmoShell/ThemeController.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

namespace tolmo::testing {
namespace {

TEST(ThemeController, ReadsOnlyTheExactStoredNames) {
    const std::pair<std::optional<std::string>, ThemeChoice> cases[] = {
        {std::nullopt, ThemeChoice::automatic},
        {"Light", ThemeChoice::light},
        {"Dark", ThemeChoice::dark},
        {"dark", ThemeChoice::automatic},
        {"Sepia", ThemeChoice::automatic},
    };
    for (const auto& [stored, choice] : cases) {
        ScratchSettings scratch;
        // Covers the missing value as well: nullopt reads back as automatic, just like a name that
        // is not recognised.
        scratch.settings.set(stored, SettingsKey::themeVariant);
        auto appearance = std::make_shared<FakeAppearance>();
        ThemeController theme(scratch.settings, appearance);
        EXPECT_EQ(theme.choice(), choice) << stored.value_or("(none)");
        EXPECT_TRUE(appearance->applied.empty()) << "nothing applied before launch";
    }
}

TEST(ThemeController, StoresAndAppliesEveryChoiceAndTellsOfRealChanges) {
    ScratchSettings scratch;
    auto appearance = std::make_shared<FakeAppearance>();
    appearance->desktop = Appearance::dark;
    ThemeController theme(scratch.settings, appearance);
    int notified = 0;
    auto subscription = theme.changes().subscribe([&] { ++notified; });

    theme.apply();
    EXPECT_EQ(theme.opposite(), ThemeChoice::light) << "automatic on a dark desktop flips to light";
    theme.setChoice(ThemeChoice::dark);
    EXPECT_EQ(scratch.settings.value(SettingsKey::themeVariant), "Dark");
    theme.setChoice(ThemeChoice::dark);
    theme.setChoice(ThemeChoice::automatic);
    EXPECT_FALSE(scratch.settings.hasStoredValue(SettingsKey::themeVariant)) << "automatic leaves no key";
    // With automatic chosen the opposite depends on the desktop, so changing the desktop alone
    // turns it from light to dark.
    appearance->desktop = Appearance::light;
    theme.apply();
    EXPECT_EQ(theme.opposite(), ThemeChoice::dark);
    // In order: apply() while automatic, dark, dark again, back to automatic, and the last
    // apply(). Automatic is passed on as nullopt.
    EXPECT_EQ(appearance->applied,
              (std::vector<std::optional<Appearance>>{std::nullopt, Appearance::dark, Appearance::dark,
                                                      std::nullopt, std::nullopt}));
    EXPECT_EQ(notified, 2) << "choosing the current theme again reapplies it silently";
}

} // namespace
} // namespace tolmo::testing
