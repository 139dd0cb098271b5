// A process killed in the middle of a queue of moves against a real Dovecot: the next start opens the same
// data folder, one pass later the store equals the server, and no message is lost or doubled.

#include "DovecotEngineFixture.h"
#include "TolmoTestSupport/ChildProcess.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/TestCertificates.h"

#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <thread>

namespace tolmo::testing {
namespace {

const std::string user = "tolmo";
constexpr int queued = 60;

struct DovecotMoveQueueCrashTest : DovecotEngineFixture {
    // Its own messages on a server that repeated runs share.
    inline static int runs = 0;
    const std::string prefix = "queued-" + std::to_string(++runs) + "-";
    std::optional<ChildProcess> harness; // killed by its destructor if a test leaves it running
    std::filesystem::path output = directory.path() / "harness.log";

    // The harness works on this test's data folder, so the store is closed while it runs.
    void startHarness() {
        database.reset();
        const std::string port = std::to_string(imap::test::gmailLikeDovecotPort());
        harness.emplace(MOVE_QUEUE_HARNESS,
                        std::vector<std::string>{directory.path().string(), port,
                                                 TestCertificates::shared().authority.string(), user, prefix},
                        output);
        ASSERT_TRUE(harness->started());
    }
    // Waits until `done`, failing when the harness ends first or a minute passes.
    void waitFor(const std::function<bool()>& done, const std::string& what) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done()) {
            ASSERT_FALSE(harness->waitForExit(std::chrono::milliseconds(0)))
                << "the harness ended: " << contents(output);
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << what << " never came: " << contents(output);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void killHarness() {
        harness->signal(SIGKILL);
        const auto status = harness->waitForExit(std::chrono::seconds(10));
        ASSERT_TRUE(status) << contents(output);
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << contents(output);
    }
    // As the next start does: the same data folder opened anew, and an engine over it.
    void reopen() {
        database = std::make_unique<MailDatabase>(directory.path() / "mail.sqlite", tree);
        store = MailStore{*database, tree};
        engine = std::make_shared<MailSyncEngine>(context.get_executor(), store, lookup, depth,
                                                  [this] { return now; });
    }

    int queuedIn(const std::string& path) {
        int count = 0;
        for (const auto& copy : serverCopies(user, path))
            count += copy.messageID.starts_with("<" + prefix);
        return count;
    }
};

TEST_F(DovecotMoveQueueCrashTest,
       AfterAKillMidQueueOnePassMakesTheStoreEqualTheServerWithNothingLostOrDoubled) {
    std::multiset<std::string> sent;
    for (int index = 0; index < queued; ++index) {
        deliver("INBOX", prefix + std::to_string(index));
        sent.insert("<" + prefix + std::to_string(index) + "@x.org>");
    }
    ASSERT_EQ(queuedIn("INBOX"), queued);

    startHarness();
    waitFor([this] { return contents(output).find("synced") != std::string::npos; }, "the first pass");
    waitFor([this] { return queuedIn("Projects") >= 10; }, "ten moves on the server");
    killHarness();

    reopen();
    sync();

    expectStoreMatchesServer(accountID, user);
    std::multiset<std::string> onServer, inStore;
    const auto folders = storedFolders();
    for (const std::string path : {"INBOX", "Projects"}) {
        SCOPED_TRACE(path);
        for (const auto& copy : serverCopies(user, path))
            if (copy.messageID.starts_with("<" + prefix))
                onServer.insert(copy.messageID);
        const FolderRecord& folder = folders.at(path);
        for (const auto& placement : placements(*folder.id)) {
            EXPECT_FALSE(placement.isLeaving);
            const auto held = run(store.entry(*placement.id));
            if (!held->message.subject.starts_with(prefix))
                continue;
            inStore.insert(held->message.messageIDHeader.value_or(""));
        }
    }
    // In the tree, a file for every stored copy and none for a copy that is gone.
    for (const auto& [path, folder] : folders) {
        if (!folder.isSelectable)
            continue;
        const auto listing = tree.listing({address, *folder.directory});
        ASSERT_TRUE(listing) << path;
        std::set<std::int64_t> files;
        for (const auto& file : listing->files)
            files.insert(file.uid);
        EXPECT_EQ(files, storedUIDs(folder)) << path;
    }
    EXPECT_EQ(onServer, sent) << "every message once on the server";
    EXPECT_EQ(inStore, sent) << "every message once in the store";
    int records = 0;
    for (const auto& message : messages())
        records += message.subject.starts_with(prefix);
    EXPECT_EQ(records, queued);
}

} // namespace
} // namespace tolmo::testing
