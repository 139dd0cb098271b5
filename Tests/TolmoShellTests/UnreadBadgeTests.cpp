/*
 * Checks how unread counts become the short text on the launcher icon. UnreadWatcher reads the
 * folders of all accounts through a closure, adds up the inboxes and turns the sum into text with
 * the same limits as UnreadBadge. It looks once at start() and again at each ChangeSignal, and it
 * calls the launcher only if the text differs from the last one.
 */
#include "TolmoShell/UnreadBadge.h"

#include <gtest/gtest.h>
#include <limits>

namespace tolmo::testing {
namespace {

TEST(UnreadBadge, ShowsOneDigitOrNinePlus) {
    const std::pair<int, std::optional<std::string>> cases[] = {
        {std::numeric_limits<int>::min(), std::nullopt},
        {-3, std::nullopt},
        {0, std::nullopt},
        {1, "1"},
        {3, "3"},
        {9, "9"},
        {10, "9+"},
        {std::numeric_limits<int>::max(), "9+"},
    };
    for (const auto& [unread, text] : cases)
        EXPECT_EQ(UnreadBadge::text(unread), text) << unread;
    EXPECT_EQ(UnreadBadge::label(std::nullopt), "tolmo");
    EXPECT_EQ(UnreadBadge::label("9+"), "tolmo, 9+ unread");
}

// Only account, role and unread count vary between tests; the rest is filler. The same number goes
// into both numeric fields of the summary.
FolderSummary folder(std::int64_t account, std::optional<FolderRole> role, int unread) {
    FolderRecord record(account, "path", "name", "/", role, true);
    return {record, unread, unread};
}

// Keeps each call in order, including nullopt for a removed badge, so a needless repeat would show
// up as an extra entry.
struct RecordingBadge : LauncherBadge {
    void show(const std::optional<std::string>& badge) override { shown.push_back(badge); }
    std::vector<std::optional<std::string>> shown;
};

TEST(UnreadWatcher, WritesTheLauncherOnlyWhenTheTextChanges) {
    std::map<std::int64_t, std::vector<FolderSummary>> folders;
    ChangeSignal changes;
    auto launcher = std::make_shared<RecordingBadge>();
    // The explicit return type makes the closure hand out a reference to the local map; with plain
    // deduction it would return a copy.
    UnreadWatcher watcher(
        [&]() -> const auto& { return folders; }, changes, launcher);
    const auto counts = [&](std::vector<FolderSummary> first, std::vector<FolderSummary> second = {}) {
        // The folders have to be replaced before the signal, since the watcher reads them when
        // notified.
        folders = {{1, std::move(first)}, {2, std::move(second)}};
        changes.notify();
    };

    watcher.start();
    watcher.start();
    EXPECT_TRUE(launcher->shown.empty()) << "no accounts: no badge, nothing written";
    counts({folder(1, FolderRole::inbox, 3)});
    counts({folder(1, FolderRole::inbox, 3), folder(1, FolderRole::archive, 40)});
    counts({folder(1, FolderRole::inbox, 12)});
    counts({folder(1, FolderRole::inbox, 15)});
    counts({folder(1, FolderRole::inbox, 4)}, {folder(2, FolderRole::inbox, 7)});
    counts({folder(1, FolderRole::inbox, -5)}, {folder(2, FolderRole::inbox, 2)});
    counts({folder(1, FolderRole::sent, 8)}, {folder(2, std::nullopt, 2)});
    // Seven signals lead to four writes. 12, 15 and 4 + 7 = 11 all read 9+, so only the first of
    // them is written; −5 counts as 0, which makes the next sum 2 and not −3.
    EXPECT_EQ(launcher->shown, (std::vector<std::optional<std::string>>{"3", "9+", "2", std::nullopt}))
        << "one start follows once; other folders do not count; a negative count counts as none";
    EXPECT_EQ(watcher.badge(), std::nullopt);
}

TEST(UnreadWatcher, AddsUpHugeCountsWithoutOverflowing) {
    std::map<std::int64_t, std::vector<FolderSummary>> folders{
        {1, {folder(1, FolderRole::inbox, std::numeric_limits<int>::max())}},
        {2, {folder(2, FolderRole::inbox, std::numeric_limits<int>::max())}}};
    ChangeSignal changes;
    UnreadWatcher watcher(
        [&]() -> const auto& { return folders; }, changes, nullptr);
    // No signal is sent, so start() itself has to read the folders. The sum, 4294967294, does not
    // fit a 32-bit int, and the badge is worked out even with a null launcher.
    watcher.start();
    EXPECT_EQ(watcher.badge(), "9+");
}

} // namespace
} // namespace tolmo::testing
