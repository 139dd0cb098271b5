/*
 * Checks which file a log line lands in, how its bytes look, and which old files are deleted, by
 * writing entries to a temporary folder and reading it back. An entry carries its own date, which
 * picks the day's file, while size and number pick the file within the day. LogFile::Slot sits in
 * front: it holds lines until a file is installed and then passes them on. Tests that write call
 * drain() before they look at the disk. The expected names and stamps are literals, so they depend
 * on the fixed date below.
 */
#include "TolmoCommon/LogFile.h"

#include "LogTesting.h"
#include "TolmoPlatform/SystemLog.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace tolmo {
namespace {

using testing::fileLines;
using testing::contents;
using testing::utc;

const year_month_day christmasEve = year(2026) / December / 24;

// The defaults put " [INF] MailStore " into most expected lines, and the byte counts 41 and 46
// further down include it. Changing a default changes those sums.
LogFile::Entry entry(LogFile::Date date, std::string text, LogLevel level = LogLevel::info,
                     std::string category = "MailStore") {
    return {date, level, std::move(category), std::move(text)};
}

// A set, because a directory is listed in no particular order. Subfolders are named but not
// entered.
std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> result;
    for (const auto& item : fs::directory_iterator(folder)) result.insert(item.path().filename().string());
    return result;
}

// The temporary stream is closed at the end of its statement, so the resize works on a finished
// file. With size 0 the 'x' is cut off again and the file stays, empty.
void makeFile(const fs::path& file, std::uintmax_t size = 0) {
    std::ofstream(file).put('x');
    fs::resize_file(file, size); // sparse: a full file costs no disk
}

// Keeps the nine permission bits and drops the file type. If stat fails, the expectation reports
// the path and the zeroed struct yields mode 0.
mode_t mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// `line` is the whole expected line with its newline, so a missing or doubled line end fails the
// comparison.
struct LineCase {
    LogLevel level;
    const char* category;
    const char* text;
    const char* line;
};

TEST(LogFile, WritesEachLineByteForByte) {
    // notice and info share the tag INF. Carriage returns and line feeds in the text become \r and
    // \n, which keeps an entry on one line, while backslashes, tabs and non-ASCII text pass
    // unchanged. An empty text still leaves the space after the category.
    const std::vector<LineCase> cases{
        {LogLevel::notice, "MailStore", "opened", "2026-12-24 16:12:12.345 [INF] MailStore opened\n"},
        {LogLevel::info, "MailStore", "opened", "2026-12-24 16:12:12.345 [INF] MailStore opened\n"},
        {LogLevel::warning, "Sync", "folder skipped", "2026-12-24 16:12:12.345 [WRN] Sync folder skipped\n"},
        {LogLevel::error, "Sync", "x", "2026-12-24 16:12:12.345 [ERR] Sync x\n"},
        {LogLevel::fault, "Sync", "x", "2026-12-24 16:12:12.345 [FTL] Sync x\n"},
        {LogLevel::debug, "Sync", "x", "2026-12-24 16:12:12.345 [DBG] Sync x\n"},
        {LogLevel::info, "IMAP", "a\r\nb", "2026-12-24 16:12:12.345 [INF] IMAP a\\r\\nb\n"},
        {LogLevel::info, "IMAP", "\n\nend\r", "2026-12-24 16:12:12.345 [INF] IMAP \\n\\nend\\r\n"},
        {LogLevel::info, "IMAP", "back\\slash \\n stays", "2026-12-24 16:12:12.345 [INF] IMAP back\\slash \\n stays\n"},
        {LogLevel::info, "IMAP", "tab\tand ünïcode ✓", "2026-12-24 16:12:12.345 [INF] IMAP tab\tand ünïcode ✓\n"},
        {LogLevel::info, "IMAP", "", "2026-12-24 16:12:12.345 [INF] IMAP \n"},
    };
    testing::TemporaryDirectory folder;
    testing::ManualLogFile log(folder.path());
    std::string expected;
    for (const LineCase& c : cases) {
        // Every case goes to the same file at the same instant, so the comparison also proves that
        // the order of writing is kept.
        log.file->write(entry(utc(christmasEve, 16h + 12min + 12s + 345ms), c.text, c.level, c.category));
        expected += c.line;
    }
    log.file->drain();
    EXPECT_EQ(contents(folder.path() / "tolmo-20261224.log"), expected);
}

// `date` is an instant in UTC. The offset moves it before both the file name and the stamp are
// taken from it.
struct DateCase {
    LogFile::Date date;
    seconds offset;
    const char* file;
    const char* stamp;
};

TEST(LogFile, ReadsDatesInItsTimeZone) {
    // At 23:30 UTC an offset of 3600 s gives 00:30 on the 25th, so name and stamp both move to the
    // next day. Five past midnight on New Year's Day, an hour back, falls into the old year.
    // Milliseconds are cut, not rounded: 345678 µs prints as .345.
    const std::vector<DateCase> cases{
        {utc(christmasEve), 0s, "tolmo-20261224.log", "2026-12-24 00:00:00.000"},
        {utc(christmasEve, 23h + 59min + 59s + 999ms), 0s, "tolmo-20261224.log", "2026-12-24 23:59:59.999"},
        {utc(christmasEve, 1s) + 345678us, 0s, "tolmo-20261224.log", "2026-12-24 00:00:01.345"},
        {utc(christmasEve, 23h + 30min), 3600s, "tolmo-20261225.log", "2026-12-25 00:30:00.000"},
        {utc(christmasEve, 30min), -3600s, "tolmo-20261223.log", "2026-12-23 23:30:00.000"},
        {utc(year(2028) / February / 29, 13h + 5min), 19800s, "tolmo-20280229.log", "2028-02-29 18:35:00.000"},
        {utc(year(1970) / January / 1), 0s, "tolmo-19700101.log", "1970-01-01 00:00:00.000"},
        {utc(year(2027) / January / 1, 5min), -3600s, "tolmo-20261231.log", "2026-12-31 23:05:00.000"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.stamp);
        testing::TemporaryDirectory folder;
        // The clock is the real one here, yet the file name follows the entry's date.
        LogFile file(folder.path(), LogFile::systemNow, LogFile::fixedOffset(c.offset));
        file.write(entry(c.date, "x"));
        file.drain();
        EXPECT_EQ(contents(folder.path() / c.file), std::string(c.stamp) + " [INF] MailStore x\n");
    }
}

TEST(LogFile, MakesAPrivateFolderAndPrivateFiles) {
    testing::TemporaryDirectory root;
    fs::path folder = root.path() / "state" / "logs";
    testing::ManualLogFile log(folder);
    EXPECT_FALSE(fs::exists(root.path() / "state")) << "a new log file touches no file";
    // The path can be asked before anything exists on disk.
    EXPECT_EQ(log.file->currentFile(), folder / "tolmo-20261224.log");

    log.file->write(entry(utc(christmasEve), "x"));
    log.file->drain();
    // The missing parent is created with the same owner-only mode as the log folder itself, not
    // with the process's defaults.
    EXPECT_EQ(mode(root.path() / "state"), 0700u);
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(folder / "tolmo-20261224.log"), 0600u);
}

TEST(LogFile, StandardFolderIsTheIdentifiersLogsInTheStateFolder) {
    testing::TemporaryHome home;
    EXPECT_EQ(LogFile::standardFolder(), home.path() / ".local/state/app.tolmo.client/logs");
    // Without the variable the folder falls back to .local/state under the home. The last
    // argument, 1, replaces a value that is already set.
    setenv("XDG_STATE_HOME", (home.path() / "state").c_str(), 1);
    EXPECT_EQ(LogFile::standardFolder(), home.path() / "state/app.tolmo.client/logs");
}

// The size is checked between lines and never splits one: a line that starts below the maximum is
// written whole, and the following line opens the next number.
TEST(LogFile, RollsOverAfterTheLineThatCrossesTheMaximumSize) {
    testing::TemporaryDirectory folder;
    fs::path first = folder.path() / "tolmo-20261224.log", second = folder.path() / "tolmo-20261224_001.log";
    makeFile(first, LogFile::maximumFileSize - 100); // sparse: the size counts, not the bytes
    testing::ManualLogFile log(folder.path());
    auto date = utc(christmasEve, 9h);
    std::string crossing = "crossing " + std::string(100, 'b');
    log.file->write(entry(date, crossing));
    log.file->write(entry(date, "next"));
    log.file->drain();

    // 41 is the fixed part of a line: 23 for the stamp, 5 for [INF], 9 for MailStore, 3 spaces and
    // the newline. With 109 bytes of text the file ends 50 bytes above the maximum.
    EXPECT_EQ(fs::file_size(first), LogFile::maximumFileSize - 100 + 41 + crossing.size());
    EXPECT_TRUE(contents(first).ends_with("2026-12-24 09:00:00.000 [INF] MailStore " + crossing + "\n"));
    EXPECT_EQ(contents(second), "2026-12-24 09:00:00.000 [INF] MailStore next\n");
    EXPECT_EQ(log.file->currentFile(), second);
}

TEST(LogFile, ALineThatEndsExactlyAtTheMaximumSizeFillsTheFile) {
    testing::TemporaryDirectory folder;
    fs::path first = folder.path() / "tolmo-20261224.log";
    std::string line = "2026-12-24 09:00:00.000 [INF] MailStore fits\n";
    // The line has 45 bytes, so it fills the file to the last byte. A size equal to the maximum
    // already counts as full, and "next" goes to _001.
    makeFile(first, LogFile::maximumFileSize - line.size());
    testing::ManualLogFile log(folder.path());
    log.file->write(entry(utc(christmasEve, 9h), "fits"));
    log.file->write(entry(utc(christmasEve, 9h), "next"));
    log.file->drain();
    EXPECT_EQ(fs::file_size(first), LogFile::maximumFileSize);
    EXPECT_EQ(contents(folder.path() / "tolmo-20261224_001.log"), "2026-12-24 09:00:00.000 [INF] MailStore next\n");
}

// `existing` is laid out before the log is made, and `written` is the file that should take the
// next line, whether it is there already or not.
struct RunCase {
    const char* what;
    std::vector<std::pair<const char*, std::uintmax_t>> existing; // name and size
    const char* written;
};

TEST(LogFile, ALaterRunOfTheDayAppendsToItsHighestFileWhileThereIsRoom) {
    const std::uintmax_t full = LogFile::maximumFileSize;
    // One free byte counts as room, so the file of size full - 1 still takes the line. The rest
    // after the underscore is read as a number without needing three digits: _10 is 10 and beats
    // _009. A rest such as "x", "+3" or nothing at all gives no number, so that day starts with
    // its plain name.
    const std::vector<RunCase> cases{
        {"room in the first", {{"tolmo-20261224.log", 10}}, "tolmo-20261224.log"},
        {"first full", {{"tolmo-20261224.log", full}}, "tolmo-20261224_001.log"},
        {"room in the next", {{"tolmo-20261224.log", full}, {"tolmo-20261224_001.log", full - 1}},
         "tolmo-20261224_001.log"},
        {"both full", {{"tolmo-20261224.log", full}, {"tolmo-20261224_001.log", full + 5}}, "tolmo-20261224_002.log"},
        {"highest number counts, not the text", {{"tolmo-20261224_009.log", full}, {"tolmo-20261224_10.log", 3}},
         "tolmo-20261224_10.log"},
        {"other days and rests that are no number don't count",
         {{"tolmo-20261223_005.log", 0}, {"tolmo-20261224_x.log", 0}, {"tolmo-20261224_.log", 0},
          {"tolmo-20261224_+3.log", 0}},
         "tolmo-20261224.log"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TemporaryDirectory folder;
        for (const auto& [name, size] : c.existing) makeFile(folder.path() / name, size);
        // Zero stands for a file that the new run has to create.
        std::uintmax_t sizeBefore = fs::exists(folder.path() / c.written) ? fs::file_size(folder.path() / c.written) : 0;
        testing::ManualLogFile log(folder.path());
        // Asked before the first write, the log already names the file that its line will reach.
        EXPECT_EQ(log.file->currentFile(), folder.path() / c.written);
        log.file->write(entry(utc(christmasEve, 8h), "again"));
        log.file->drain();
        // 46 is the fixed 41 bytes plus the five of "again".
        EXPECT_EQ(fs::file_size(folder.path() / c.written), sizeBefore + 46);
        EXPECT_TRUE(contents(folder.path() / c.written).ends_with("2026-12-24 08:00:00.000 [INF] MailStore again\n"));
    }
}

TEST(LogFile, TheFirstLineOfANewDayOpensThatDaysFile) {
    testing::TemporaryDirectory folder;
    testing::ManualLogFile log(folder.path());
    log.file->write(entry(utc(christmasEve, 23h + 59min + 59s + 999ms), "late"));
    // Adding a day through sys_days gives the 25th at midnight, one millisecond after the line
    // before it.
    log.file->write(entry(utc(year_month_day(sys_days(christmasEve) + days(1))), "early"));
    log.file->drain();
    EXPECT_EQ(fileLines(folder.path() / "tolmo-20261224.log"),
              std::vector<std::string>{"2026-12-24 23:59:59.999 [INF] MailStore late"});
    EXPECT_EQ(fileLines(folder.path() / "tolmo-20261225.log"),
              std::vector<std::string>{"2026-12-25 00:00:00.000 [INF] MailStore early"});
    // After the write, the current file is that of the new day's line.
    EXPECT_EQ(log.file->currentFile(), folder.path() / "tolmo-20261225.log");
}

// Fifteen names count as log files: the 10th to the 22nd, today's, and today's _x. Fourteen stay,
// so exactly the 10th goes. The foreign names are older by their dates, yet they remain and take
// up no place.
TEST(LogFile, KeepsTheFourteenNewestLogFilesAndIgnoresForeignNames) {
    testing::TemporaryDirectory folder;
    std::set<std::string> foreign{"notes.txt", "tolmo-20261201.txt", "old-20261201.log", "tolmo-20261201.log.gz",
                                  "Tolmo-20261201.log"};
    for (const std::string& name : foreign) makeFile(folder.path() / name);
    // A rest that is no number, like _x, is passed over when the next file is chosen, but here it
    // does count as one of the fourteen.
    std::set<std::string> kept{"tolmo-20261224.log", "tolmo-20261224_x.log"};
    for (int day = 10; day <= 22; ++day) {
        std::string name = "tolmo-202612" + std::to_string(day) + ".log";
        makeFile(folder.path() / name);
        if (day > 10) kept.insert(name);
    }
    makeFile(folder.path() / "tolmo-20261224_x.log");

    testing::ManualLogFile log(folder.path());
    log.file->write(entry(utc(christmasEve), "x"));
    log.file->drain();

    std::set<std::string> expected = kept;
    expected.insert(foreign.begin(), foreign.end());
    EXPECT_EQ(names(folder.path()), expected);
    EXPECT_EQ(fileLines(folder.path() / "tolmo-20261224.log").size(), 1u);
}

// Sorted as text, "_1000" comes before "_101" and the file just opened would be among the oldest.
TEST(LogFile, RetentionOrdersADaysFilesByNumberPastNineHundredNinetyNine) {
    testing::TemporaryDirectory folder;
    makeFile(folder.path() / "tolmo-20261223.log");
    // The plain file and _999 are full, so the next line has to open _1000.
    makeFile(folder.path() / "tolmo-20261224.log", LogFile::maximumFileSize);
    for (int number = 1; number <= 999; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "tolmo-20261224_%03d.log", number);
        makeFile(folder.path() / name, number == 999 ? LogFile::maximumFileSize : 0);
    }

    testing::ManualLogFile log(folder.path());
    log.file->write(entry(utc(christmasEve, 12h), "the thousandth further file"));
    log.file->drain();

    std::set<std::string> expected;
    // Numbers 987 to 999 are thirteen files, and _1000 is the fourteenth. The file of the 23rd is
    // older than all of them and goes too.
    for (int number = 987; number <= 999; ++number) expected.insert("tolmo-20261224_" + std::to_string(number) + ".log");
    expected.insert("tolmo-20261224_1000.log");
    EXPECT_EQ(names(folder.path()), expected);
    EXPECT_EQ(fileLines(folder.path() / "tolmo-20261224_1000.log"),
              std::vector<std::string>{"2026-12-24 12:00:00.000 [INF] MailStore the thousandth further file"});
    EXPECT_EQ(log.file->currentFile(), folder.path() / "tolmo-20261224_1000.log");
}

TEST(LogFile, AnUnwritableFolderIsReportedOnceAndWritingResumesWhenItCanBeMade) {
    testing::TemporaryDirectory root;
    fs::path blocker = root.path() / "state";
    fs::path folder = blocker / "logs";
    makeFile(blocker); // a file where the folder's parent should be
    // Made before the log, so that it sees every message the log sends.
    SystemLogCapture systemLog;
    testing::ManualLogFile log(folder);
    auto date = utc(christmasEve, 10h);

    // Three lost lines bring a single message: only the first failure of a run is told.
    for (const char* text : {"lost 1", "lost 2", "lost 3"}) log.file->write(entry(date, text));
    log.file->drain();
    std::vector<SystemLogCapture::Message> messages = systemLog.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, SystemLogType::error);
    EXPECT_EQ(messages[0].category, "LogFile");
    // The error's type is readable, but its description, which could contain a path, appears as
    // <private>.
    EXPECT_EQ(messages[0].text, "log file of 20261224 not written: FileSystemError <private>");

    // With the blocker gone, the next write creates the folder by itself. The lost lines are not
    // made up for, and the recovery sends no message.
    fs::remove(blocker);
    log.file->write(entry(date, "written"));
    log.file->drain();
    EXPECT_EQ(fileLines(folder / "tolmo-20261224.log"),
              std::vector<std::string>{"2026-12-24 10:00:00.000 [INF] MailStore written"});
    EXPECT_EQ(systemLog.messages().size(), 1u);

    // A new run of failures is told again.
    fs::remove_all(blocker);
    // The entries below are dated a day later, which requires a new file to be opened. On POSIX
    // systems a file that is already open can be written even after its removal, so the old day
    // might not fail.
    makeFile(blocker);
    log.file->write(entry(date + days(1), "lost 4"));
    log.file->write(entry(date + days(1), "lost 5"));
    log.file->drain();
    messages = systemLog.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "log file of 20261225 not written: FileSystemError <private>");
}

TEST(LogFile, CurrentFileIsAbsentWhenTheNextFileCantBeWorkedOut) {
    testing::TemporaryDirectory folder;
    // Folders hold the names where log files are expected. The answer is then an empty optional
    // and not an exception.
    fs::create_directory(folder.path() / "tolmo-20261224.log"); // a folder by the name of today's file
    fs::create_directory(folder.path() / "tolmo-20261224_002.log");
    testing::ManualLogFile log(folder.path());
    EXPECT_EQ(log.file->currentFile(), std::nullopt);
}

struct EarlyCase {
    std::size_t logged;
    const char* droppedWarning; // nullptr: none
};

TEST(LogFileSlot, HoldsTheLastThousandLinesUntilInstalledAndCountsTheRest) {
    // 1000 lines just fit. The 1001st pushes out the oldest, and 2500 leave a warning that counts
    // 1500.
    const std::vector<EarlyCase> cases{
        {0, nullptr},
        {1000, nullptr},
        {1001, "2026-12-24 08:00:00.000 [WRN] LogFile 1 lines logged before the log file was installed were dropped"},
        {2500, "2026-12-24 08:00:00.000 [WRN] LogFile 1500 lines logged before the log file was installed were dropped"},
    };
    for (const EarlyCase& c : cases) {
        SCOPED_TRACE(c.logged);
        // The date is shared with the slot's clock, so the test can move the time after the slot
        // has been made.
        auto slotDate = std::make_shared<LogFile::Date>(utc(christmasEve, 7h));
        LogFile::Slot slot([slotDate] { return *slotDate; });
        for (std::size_t i = 0; i < c.logged; ++i) {
            slot.append(LogLevel::info, "Early", "line " + std::to_string(i));
            *slotDate += 1ms;
        }
        *slotDate = utc(christmasEve, 8h);
        testing::TemporaryDirectory folder;
        // Three hours tell the clocks apart: early lines are stamped around 7 as they are
        // appended, the warning at 8 by the slot's clock on installing, and the late line at 9 by
        // the file's own clock.
        testing::ManualLogFile log(folder.path(), utc(christmasEve, 9h));
        slot.install(log.file);
        slot.append(LogLevel::info, "Late", "after install");
        slot.drain();

        std::vector<std::string> expected;
        // The warning comes first, ahead of the held lines, which follow in their order, and then
        // the line appended after installing.
        if (c.droppedWarning) expected.push_back(c.droppedWarning);
        std::size_t first = c.logged > 1000 ? c.logged - 1000 : 0;
        for (std::size_t i = first; i < c.logged; ++i) {
            char stamp[64];
            std::snprintf(stamp, sizeof stamp, "2026-12-24 07:%02zu:%02zu.%03zu", i / 60000, i / 1000 % 60, i % 1000);
            expected.push_back(std::string(stamp) + " [INF] Early line " + std::to_string(i));
        }
        expected.push_back("2026-12-24 09:00:00.000 [INF] Late after install");
        EXPECT_EQ(fileLines(folder.path() / "tolmo-20261224.log"), expected);
    }
}

TEST(LogFileSlot, TheFirstInstalledFileStays) {
    LogFile::Slot slot(LogFile::systemNow);
    testing::TemporaryDirectory first, second;
    testing::ManualLogFile firstLog(first.path()), secondLog(second.path());
    slot.install(firstLog.file);
    // A second install has no effect: the slot keeps sending to the first file.
    slot.install(secondLog.file);
    slot.append(LogLevel::warning, "Sync", "x");
    slot.drain();
    // The second log is drained too, so that its empty folder can't be explained by a line still
    // waiting.
    secondLog.file->drain();
    EXPECT_EQ(fileLines(first.path() / "tolmo-20261224.log"),
              std::vector<std::string>{"2026-12-24 00:00:00.000 [WRN] Sync x"});
    EXPECT_TRUE(fs::is_empty(second.path()));
}

TEST(LogFileSlot, LinesFromManyThreadsAllArriveInEachThreadsOrder) {
    LogFile::Slot slot([] { return utc(christmasEve); }); // early and late lines in one day's file
    testing::TemporaryDirectory folder;
    testing::ManualLogFile log(folder.path());
    constexpr int threadCount = 4, linesEach = 240; // fewer than the buffer holds, so none is dropped
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&slot, &log, t] {
            for (int i = 0; i < linesEach; ++i) {
                slot.append(LogLevel::info, "T" + std::to_string(t), std::to_string(i));
                // The install falls in the middle of thread 0's work, while the other threads may
                // be appending, so lines can pass both through the buffer and straight to the
                // file.
                if (t == 0 && i == linesEach / 2) slot.install(log.file);
            }
        });
    }
    // All threads must have ended before the drain, or lines could still arrive after it.
    for (auto& thread : threads) thread.join();
    slot.drain();

    std::vector<int> next(threadCount, 0);
    for (const std::string& line : fileLines(folder.path() / "tolmo-20261224.log")) {
        ASSERT_TRUE(line.starts_with("2026-12-24 00:00:00.000 [INF] T")) << line;
        // Indices 0 to 22 are the stamp, 24 to 28 the tag, 30 the letter T and 31 the thread's
        // digit, so the text begins at 33. This holds for at most ten threads.
        int t = line[31] - '0';
        ASSERT_TRUE(t >= 0 && t < threadCount) << line;
        // Threads may interleave freely, but each one's numbers must rise by one from 0. A lost,
        // doubled or swapped line shows at once.
        EXPECT_EQ(line.substr(33), std::to_string(next[t])) << line;
        ++next[t];
    }
    // Catches lines missing at a thread's end, which the check in the loop can't see.
    EXPECT_EQ(next, std::vector<int>(threadCount, linesEach));
}

} // namespace
} // namespace tolmo
