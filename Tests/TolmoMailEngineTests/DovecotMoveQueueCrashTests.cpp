// A process killed in the middle of a queue of moves against a real Dovecot: the next start opens the same
// data folder, one pass later the store equals the server, and no message is lost or doubled.

#include "DovecotEngineFixture.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/TestCertificates.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace tolmo::testing {
namespace {

const std::string user = "tolmo";
constexpr int queued = 60;

struct DovecotMoveQueueCrashTest : DovecotEngineFixture {
    // Its own messages on a server that repeated runs share.
    inline static int runs = 0;
    const std::string prefix = "queued-" + std::to_string(++runs) + "-";
    pid_t harness = 0;
    std::filesystem::path output = directory.path() / "harness.log";

    void TearDown() override {
        if (harness != 0) {
            kill(harness, SIGKILL);
            waitpid(harness, nullptr, 0);
        }
        DovecotEngineFixture::TearDown();
    }

    // The harness works on this test's data folder, so the store is closed while it runs.
    void startHarness() {
        database.reset();
        const std::string port = std::to_string(imap::test::gmailLikeDovecotPort());
        const std::string data = directory.path().string(), authority = TestCertificates::shared().authority;
        std::vector<std::string> words{MOVE_QUEUE_HARNESS, data, port, authority, user, prefix};
        std::vector<char*> arguments;
        for (auto& word : words)
            arguments.push_back(word.data());
        arguments.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        ASSERT_EQ(posix_spawn(&harness, arguments[0], &files, nullptr, arguments.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);
    }
    // Waits until `done`, failing when the harness ends first or a minute passes.
    void waitFor(const std::function<bool()>& done, const std::string& what) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done()) {
            int status = 0;
            ASSERT_EQ(waitpid(harness, &status, WNOHANG), 0) << "the harness ended: " << contents(output);
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << what << " never came: " << contents(output);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void killHarness() {
        ASSERT_EQ(kill(harness, SIGKILL), 0);
        int status = 0;
        waitpid(harness, &status, 0);
        harness = 0;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << contents(output);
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
        const auto listing = tree.listing({"me@x.org", *folder.directory});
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
