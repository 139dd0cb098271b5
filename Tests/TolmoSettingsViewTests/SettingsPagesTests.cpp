/*
 * Builds the settings pages as real widgets and checks them against the values behind them. Stored
 * controls read the store when built, write when the user acts, and follow values written by
 * someone else once the event loop has run. The appearance page instead works through getters,
 * setters and a change signal handed to it, and the about page shows the version and file places
 * it is given. Picks are simulated by emitting activated or calling click().
 */
#include "SettingsViewTesting.h"
#include "TolmoCommon/SettingsKey.h"
#include "TolmoSettings/Views/AboutSection.h"
#include "TolmoSettings/Views/AppearanceSection.h"
#include "TolmoSettings/Views/GeneralSection.h"
#include "TolmoSettings/Views/StoredControls.h"
#include "TolmoSettings/Views/SyncSection.h"
#include "TolmoSettings/Views/ThemeTile.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tolmo {
namespace {

using testing::SettingsViewTest;

// Lists the entries in display order, so that an extra off-step entry shows up by position as well
// as by text.
QStringList items(const QComboBox& box) {
    QStringList shown;
    for (int i = 0; i < box.count(); ++i)
        shown << box.itemText(i);
    return shown;
}

// Showing a default must not store it, or an untouched setting would look chosen.
TEST_F(SettingsViewTest, TheSyncPickersShowWhatIsStoredAndWriteOnlyWhenPicked) {
    SyncSection page(settings);
    EXPECT_EQ(page.interval().currentText(), "Every 10 minutes");
    EXPECT_EQ(page.depth().currentText(), "12 months");
    EXPECT_FALSE(settings.hasStoredValue(SettingsKey::mailSyncInterval));
    EXPECT_FALSE(settings.hasStoredValue(SettingsKey::mailCacheMonths));

    // Picking the entry already shown still writes it.
    emit page.interval().activated(page.interval().currentIndex());
    EXPECT_EQ(settings.value(SettingsKey::mailSyncInterval), 10);
    // Emitting activated does not move the box's own index, so the text checked below proves that
    // the page refreshed itself. Index 5 is the entry after the five intervals, stored as 0.
    emit page.interval().activated(5);
    EXPECT_EQ(settings.value(SettingsKey::mailSyncInterval), 0);
    EXPECT_EQ(page.interval().currentText(), "Manual only");
    // The depth steps are 3, 6, 12 and 24 months, so index 4 is the last entry, also stored as 0.
    emit page.depth().activated(4);
    EXPECT_EQ(settings.value(SettingsKey::mailCacheMonths), 0);
    EXPECT_EQ(page.depth().currentText(), "Everything");
}

TEST_F(SettingsViewTest, AnOffStepIntervalIsShownAsItIsUntilAStepIsPicked) {
    elsewhere.set(std::int64_t(7), SettingsKey::mailSyncInterval);
    SyncSection page(settings);
    EXPECT_EQ(page.interval().currentText(), "Every 7 minutes");
    EXPECT_EQ(items(page.interval()),
              (QStringList{"Every 5 minutes", "Every 7 minutes", "Every 10 minutes", "Every 15 minutes",
                           "Every 30 minutes", "Every hour", "Manual only"}));
    EXPECT_EQ(settings.value(SettingsKey::mailSyncInterval), 7);

    // The index counts in the list of seven, extra entry included, so 2 means 10 minutes rather
    // than 15.
    emit page.interval().activated(2);
    EXPECT_EQ(settings.value(SettingsKey::mailSyncInterval), 10);
    // With 10 stored, the 7-minute entry has no reason to stay, and the six fixed ones remain.
    EXPECT_EQ(items(page.interval()).size(), 6);
    EXPECT_EQ(page.interval().currentText(), "Every 10 minutes");
}

TEST_F(SettingsViewTest, StoredControlsFollowAValueWrittenElsewhere) {
    SyncSection sync(settings);
    GeneralSection general(settings);
    EXPECT_TRUE(general.asksBeforeDeleting().isChecked());

    elsewhere.set(std::int64_t(30), SettingsKey::mailSyncInterval);
    // The change arrives through the event loop, so each check spins it until the control has
    // caught up or the wait times out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sync.interval().currentText() == "Every 30 minutes"; }));
    elsewhere.set(false, SettingsKey::mailConfirmDelete);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !general.asksBeforeDeleting().isChecked(); }));
    // 9 months is no step, so following a value can add an entry to the picker as well as select
    // one.
    elsewhere.set(std::int64_t(9), SettingsKey::mailCacheMonths);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sync.depth().currentText() == "9 months"; }));

    // A value of another type shows the default's step.
    SettingsFile(file).set("mail.sync.interval", std::string("often"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sync.interval().currentText() == "Every 10 minutes"; }));

    // The user's click writes at once.
    general.asksBeforeDeleting().click();
    // The box was unticked by the value written elsewhere, so one click turns it back to true.
    EXPECT_EQ(settings.value(SettingsKey::mailConfirmDelete), true);
}

// A first run has no settings folder yet: the first value written elsewhere makes it, and is followed.
TEST_F(SettingsViewTest, StoredControlsFollowTheFirstValueWrittenIntoAFolderNotMadeYet) {
    // Two levels are missing, so following the file cannot rely on its direct parent being there.
    const auto later = folder.path() / "not" / "made" / "defaults.json";
    const SettingsStore fresh = SettingsStore::open(later);
    GeneralSection general(fresh);
    EXPECT_TRUE(general.asksBeforeDeleting().isChecked());
    SettingsStore::open(later).set(false, SettingsKey::mailConfirmDelete);
    // Makes sure the write really created the file, or the wait below would fail for the wrong
    // reason.
    ASSERT_TRUE(std::filesystem::exists(later));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !general.asksBeforeDeleting().isChecked(); }));
}

// The page keeps no setting of its own: theme and overlay live in these locals, and the page
// reaches them through the functions passed in. The overlay gets no change signal, so only the
// page's own click is checked for it.
TEST_F(SettingsViewTest, TheAppearancePageShowsAndWritesThroughItsOwners) {
    ThemeChoice theme = ThemeChoice::automatic;
    bool overlay = false;
    ChangeSignal themeChanges;
    std::vector<ThemeChoice> written;
    AppearanceSection page({[&] { return theme; },
                            [&](ThemeChoice choice) {
                                written.push_back(choice);
                                theme = choice;
                                themeChanges.notify();
                            },
                            &themeChanges},
                           {[&] { return overlay; }, [&](bool on) { overlay = on; }, nullptr});
    ASSERT_EQ(page.tiles().size(), 3u);
    // Marks in tile order, which is light, dark, automatic.
    auto chosen = [&] {
        std::vector<bool> marks;
        for (auto* tile : page.tiles())
            marks.push_back(tile->isChosen());
        return marks;
    };
    EXPECT_EQ(chosen(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(page.tiles()[2]->text(), "Automatic");

    page.tiles()[2]->click(); // the chosen one again: written, still the one chosen
    page.tiles()[0]->click();
    EXPECT_EQ(written, (std::vector<ThemeChoice>{ThemeChoice::automatic, ThemeChoice::light}));
    EXPECT_EQ(chosen(), (std::vector<bool>{true, false, false}));

    theme = ThemeChoice::dark; // the owner changes it (the theme toggle)
    // The page rereads the theme only when told; the assignment alone would leave the old tile
    // marked.
    themeChanges.notify();
    EXPECT_EQ(chosen(), (std::vector<bool>{false, true, false}));

    page.alwaysOverlay().click();
    EXPECT_TRUE(overlay);
    EXPECT_TRUE(page.alwaysOverlay().isChecked());
}

TEST_F(SettingsViewTest, TheAboutPageNamesTheVersionAndThePlacesAndShowsThem) {
    AboutSection page(AppVersion{}, supportFiles);
    // An empty version is shown as a development build; with both parts set, the second goes in
    // brackets, as in "1.2 (45)".
    EXPECT_EQ(page.version().text(), "Version development build");
    EXPECT_EQ(page.logFile().text(), AboutSection::noLogFile);
    EXPECT_EQ(page.dataFolder().text(), QString::fromStdString((folder.path() / "data").string()));
    // Selectable text lets the user copy the version and the path.
    EXPECT_TRUE(page.version().textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(page.logFile().textInteractionFlags() & Qt::TextSelectableByMouse);

    page.showDataFolder().click();
    EXPECT_EQ(revealed, std::vector{folder.path() / "data"});
    page.showLogFile().click(); // no log file: a toast says so, nothing is revealed
    EXPECT_EQ(revealed.size(), 1u);

    Log("About", log).notice({"a line"});
    // Waits for the line to be written, so that the log has a current file to name.
    log->drain();
    // The page was built before there was a log file; showing it brings the path up to date.
    page.show();
    EXPECT_EQ(page.logFile().text(), QString::fromStdString(log->currentFile()->string()));
    EXPECT_EQ(AboutSection(AppVersion{"1.2", "45"}, supportFiles).version().text(), "Version 1.2 (45)");
}

} // namespace
} // namespace tolmo
