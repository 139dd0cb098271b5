/*
 * Tests what MailPruner removes and, above all, what it leaves alone. The rule that picks vanished
 * UIDs is checked by itself first; the fixture then fills a store and plays the server's answers
 * through a callback, so that a removal needs both an absence from the listing and the server's
 * confirmation. The last tests cover folders the server no longer lists and message bytes outside
 * the cache window. Each reads back what is left in the store and what was logged.
 */
#include "EngineFixture.h"
#include "TolmoStore/IncomingPlacement.h"

namespace tolmo::testing {
namespace {

using std::chrono::year;

TEST(MailPrunerVanished, AShortListingIsAWindowNotTheWholeFolder) {
    struct Case {
        std::set<std::int64_t> held;
        std::set<std::int64_t> listed;
        std::int64_t serverCount;
        std::vector<std::int64_t> vanished;
    };
    // When the server counts no more messages than were listed, the listing is the whole folder
    // and each held UID missing from it is gone: 4 and 11 for counts of 2 and 1. With a count of
    // 50 it is only a window starting at UID 10, so 4 may just be older, while 11 falls inside and
    // is gone. An empty listing is believed only when the count is 0.
    const std::vector<Case> cases{
        {{3, 5}, {}, 0, {3, 5}},
        {{3, 5}, {}, 7, {}},
        {{4, 10, 11, 12}, {10, 12}, 2, {4, 11}},
        {{4, 10, 11, 12}, {10, 12}, 50, {11}},
        {{4, 10, 11, 12}, {10, 12}, 1, {4, 11}},
        {{10, 12}, {10, 12}, 50, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        EXPECT_EQ(MailPruner::vanished(c.held, c.listed, c.serverCount), c.vanished);
    }
}

struct MailPrunerTest : EngineFixture {
    std::int64_t accountID = addAccount();
    std::int64_t folderID = addFolder(accountID, "INBOX", FolderRole::inbox);

    IncomingPlacement incoming(std::int64_t uid, double sentAt) {
        IncomingPlacement placement;
        placement.uid = uid;
        placement.identity = "mid:<" + std::to_string(uid) + "@x.org>";
        placement.sentAt = sentAt;
        placement.headerBlock = rawMessage("Header " + std::to_string(uid));
        // Relies on the text from rawMessage ending in eight bytes that are not part of the header
        // block; if that ending changes, this number has to change with it.
        placement.headerBlock->resize(placement.headerBlock->size() - 8); // the header block alone
        return placement;
    }
    void hold(std::vector<std::int64_t> uids, double sentAt = 0) {
        std::vector<IncomingPlacement> arriving;
        for (auto uid : uids)
            arriving.push_back(incoming(uid, sentAt));
        run(store.insert(arriving, folderID, nullptr));
    }
    // Builds the answer to "which of these UIDs do you still hold?": those that are also in there.
    // If asked is given it receives the UIDs of the latest question, so it must outlive the
    // pruning call.
    MailPruner::StillHeld serverHolds(std::set<std::int64_t> there,
                                      std::vector<std::int64_t>* asked = nullptr) {
        return
            [there, asked](std::vector<std::int64_t> uids) -> boost::asio::awaitable<std::set<std::int64_t>> {
                if (asked)
                    *asked = uids;
                std::set<std::int64_t> found;
                for (auto uid : uids)
                    if (there.contains(uid))
                        found.insert(uid);
                co_return found;
            };
    }
};

TEST_F(MailPrunerTest, RemovesOnlyWhatTheServerConfirmsGone) {
    hold({4, 10, 11, 12});
    std::vector<std::int64_t> asked;
    // 11 is not in the window listing, but the server still holds it: a message moved in with an old date.
    run(pruner.pruneVanished(folder(folderID), {4, 10, 11, 12}, {10, 12}, 3,
                             serverHolds({10, 11, 12}, &asked)));
    EXPECT_EQ(asked, (std::vector<std::int64_t>{11}));
    EXPECT_EQ(heldUIDs(folderID), (std::vector<std::int64_t>{4, 10, 11, 12}));

    // Now the count equals the listing, so 4 and 11 are both candidates. The server holds neither
    // and both go.
    run(pruner.pruneVanished(folder(folderID), {4, 10, 11, 12}, {10, 12}, 2, serverHolds({10, 12})));
    EXPECT_EQ(heldUIDs(folderID), (std::vector<std::int64_t>{10, 12}));
    EXPECT_EQ(logged("MailPruner"),
              (std::vector<std::string>{"removed 2 messages no longer on the server: <private>"}));
}

TEST_F(MailPrunerTest, AnEmptyWindowAnswerOfAFullFolderRemovesNothing) {
    hold({3, 5});
    // The -1 is a marker. Any question, even one with no UIDs, would overwrite it.
    std::vector<std::int64_t> asked{-1};
    run(pruner.pruneVanished(folder(folderID), {3, 5}, {}, 7, serverHolds({}, &asked)));
    EXPECT_EQ(heldUIDs(folderID), (std::vector<std::int64_t>{3, 5}));
    EXPECT_EQ(asked, (std::vector<std::int64_t>{-1})) << "nothing to confirm, nothing asked";
    EXPECT_EQ(logged("MailPruner"), (std::vector<std::string>{"empty window answer for a folder holding 7 "
                                                              "messages, nothing pruned: <private>"}));
}

TEST_F(MailPrunerTest, AnEmptyFolderListingRemovesNoFolder) {
    // An empty list is not taken to mean that every folder is gone, so the inbox stays and a log
    // line says why.
    run(pruner.pruneVanishedFolders({}, accountID));
    EXPECT_EQ(run(store.folders(accountID)).size(), 1u);
    EXPECT_EQ(logged("MailPruner"), (std::vector<std::string>{"the server listed no folders, none removed"}));

    addFolder(accountID, "Old");
    run(pruner.pruneVanishedFolders({"INBOX"}, accountID));
    EXPECT_FALSE(folderAt(accountID, "Old"));
    EXPECT_TRUE(folderAt(accountID, "INBOX"));
    EXPECT_EQ(logged("MailPruner").back(), "removed 1 folders the server no longer lists");
}

TEST_F(MailPrunerTest, WholeMessagesSentBeforeTheWindowKeepOnlyTheirHeaderBlock) {
    const double old = std::chrono::duration<double>(utc(year(2024) / 1 / 1).time_since_epoch()).count();
    const double recent = std::chrono::duration<double>(utc(year(2026) / 3 / 1).time_since_epoch()).count();
    // The two dates lie on either side of the start of the window, and the messages are stored in
    // this order, so all[0] below is the old one.
    hold({1}, old);
    hold({2}, recent);
    auto whole = rawMessage("Whole");
    // Both messages need their whole bytes first; with header blocks alone there would be nothing
    // to cut.
    for (const auto& message : messages())
        run(store.storeMessage(whole, "Hello.", false, *message.id));

    run(pruner.pruneBytesOutsideWindow(accountID));
    auto all = messages();
    ASSERT_EQ(all.size(), 2u);
    // rawMessage gives nothing for a message of which just the header block is held. The message
    // itself is still there, as the size of 2 shows.
    EXPECT_EQ(run(store.rawMessage(*all[0].id)), std::nullopt) << "only the header block is left";
    EXPECT_EQ(run(store.rawMessage(*all[1].id)), whole);
    EXPECT_EQ(logged("MailPruner"),
              (std::vector<std::string>{"kept only the header blocks of 1 messages outside the window"}));

    settings.set(SettingsKey::mailCacheEverything, SettingsKey::mailCacheMonths);
    // The run above cut this message, so it is made whole again to show that the same run now
    // leaves it alone.
    run(store.storeMessage(whole, "Hello.", false, *all[0].id));
    run(pruner.pruneBytesOutsideWindow(accountID));
    EXPECT_EQ(run(store.rawMessage(*all[0].id)), whole) << "a window of everything prunes nothing";
}

} // namespace
} // namespace tolmo::testing
