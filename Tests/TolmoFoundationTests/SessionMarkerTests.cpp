/*
 * Checks the two files by which the app notices its own earlier or parallel runs: a marker left
 * behind by a session that did not end cleanly, and a lock held by one instance at a time.
 * Claiming the marker reports what it finds and replaces it with the new log path; releasing
 * removes it. Failures show up as warnings in a captured log. For a real crash, this executable is
 * started again in a registered role, signals by a file that it is ready, and is killed.
 */
#include "CapturedLog.h"
#include "ChildProcess.h"
#include "TolmoCommon/SessionMarker.h"
#include "TolmoPlatform/InstanceLock.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tolmo;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using tolmo::testing::ChildProcess;
using tolmo::testing::ChildRole;
using tolmo::testing::contents;
using tolmo::testing::writeFile;

namespace {

// Sets the modification date the way a session that began then would have left it.
std::chrono::system_clock::time_point backdate(const fs::path& path, std::time_t seconds) {
    // The first entry is the access time, the second the modification time. The quarter second is
    // there to show that fractions survive the reading.
    timespec times[2] = {{seconds, 0}, {seconds, 250'000'000}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return std::chrono::system_clock::from_time_t(seconds) + 250ms;
}

class SessionMarkerTest : public ::testing::Test {
protected:
    tolmo::testing::TemporaryDirectory folder;
    tolmo::testing::CapturedLog captured;
    // Built from the folder and the captured log, so it has to be declared after both.
    SessionMarker marker{folder.path(), captured.log("SessionMarker")};
    fs::path logFile = folder.path() / "logs" / "tolmo-20261224.log";
};

} // namespace

TEST_F(SessionMarkerTest, FirstRunFindsNothingAndLeavesTheLogPath) {
    EXPECT_EQ(marker.url(), folder.path() / "session.running");
    EXPECT_EQ(marker.claim(logFile), std::nullopt);
    EXPECT_EQ(contents(marker.url()), logFile.string()) << "the path alone, no line feed";
    // Readable and writable by the owner alone.
    EXPECT_EQ(fs::status(marker.url()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(captured.lines().empty());
}

TEST_F(SessionMarkerTest, ALeftMarkerIsReportedAndReplaced) {
    struct Row {
        std::string content;
        std::optional<fs::path> reportedLog;
    };
    // A full path comes back as the log file, spaces included; an empty marker still counts as an
    // unclean session, but one without a log.
    std::vector<Row> rows{
        {logFile.string(), logFile},
        {"", std::nullopt},
        {"/data/with space/tolmo-20261224_001.log", fs::path("/data/with space/tolmo-20261224_001.log")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.content);
        writeFile(marker.url(), row.content);
        // Has to follow writeFile, since writing sets the modification date to now.
        auto startedAt = backdate(marker.url(), 1'800'000'000);
        fs::path next = folder.path() / "logs" / "tolmo-20261225.log";
        EXPECT_EQ(marker.claim(next), (UncleanSession{startedAt, row.reportedLog}));
        EXPECT_EQ(contents(marker.url()), next.string());
    }
    EXPECT_TRUE(captured.lines().empty());
}

TEST_F(SessionMarkerTest, ClaimWithoutLogFileLeavesAnEmptyMarker) {
    EXPECT_EQ(marker.claim(std::nullopt), std::nullopt);
    EXPECT_TRUE(fs::exists(marker.url()));
    EXPECT_EQ(contents(marker.url()), "");
    // The expected value is read before the claim replaces the marker.
    UncleanSession previous{marker.read()->startedAt, std::nullopt};
    EXPECT_EQ(marker.claim(logFile), previous);
}

TEST_F(SessionMarkerTest, ReleaseRemovesItAndASecondReleaseIsSilent) {
    marker.claim(logFile);
    marker.release();
    EXPECT_FALSE(fs::exists(marker.url()));
    // The file is already gone; the empty log below shows that this is not treated as a failure.
    marker.release();
    EXPECT_EQ(marker.claim(logFile), std::nullopt) << "a released marker means a clean end";
    EXPECT_TRUE(captured.lines().empty());
}

TEST_F(SessionMarkerTest, MarkerThatIsNotUTF8CountsAsUncleanWithoutLog) {
    // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8.
    writeFile(marker.url(), "/logs/\xff\xfe.log");
    auto startedAt = backdate(marker.url(), 1'700'000'000);
    EXPECT_EQ(marker.claim(logFile), (UncleanSession{startedAt, std::nullopt}));
    // The bad content costs the log path, not the claim: the marker is replaced as usual.
    EXPECT_EQ(contents(marker.url()), logFile.string());
    EXPECT_THAT(
        captured.lines(),
        ElementsAre("[WRN] SessionMarker session marker not read: TextEncodingError The session marker is "
                    "not UTF-8 text."));
}

TEST_F(SessionMarkerTest, UnreadableMarkerIsReportedAndEveryFailureOnlyLogged) {
    // A folder in the marker's place can be neither read, written nor unlinked, even by root.
    fs::create_directories(marker.url() / "inside");
    auto unclean = marker.claim(logFile);
    ASSERT_TRUE(unclean);
    // The date is still reported although the content cannot be read.
    EXPECT_TRUE(unclean->startedAt);
    EXPECT_EQ(unclean->logFile, std::nullopt);
    marker.release();
    // The first two warnings come from claim(), which tries to write even after the reading
    // failed; the third comes from release().
    EXPECT_THAT(captured.lines(),
                ElementsAre(StartsWith("[WRN] SessionMarker session marker not read: SystemError "),
                            StartsWith("[WRN] SessionMarker session marker not written: SystemError "),
                            StartsWith("[WRN] SessionMarker session marker not removed: SystemError ")));
}

namespace {

// Claims the marker in the folder given, says so by creating "claimed", then waits to be killed.
ChildRole claimingSession{"claim-marker", [](const std::string& folder) -> int {
                              SessionMarker marker{folder};
                              // The process id is in the name so that the parent, which knows the
                              // id, can work out the path to expect.
                              marker.claim(fs::path(folder) /
                                           ("tolmo-child-" + std::to_string(::getpid()) + ".log"));
                              // Created after the claim, so once the parent sees this file the
                              // marker is in place.
                              std::ofstream(fs::path(folder) / "claimed");
                              // pause() returns after a handled signal, hence the loop.
                              for (;;)
                                  ::pause();
                          }};

// Holds the instance lock of the folder given until killed.
ChildRole lockHolder{"hold-lock", [](const std::string& folder) -> int {
                         auto lock = InstanceLock::acquire(folder);
                         // Ends with 3 and without creating "locked", so the parent's wait for
                         // that file fails.
                         if (!lock)
                             return 3;
                         std::ofstream(fs::path(folder) / "locked");
                         for (;;)
                             ::pause();
                     }};

} // namespace

TEST_F(SessionMarkerTest, ASessionKilledOutrightIsReportedWithItsLogFile) {
    auto child = ChildProcess::runRole("claim-marker", folder.path().string());
    ASSERT_TRUE(tolmo::testing::eventually([&] { return fs::exists(folder.path() / "claimed"); }));
    // Taken before wait(), which resets the id to -1 once the child is reaped.
    pid_t pid = child.pid();
    child.signal(SIGKILL);
    // Waiting makes sure the child is gone before its marker is examined; SIGKILL gives 128 + 9 =
    // 137.
    ASSERT_EQ(child.wait(), 128 + SIGKILL);

    auto unclean = marker.claim(logFile);
    ASSERT_TRUE(unclean);
    EXPECT_EQ(unclean->logFile, folder.path() / ("tolmo-child-" + std::to_string(pid) + ".log"));
    ASSERT_TRUE(unclean->startedAt);
    // The child wrote the marker moments ago; a minute leaves room for a slow machine.
    EXPECT_LT(std::chrono::system_clock::now() - *unclean->startedAt, 60s);
}

TEST(InstanceLockTest, OneHolderAtATime) {
    tolmo::testing::TemporaryDirectory folder;
    {
        auto first = InstanceLock::acquire(folder.path());
        ASSERT_TRUE(first);
        EXPECT_EQ(fs::status(folder.path() / "instance.lock").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write);
        // Refused although the same process holds it, so the lock also keeps apart two holders
        // within one process.
        EXPECT_FALSE(InstanceLock::acquire(folder.path()));
        // Both objects live until the end of the block, but only the new one holds the lock now.
        auto moved = std::move(*first);
        EXPECT_FALSE(InstanceLock::acquire(folder.path())) << "a moved lock is still held";
    }
    EXPECT_TRUE(InstanceLock::acquire(folder.path())) << "released with its holder";
}

TEST(InstanceLockTest, AnotherProcessHoldsItUntilItDies) {
    tolmo::testing::TemporaryDirectory folder;
    auto holder = ChildProcess::runRole("hold-lock", folder.path().string());
    // The child takes the lock in its own time; asking before the file appears could win the lock
    // here instead.
    ASSERT_TRUE(tolmo::testing::eventually([&] { return fs::exists(folder.path() / "locked"); }));
    EXPECT_FALSE(InstanceLock::acquire(folder.path()));
    holder.signal(SIGKILL);
    // The lock goes when the process has ended, so the test waits for that before trying again.
    ASSERT_EQ(holder.wait(), 128 + SIGKILL);
    EXPECT_TRUE(InstanceLock::acquire(folder.path())) << "a crashed holder leaves no stale lock";
}

TEST(InstanceLockTest, AFolderThatCannotHoldTheLockThrows) {
    tolmo::testing::TemporaryDirectory folder;
    // A missing folder is an error and is not created, unlike a lock held elsewhere, which gives
    // an empty result.
    EXPECT_THROW(InstanceLock::acquire(folder.path() / "missing"), std::system_error);
}
