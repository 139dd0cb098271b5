#include "AppLogs.h"
#include "TolmoShared/DataFolder.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoTestSupport/ChildProcess.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/RunAwaitable.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace tolmo {
namespace {

using testing::ChildProcess;
using testing::eventually;
using testing::loggedText;
using testing::waitForLogged;

// `tolmo` itself, in the test's temporary home.
class Application : public ChildProcess {
public:
    explicit Application(const fs::path& errors) : ChildProcess(TOLMO_APP_PATH, {}, errors) {}
};

bool waitFor(const fs::path& path, std::chrono::milliseconds limit) {
    return eventually([&] { return fs::exists(path); }, limit);
}

mode_t mode(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(Application, MakesItsDataFolderAndQuitsCleanlyOnEachQuitSignal) {
    for (int quitSignal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(quitSignal));
        testing::TemporaryHome home;
        fs::path dataFolder = home.path() / ".local/share/app.tolmo.client";
        Application app(home.path() / "errors.txt");
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(waitFor(dataFolder, 10s));
        EXPECT_EQ(mode(dataFolder), 0700u);
        // The signal goes once the quit road is in place, which start-up ends with.
        ASSERT_TRUE(waitForLogged(home.path(), "start-up finished", 30s));
        EXPECT_FALSE(app.waitForExit(50ms)) << "it keeps running until asked to quit";
        app.signal(quitSignal);
        auto status = app.waitForExit(10s);
        ASSERT_TRUE(status) << "no quit within 10 s";
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by a signal";
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
}

// A quit asked by SIGTERM ends the process with success within 10 s.
void expectCleanQuit(Application& app) {
    app.signal(SIGTERM);
    auto status = app.waitForExit(10s);
    ASSERT_TRUE(status) << "no quit within 10 s";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// With no account nothing connects; a quit lets the (no) IDLE connections go and closes the servers before
// the process ends.
TEST(Application, StartsTheMailLibraryAndClosesItOnQuit) {
    testing::TemporaryHome home;
    Application app(home.path() / "errors.txt");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(waitForLogged(home.path(), "start-up finished", 10s));
    expectCleanQuit(app);
    const std::string logged = loggedText(home.path());
    EXPECT_NE(logged.find("MailIdleCoordinator letting 0 watching connections go"), std::string::npos)
        << logged;
    EXPECT_NE(logged.find("MailIdleCoordinator all 0 watching connections let go"), std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("sync failed"), std::string::npos) << "no account, no sync";
}

// A run that was killed leaves its marker; the next start reports it once in the log, a quit signal repeated
// while the quit is under way asks for nothing more, and the clean quit takes the marker away.
TEST(Application, ReportsAKilledRunAtTheNextStartAndReleasesItsMarkerOnQuit) {
    testing::TemporaryHome home;
    const fs::path marker = home.path() / ".local/share/app.tolmo.client/session.running";
    {
        Application killed(home.path() / "errors.txt");
        ASSERT_TRUE(killed.started());
        ASSERT_TRUE(waitForLogged(home.path(), "start-up finished", 10s));
        killed.signal(SIGKILL);
        ASSERT_TRUE(killed.waitForExit(10s));
    }
    ASSERT_TRUE(fs::exists(marker));
    EXPECT_EQ(loggedText(home.path()).find("did not end cleanly"), std::string::npos) << "a first run";

    Application next(home.path() / "errors.txt");
    ASSERT_TRUE(next.started());
    ASSERT_TRUE(
        waitForLogged(home.path(), "StartupHealth the last session did not end cleanly: started ", 10s))
        << loggedText(home.path());
    next.signal(SIGTERM);
    next.signal(SIGINT);
    const auto status = next.waitForExit(10s);
    ASSERT_TRUE(status) << "no quit within 10 s";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_FALSE(fs::exists(marker));
    const std::string logged = loggedText(home.path());
    const std::string warning = "the last session did not end cleanly";
    EXPECT_EQ(logged.find(warning), logged.rfind(warning)) << "reported once";
    EXPECT_NE(logged.find("QuitRequests quit requested by a signal"), std::string::npos) << logged;
}

// An account in the store is synced at start; with no Google client file installed no access token comes,
// so the sync fails with its sentence, and the quit is clean all the same.
TEST(Application, SyncsAStoredAccountAtStart) {
    testing::TemporaryHome home;
    const fs::path dataFolder = home.path() / ".local/share/app.tolmo.client";
    fs::create_directories(dataFolder);
    fs::permissions(dataFolder, fs::perms::owner_all, fs::perm_options::replace);
    {
        const MailTree tree{DataFolder::mailTree(dataFolder)};
        MailDatabase database(dataFolder / MailDatabase::fileName, tree);
        MailStore store(database, tree);
        testing::runAwaitable(store.addAccount(AccountRecord::gmail("me@x.org", 0)));
    }
    Application app(home.path() / "errors.txt");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(waitForLogged(home.path(), "sync failed: ", 10s)) << "no sync at start";
    expectCleanQuit(app);
    EXPECT_NE(loggedText(home.path()).find("all 0 watching connections let go"), std::string::npos);
}

TEST(Application, SaysItCannotOpenItsDataWhenTheFolderCantBeMade) {
    testing::TemporaryHome home;
    fs::create_directories(home.path() / ".local");
    { std::ofstream(home.path() / ".local/share") << "a file where the folder should be"; }
    fs::path errors = home.path() / "errors.txt";
    Application app(errors);
    ASSERT_TRUE(app.started());
    auto status = app.waitForExit(10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    std::string text = testing::contents(errors);
    EXPECT_TRUE(text.starts_with("tolmo Cannot Open Its Data\n")) << text;
}

// A database that can't be opened ends start-up with its error, logged, and a failed exit; the marker stays
// claimed (a failed start is no clean end) and the file in the way is left as it is.
TEST(Application, SaysItCannotOpenItsDataWhenTheDatabaseCantBeOpened) {
    testing::TemporaryHome home;
    fs::path dataFolder = home.path() / ".local/share/app.tolmo.client";
    fs::create_directories(dataFolder / "mail.sqlite" / "inside");
    fs::permissions(dataFolder, fs::perms::owner_all, fs::perm_options::replace);
    fs::path errors = home.path() / "errors.txt";
    Application app(errors);
    ASSERT_TRUE(app.started());
    auto status = app.waitForExit(10s);
    ASSERT_TRUE(status) << "start-up went on past the database";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_TRUE(testing::contents(errors).starts_with("tolmo Cannot Open Its Data\n"))
        << testing::contents(errors);

    const std::string logged = loggedText(home.path());
    EXPECT_NE(logged.find(" [ERR] Application database not opened: "), std::string::npos) << logged;
    EXPECT_EQ(logged.find("start-up finished"), std::string::npos) << logged;
    EXPECT_TRUE(fs::is_directory(dataFolder / "mail.sqlite" / "inside"));
    EXPECT_TRUE(fs::exists(dataFolder / "session.running"));
    EXPECT_FALSE(fs::exists(dataFolder / "instance.socket")) << "nothing else started";
}

} // namespace
} // namespace tolmo
