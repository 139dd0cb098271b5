/*
 * Runs the built application as child processes in a temporary home and checks how it behaves as a
 * second instance and how each kind of ending is recorded. It is compiled only when TOLMO_APP_PATH
 * names the program to run. A test starts a process, waits until the log and the session marker
 * agree that it is up, then signals it and examines its exit status and what it left on disk. Runs
 * in one test share the home, so log checks must count from what was there before.
 */
#ifdef TOLMO_APP_PATH

#include "ChildProcess.h"
#include "TolmoCommon/SessionMarker.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using tolmo::testing::ChildProcess;
using tolmo::testing::contents;
using tolmo::testing::eventually;

namespace {

// Directory iteration has no fixed order, so the paths are sorted to make two listings comparable.
std::vector<fs::path> listing(const fs::path& folder) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path());
    std::sort(names.begin(), names.end());
    return names;
}

class StartupTest : public ::testing::Test {
protected:
    tolmo::testing::TemporaryDirectory home;
    fs::path dataFolder = home.path() / ".local/share/app.tolmo.client";
    fs::path marker = dataFolder / "session.running";
    fs::path logFolder = home.path() / ".local/state/app.tolmo.client/logs";

    ChildProcess start(const std::string& output = "/dev/null") {
        tolmo::testing::ChildOptions options;
        // Empty XDG variables count as unset, which makes the application fall back to the folders
        // under HOME where the fixture looks. Values inherited from the user's session could lead
        // it to other folders.
        options.environment = {{"HOME", home.path().string()},
                               {"XDG_DATA_HOME", ""},
                               {"XDG_STATE_HOME", ""},
                               {"XDG_CONFIG_HOME", ""}};
        options.output = output;
        return ChildProcess::spawn(TOLMO_APP_PATH, options);
    }

    // How many start-ups the log files tell of: a day's runs share one file.
    int startsLogged() const {
        int starts = 0;
        if (fs::exists(logFolder))
            for (const auto& entry : fs::directory_iterator(logFolder)) {
                const std::string text = contents(entry.path());
                for (auto at = text.find(startupFinished); at != std::string::npos;
                     at = text.find(startupFinished, at + 1))
                    ++starts;
            }
        return starts;
    }

    // The log file of the running instance, once its start-up (one more than `startsBefore`) has finished
    // and the marker names that file.
    fs::path waitForStartedLog(int startsBefore = 0) {
        // Stays empty if the wait times out. The helper returns a value, so it can't use a fatal
        // assertion, and the caller decides whether to stop. The count matters when runs share a
        // log: with three start-ups already logged, this waits for a fourth.
        fs::path found;
        EXPECT_TRUE(eventually([&] {
            if (!fs::exists(marker) || startsLogged() <= startsBefore)
                return false;
            for (const auto& entry : fs::directory_iterator(logFolder))
                if (contents(marker) == entry.path().string())
                    found = entry.path();
            return !found.empty();
        }));
        return found;
    }

    // Must match the text the application logs, or every wait for a start-up times out.
    static constexpr const char* startupFinished = "Application start-up finished";
};

} // namespace

TEST_F(StartupTest, ASecondInstanceAsksTheFirstForItsWindowAndTouchesNothingElse) {
    auto first = start();
    fs::path log = waitForStartedLog();
    ASSERT_FALSE(log.empty()) << "the marker names the session's log file";
    std::string logBefore = contents(log);
    auto filesBefore = listing(home.path());

    // Kept beside the home folder and not in it, so that it doesn't show up in the listing
    // compared below.
    fs::path output = home.path().parent_path() / (home.path().filename().string() + ".second.out");
    auto second = start(output);
    EXPECT_EQ(second.wait(), 1);
    EXPECT_EQ(contents(output), "tolmo is already running; its window was asked to come forward.\n");
    fs::remove(output);

    EXPECT_EQ(contents(marker), log.string());
    const std::string asked = "asked to show the main window";
    // The first instance may write its line only after the second has exited, so the log is polled
    // for up to 10 seconds.
    EXPECT_TRUE(
        eventually([&] { return contents(log).find(asked) != std::string::npos; }, std::chrono::seconds(10)))
        << "the first instance heard the ring";
    const std::string logAfter = contents(log);
    EXPECT_EQ(logAfter.substr(0, logBefore.size()), logBefore);
    // The first newline after the message must be the last character of the log. If there were no
    // newline, npos + 1 would wrap to 0 and the check would fail too.
    EXPECT_EQ(logAfter.find('\n', logAfter.find(asked)) + 1, logAfter.size()) << "that line only";
    EXPECT_EQ(listing(home.path()), filesBefore);

    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(), 0);
}

TEST_F(StartupTest, AQuitSignalIsACleanEndAndAKillIsNot) {
    // What the runs wrote, kept beside the home to say why one did not end cleanly.
    const fs::path output = home.path().parent_path() / (home.path().filename().string() + ".runs.out");
    // All three signals must give exit status 0 and leave no session to report. The start count is
    // taken anew each time because earlier runs may have written to the same log.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const int startsBefore = startsLogged();
        auto session = start(output);
        const fs::path log = waitForStartedLog(startsBefore);
        session.signal(signal);
        EXPECT_EQ(session.wait(), 0) << contents(output) << "\nlog:\n" << contents(log);
        EXPECT_EQ(tolmo::SessionMarker(dataFolder).read(), std::nullopt)
            << "the next start finds a clean end";
    }
    const int startsBefore = startsLogged();
    auto killed = start();
    fs::path log = waitForStartedLog(startsBefore);
    killed.signal(SIGKILL);
    // Death by a signal is reported as 128 plus its number, here 128 + 9 = 137.
    EXPECT_EQ(killed.wait(), 128 + SIGKILL);
    auto unclean = tolmo::SessionMarker(dataFolder).read();
    ASSERT_TRUE(unclean) << "left for the next start to report";
    EXPECT_EQ(unclean->logFile, log);
    fs::remove(output);
}

#endif
