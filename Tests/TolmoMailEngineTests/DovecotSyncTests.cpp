// The sync engine over a real store and a real Dovecot laid out like Gmail.

#include "DovecotEngineFixture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace tolmo::testing {
namespace {

using imap::MailServerSession;
using imap::MailServerWriter;

struct DovecotSyncTest : DovecotEngineFixture {
    // Every selectable folder the server lists, with the UIDs it holds.
    std::map<std::string, std::set<std::int64_t>> serverContents() {
        using Contents = std::map<std::string, std::set<std::int64_t>>;
        return run(otherConnection->withSessionValue<Contents>(
            [](MailServerSession& session) -> boost::asio::awaitable<Contents> {
                Contents contents;
                auto folders = co_await session.listFolders();
                for (const auto& folder : folders) {
                    if (!folder.isSelectable)
                        continue;
                    co_await session.examine(folder.path);
                    auto uids = co_await session.searchUIDs(std::nullopt);
                    contents[folder.path] = {uids.begin(), uids.end()};
                }
                co_return contents;
            }));
    }

    std::string engineSummary() const {
        auto lines = logged("MailSyncEngine");
        auto found = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) {
            return line.find(" folders unchanged") != std::string::npos;
        });
        return found == lines.rend() ? "" : *found;
    }
};

TEST_F(DovecotSyncTest, TheFirstPassStoresEveryFolderAndTheHeadersOfEveryMessage) {
    deliver("INBOX", "first-pass-inbox");
    deliver("INBOX", "first-pass-inbox-again");
    deliver("Labels/Reisen", "first-pass-label");
    deliver("Projects", "first-pass-project");

    sync();

    const auto onServer = serverContents();
    const auto stored = storedFolders();
    ASSERT_GE(onServer.size(), 8u) << "the Gmail layout's folders";
    for (const auto& [path, uids] : onServer) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(stored.contains(path));
        const FolderRecord& folder = stored.at(path);
        EXPECT_TRUE(folder.syncedAt);
        EXPECT_EQ(storedUIDs(folder), uids);
        for (std::int64_t uid : uids)
            EXPECT_TRUE(std::filesystem::exists(tree.fileURL({{"me@x.org", *folder.directory}, uid}, true)))
                << uid;
    }
    EXPECT_GE(onServer.at("INBOX").size(), 2u);
    EXPECT_GE(onServer.at("[Gmail]/All Mail").size(), 3u) << "the inbox's and the label's";
}

TEST_F(DovecotSyncTest, ASecondPassWithNothingChangedOpensOnlyTheFolderLeftSelected) {
    deliver("INBOX", "unchanged-inbox");
    sync();
    const auto folders = storedFolders();
    const auto selectable = std::count_if(folders.begin(), folders.end(),
                                          [](const auto& each) { return each.second.isSelectable; });
    ASSERT_GE(selectable, 8);

    sync();

    // The pooled connection still has the last folder of the first pass selected, and a selected folder's
    // status is not asked for, so that one folder is opened again.
    EXPECT_EQ(engineSummary(), std::to_string(selectable - 1) + " of " + std::to_string(selectable) +
                                   " folders unchanged and not opened, MODSEQ perFolder");
    const auto lines = logged("MailSyncEngine");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "folder <private>: notAnswered"), 1);
}

TEST_F(DovecotSyncTest, AFlagSetByAnotherConnectionReachesTheStoreOnTheNextPass) {
    const std::int64_t uid = deliver("INBOX", "flagged-elsewhere");
    sync();
    const FolderRecord inbox = storedFolders().at("INBOX");
    ASSERT_EQ(run(store.storedFlags(*inbox.id)).at(uid), MessageFlags{});

    run(otherConnection->withWriter("INBOX", [&](MailServerWriter& writer) -> boost::asio::awaitable<void> {
        const std::vector<std::int64_t> uids{uid};
        co_await writer.setFlag(imap::MessageFlag::flagged, true, uids, "INBOX");
    }));
    sync();

    EXPECT_EQ(run(store.storedFlags(*inbox.id)).at(uid), (MessageFlags{.isFlagged = true}));
}

} // namespace
} // namespace tolmo::testing
