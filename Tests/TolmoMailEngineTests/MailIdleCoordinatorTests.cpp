/*
 * Drives a MailIdleCoordinator with hand-fed watch reports and checks which folders it watches.
 * Folders go straight into the store, noteOpened tells the coordinator what was opened, and the
 * outcome is read from watchedFolders, from the journal of watch starts and stops, and from
 * AccountHealth. Reports travel the other way: a test makes a scripted watch say that it is
 * watching, that its folder moved or that it ended, and the coordinator turns this into a sync
 * request, a watch state or a dropped watch. After an ended report or a change made directly in
 * the store, the tests call apply before they expect the watches to follow.
 */
#include "ScriptedFolderWatch.h"
#include "TimedEngineFixture.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMail/Engine/IdleWatchRule.h"
#include "TolmoMail/Engine/MailIdleCoordinator.h"

#include <set>

using namespace tolmo;
using namespace tolmo::testing;
using imap::IMAPConnectionFailure;
using imap::IMAPSessionError;

namespace {

struct CoordinatorTest : TimedEngineFixture {
    // Members are initialised in the order they are declared, so health and watches have to stand
    // above the coordinator, whose initialiser uses both.
    std::shared_ptr<AccountHealth> health = std::make_shared<AccountHealth>(context.get_executor());
    ScriptedWatches watches;
    std::vector<std::pair<std::int64_t, SyncSkipping>> synced;
    std::shared_ptr<MailIdleCoordinator> coordinator = std::make_shared<MailIdleCoordinator>(
        context.get_executor(), store, [this](const AccountRecord&) { return server; }, health, clock,
        [this](std::int64_t folderID, SyncSkipping skipping) -> boost::asio::awaitable<void> {
            // Records the request and finishes at once, so a test sees which folder was to be
            // synced, and how, without any mail being moved.
            synced.emplace_back(folderID, skipping);
            co_return;
        },
        watches.maker());

    std::int64_t accountID = addAccount();
    // Keyed by account id and path, as in "1:INBOX", because two accounts can each have an INBOX.
    std::map<std::string, std::int64_t> ids;

    void addFolders(std::int64_t account, std::vector<std::string> paths, bool inboxSelectable = true) {
        std::vector<FolderRecord> records;
        for (const auto& path : paths) {
            const bool inbox = path == "INBOX";
            // The path INBOX alone gets a role, and it alone can be stored as not selectable; the
            // other paths are always selectable and have no role.
            records.emplace_back(account, path, path, "/",
                                 inbox ? std::optional(FolderRole::inbox) : std::nullopt,
                                 !inbox || inboxSelectable);
        }
        for (const auto& stored : run(store.storeFolders(records, account)))
            ids[std::to_string(account) + ":" + stored.path] = *stored.id;
    }
    // An account of 0 stands for the fixture's own account. A path that was never added makes at()
    // throw, which fails the test.
    std::int64_t id(const std::string& path, std::int64_t account = 0) {
        return ids.at(std::to_string(account ? account : accountID) + ":" + path);
    }
    // Makes one noteOpened call per path, so the last path ends up as the newest: {"D", "C", "B",
    // "A"} leaves A newest and D oldest.
    void open(std::vector<std::string> newestLast, std::int64_t account = 0) {
        for (const auto& path : newestLast)
            run(coordinator->noteOpened({id(path, account)}));
    }
    // Turns the watched ids back into paths, cut after the colon and sorted. The order the
    // coordinator gives is therefore not checked, and the inboxes of two accounts show up as two
    // equal entries.
    std::vector<std::string> watched() {
        std::vector<std::string> paths;
        for (std::int64_t folderID : run(coordinator->watchedFolders()))
            for (const auto& [key, value] : ids)
                if (value == folderID)
                    paths.push_back(key.substr(key.find(':') + 1));
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    AccountWatch watchState() { return run(health->status(accountID)).watch; }
    // Goes to the watch made last for this path. An earlier watch can be reached only through a
    // pointer the test kept.
    void report(const std::string& path, IdleReport idle) { run(watches.latest.at(path)->report(idle)); }
};

} // namespace

TEST(IdleWatchRuleTest, TheInboxComesFirstAndCountsTowardsTheCap) {
    // The inbox takes one of the four slots and its own entry in the opened list is passed over,
    // so 5, 6 and 7 fill the other three and 8 is left out.
    EXPECT_EQ(IdleWatchRule::watched(1, {5, 1, 6, 7, 8}, 4), (std::vector<std::int64_t>{1, 5, 6, 7}));
    // Without an inbox all four slots go to opened folders. The second 5 uses no slot, so 8 still
    // fits and 9 does not.
    EXPECT_EQ(IdleWatchRule::watched(std::nullopt, {5, 6, 5, 7, 8, 9}, 4),
              (std::vector<std::int64_t>{5, 6, 7, 8}));
    // A cap of 0 leaves no room even for the inbox.
    EXPECT_EQ(IdleWatchRule::watched(1, {5}, 0), std::vector<std::int64_t>{});
}

TEST_F(CoordinatorTest, WatchesMoveWithTheOpenedFoldersNewOnesFirst) {
    addFolders(accountID, {"INBOX", "A", "B", "C", "D"});
    open({"D", "C", "B", "A"});
    EXPECT_EQ(watched(), (std::vector<std::string>{"A", "B", "C", "INBOX"}));

    watches.journal->clear();
    // D becomes the newest, so the remembered order is D, A, B, C and C loses the last slot. The
    // journal also fixes the order of the change: the new watch starts before the old one stops.
    open({"D"});
    EXPECT_EQ(watched(), (std::vector<std::string>{"A", "B", "D", "INBOX"}));
    EXPECT_EQ(*watches.journal, (std::vector<std::string>{"start D", "stop C"}));

    watches.journal->clear();
    open({"INBOX"});
    EXPECT_EQ(watched(), (std::vector<std::string>{"A", "B", "D", "INBOX"}))
        << "the inbox takes no second slot";
    EXPECT_TRUE(watches.journal->empty()) << "a folder that stays wanted keeps its watch";
}

// Forty folders opened at once: the first 32 are remembered. Once the 31 newest are gone from the store,
// only the 32nd is left to watch beside the inbox; the eight beyond the limit were never kept.
TEST_F(CoordinatorTest, OnlyTheNewest32OpenedFoldersAreRemembered) {
    std::vector<std::string> paths{"INBOX"};
    for (int number = 1; number <= 40; ++number)
        paths.push_back("F" + std::to_string(number));
    addFolders(accountID, paths);
    std::vector<std::int64_t> openedAtOnce;
    for (int number = 1; number <= 40; ++number)
        openedAtOnce.push_back(id("F" + std::to_string(number)));
    // Within a single call the first id counts as the newest, the reverse of how open() reads its
    // list. That is why F1, F2 and F3 get the slots beside the inbox.
    run(coordinator->noteOpened(openedAtOnce));
    EXPECT_EQ(watched(), (std::vector<std::string>{"F1", "F2", "F3", "INBOX"}));

    // These are the paths to keep, not the ones to remove. F33 to F40 stay in the store, so their
    // absence below shows that they were forgotten and not merely deleted.
    std::set<std::string> left{"INBOX"};
    for (int number = 32; number <= 40; ++number)
        left.insert("F" + std::to_string(number));
    run(store.removeFolders(left, accountID));
    run(coordinator->apply());
    EXPECT_EQ(watched(), (std::vector<std::string>{"F32", "INBOX"}));
}

TEST_F(CoordinatorTest, AnAccountWithoutASelectableInboxWatchesItsFourNewest) {
    // With false the INBOX record keeps its role but cannot be selected. Its slot goes to a fourth
    // opened folder, D, and only the oldest, E, is left out.
    addFolders(accountID, {"INBOX", "A", "B", "C", "D", "E"}, false);
    open({"E", "D", "C", "B", "A"});
    EXPECT_EQ(watched(), (std::vector<std::string>{"A", "B", "C", "D"}));
    report("A", IdleReport::ended(std::make_exception_ptr(IMAPSessionError::idleUnavailable())));
    EXPECT_EQ(watchState(), AccountWatch::notTried()) << "only the inbox watch speaks for the account";
}

// The cap of four holds for each account by itself: both get their inbox and three opened folders,
// eight watches together. A shared cap would let the folders opened last push out those of the
// first account.
TEST_F(CoordinatorTest, OtherAccountsFoldersNeverTakeAnAccountsSlots) {
    const std::int64_t other = addAccount("other@x.org");
    addFolders(accountID, {"INBOX", "A", "B", "C"});
    addFolders(other, {"INBOX", "X", "Y", "Z"});
    open({"C", "B", "A"});
    open({"Z", "Y", "X"}, other);
    EXPECT_EQ(watched(), (std::vector<std::string>{"A", "B", "C", "INBOX", "INBOX", "X", "Y", "Z"}));
}

TEST_F(CoordinatorTest, AnEndedReportOfAnEarlierWatchLeavesTheNewOne) {
    addFolders(accountID, {"INBOX", "A", "B", "C", "D"});
    open({"A"});
    // Keeps hold of the first watch, since latest points to its successor once A is watched again.
    auto first = watches.latest.at("A");
    // A's first watch ends with a lost connection; the next apply starts another.
    run(first->report(IdleReport::ended(std::make_exception_ptr(IMAPConnectionFailure::broken("reset")))));
    // The ended report takes A out at once, although it is still remembered as opened. It comes
    // back with the next apply.
    EXPECT_EQ(watched(), std::vector<std::string>{"INBOX"});
    run(coordinator->apply());
    ASSERT_NE(watches.latest.at("A"), first);
    // A late report from the first watch has to be matched to that watch and not just to folder A,
    // or it would drop the second watch, which is still running.
    run(first->report(IdleReport::ended()));
    EXPECT_EQ(watched(), (std::vector<std::string>{"A", "INBOX"}));
}

TEST_F(CoordinatorTest, TheInboxWatchGivesTheAccountsWatchState) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        std::string reason;
    };
    const Case cases[] = {
        {"refused sign-in",
         std::make_exception_ptr(IMAPSessionError::signInRefused("[AUTHENTICATIONFAILED] no")),
         "the mail server refused the sign-in."},
        {"unreachable host", std::make_exception_ptr(IMAPConnectionFailure::unreachable("no route to host")),
         "the connection to the server was lost."},
        {"refused IDLE", std::make_exception_ptr(IMAPSessionError::idleUnavailable()),
         "the server offers no IDLE."},
    };
    addFolders(accountID, {"INBOX", "A"});
    open({"A"});
    report("A", IdleReport::watching());
    EXPECT_EQ(watchState(), AccountWatch::notTried()) << "another folder's watch says nothing";
    for (const auto& [name, error, reason] : cases) {
        SCOPED_TRACE(name);
        // The round before ended the inbox watch, so apply has to start a new one before it can
        // report anything.
        run(coordinator->apply());
        report("INBOX", IdleReport::watching());
        EXPECT_EQ(watchState(), AccountWatch::watching());
        // The error becomes the reason in the account's watch state. The inbox drops out of the
        // watched folders while A keeps its watch.
        report("INBOX", IdleReport::ended(error));
        EXPECT_EQ(watchState(), AccountWatch::unavailable(reason));
        EXPECT_EQ(watched(), std::vector<std::string>{"A"});
    }
    run(coordinator->apply());
    report("INBOX", IdleReport::watching());
    // Ended without an error means the watch was stopped on purpose, so the state set by the
    // report before it stands.
    report("INBOX", IdleReport::ended());
    EXPECT_EQ(watchState(), AccountWatch::watching()) << "a stopped watch changes no health";
}

TEST_F(CoordinatorTest, AMovedFolderIsSyncedWithSkippingAllowed) {
    addFolders(accountID, {"INBOX", "A"});
    open({"A"});
    // A moved report leads to exactly one sync request, for that folder's id; the inbox is not
    // synced along with it.
    report("A", IdleReport::moved());
    EXPECT_EQ(synced, (std::vector<std::pair<std::int64_t, SyncSkipping>>{{id("A"), SyncSkipping::allowed}}));
}

TEST_F(CoordinatorTest, StopAllLetsEveryWatchGoForGood) {
    // Called before any watch exists. Both log lines are still written, with a count of 0, and the
    // later noteOpened must not bring the coordinator back to life.
    run(coordinator->stopAll());
    addFolders(accountID, {"INBOX", "A"});
    open({"A"});
    EXPECT_TRUE(watched().empty()) << "nothing starts after stopAll";
    EXPECT_EQ(logged("MailIdleCoordinator"), (std::vector<std::string>{"letting 0 watching connections go",
                                                                       "all 0 watching connections let go"}));
}

TEST_F(CoordinatorTest, StopAllStopsTheRunningWatches) {
    addFolders(accountID, {"INBOX", "A", "B"});
    open({"B", "A"});
    watches.journal->clear();
    run(coordinator->stopAll());
    EXPECT_TRUE(watched().empty());
    // Sorted because the test does not fix the order in which the watches stop.
    std::sort(watches.journal->begin(), watches.journal->end());
    EXPECT_EQ(*watches.journal, (std::vector<std::string>{"stop A", "stop B", "stop INBOX"}));
    EXPECT_EQ(logged("MailIdleCoordinator").back(), "all 3 watching connections let go");
}
