// `tolmo` with a window system (Qt's offscreen platform): the same quit road and failures as headless, with
// the windows in front of them.

#include "AppLogs.h"
#include "WindowSystemVariables.h"

#include "TolmoTestSupport/ChildProcess.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace tolmo::testing {
namespace {

struct WindowedRun : ::testing::Test {
    WindowSystemVariables offscreen{"offscreen"};
    TemporaryHome home;
    fs::path errors = home.path() / "errors.txt";
};

bool exitedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

TEST_F(WindowedRun, StartsOnTheQtLoopAndQuitsCleanlyOnASignal) {
    ChildProcess app(TOLMO_APP_PATH, {}, errors);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(waitForLogged(home.path(), "start-up finished", 20s)) << contents(errors);
    app.signal(SIGTERM);
    EXPECT_TRUE(exitedWith(app.waitForExit(20s), 0)) << contents(errors);
    const std::string logged = loggedText(home.path());
    EXPECT_NE(logged.find("QuitRequests quit requested by a signal"), std::string::npos) << logged;
    EXPECT_NE(logged.find("all 0 watching connections let go"), std::string::npos) << logged;
    EXPECT_FALSE(fs::exists(home.path() / ".local/share/app.tolmo.client/session.running"));
}

// The failure window stays until it is closed (or a quit signal comes), instead of the run ending behind
// the user's back; the run then fails.
TEST_F(WindowedRun, ADataFolderThatCannotBeMadeShowsTheFailureWindowUntilItIsClosed) {
    fs::create_directories(home.path() / ".local");
    { std::ofstream(home.path() / ".local/share") << "a file where the folder should be"; }
    ChildProcess app(TOLMO_APP_PATH, {}, errors);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(eventually([&] { return contents(errors).find("Cannot Open Its Data") != std::string::npos; }, 20s));
    EXPECT_FALSE(app.waitForExit(500ms)) << "the window waits for the user";
    EXPECT_NE(contents(errors).find("tolmo Cannot Open Its Data\n"), std::string::npos) << contents(errors);
    app.signal(SIGTERM);
    EXPECT_TRUE(exitedWith(app.waitForExit(20s), 1)) << contents(errors);
}

// A second launch opens nothing of its own: it rings the running one, which brings its window forward,
// and ends.
TEST_F(WindowedRun, ASecondLaunchAsksTheFirstToComeForwardAndEnds) {
    ChildProcess first(TOLMO_APP_PATH, {}, errors);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(waitForLogged(home.path(), "start-up finished", 20s)) << contents(errors);
    const fs::path secondErrors = home.path() / "second.txt";
    ChildProcess second(TOLMO_APP_PATH, {}, secondErrors);
    EXPECT_TRUE(exitedWith(second.waitForExit(20s), 1));
    EXPECT_EQ(contents(secondErrors).find("tolmo is already running; its window was asked to come forward.\n") !=
                  std::string::npos,
              true)
        << contents(secondErrors);
    EXPECT_TRUE(waitForLogged(home.path(), "asked to show the main window", 10s)) << loggedText(home.path());
    first.signal(SIGTERM);
    EXPECT_TRUE(exitedWith(first.waitForExit(20s), 0));
}

} // namespace
} // namespace tolmo::testing
