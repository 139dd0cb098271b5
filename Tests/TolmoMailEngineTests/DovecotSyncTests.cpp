// The sync engine over a real store and a real Dovecot laid out like Gmail, signed in with a password over
// TLS. Every test of this process shares the one server, so what a test expects of a folder it reads from
// the server itself rather than from what the test put there.

#include "EngineFixture.h"
#include "TolmoIMAPTests/Server/GmailLikeDovecot.h"
#include "TolmoMail/Engine/MailSyncEngine.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace tolmo::testing {
namespace {

using imap::MailServerSession;
using imap::MailServerWriter;

struct DovecotSyncTest : EngineFixture {
    void SetUp() override {
        if (imap::test::gmailLikeDovecotPort() == 0)
            GTEST_SKIP() << "scripts/dovecot-test-server did not start";
        dovecot = imap::test::gmailLikeMailServer();
        otherConnection = imap::test::gmailLikeMailServer();
    }
    void TearDown() override {
        for (auto* each : {&dovecot, &otherConnection})
            if (*each)
                run((*each)->close());
    }

    std::int64_t accountID = addAccount();
    std::shared_ptr<imap::IMAPMailServer> dovecot, otherConnection;
    std::shared_ptr<MailSyncEngine> engine = std::make_shared<MailSyncEngine>(
        context.get_executor(), store, [this](const AccountRecord&) { return dovecot; }, depth,
        [this] { return now; });
    const std::chrono::system_clock::time_point recently = now - 48h;

    // The pool keeps its connections reading on the loop between leases, so the loop never runs dry: each
    // operation runs it until that operation ends.
    template <typename T> T run(boost::asio::awaitable<T> operation) {
        return runBlocking(context, [&operation] { return std::move(operation); });
    }
    void sync() {
        auto stored = run(store.account(accountID));
        run(engine->sync(std::move(*stored)));
    }

    // Delivered by another connection, as another client of the account would; its UID in `path`.
    std::int64_t deliver(const std::string& path, const std::string& subject) {
        const auto bytes = rawMessage(subject, "<" + subject + "@x.org>");
        auto uid = run(otherConnection->withWriterValue<std::optional<std::int64_t>>(
            path, [&](MailServerWriter& writer) -> boost::asio::awaitable<std::optional<std::int64_t>> {
                const MessageFlags unflagged;
                co_return co_await writer.append(bytes, path, unflagged, recently);
            }));
        return uid.value();
    }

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

    std::map<std::string, FolderRecord> storedFolders() {
        std::map<std::string, FolderRecord> folders;
        for (auto& folder : run(store.folders(accountID)))
            folders.emplace(folder.path, folder);
        return folders;
    }
    std::set<std::int64_t> storedUIDs(const FolderRecord& folder) {
        std::set<std::int64_t> uids;
        for (const auto& [uid, flags] : run(store.storedFlags(*folder.id)))
            uids.insert(uid);
        return uids;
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
