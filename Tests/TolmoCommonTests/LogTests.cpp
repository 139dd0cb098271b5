/*
 * Checks how a log message reaches two readers: the system log, which gets a redacted text, and
 * the log file, which gets the full one. The fixture captures the system log and keeps the file in
 * a temporary folder under a clock the test sets, so whole lines can be compared, dates included.
 * A test writes through a Log and then reads both sides. Other destinations are a slot, which
 * holds lines until a file is installed, and the system log alone.
 */
#include "TolmoCommon/Log.h"

#include "LogTesting.h"
#include "TolmoPlatform/SystemLog.h"
#include "TolmoShared/Error.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace tolmo {
namespace {

// A message of unknown privacy does not compile, whether whole or as a piece.
template <class Text> concept LoggedWhole = requires(const Log& log, Text text) { log.info(text); };
template <class Text> concept LoggedAsPiece = requires(const Log& log, Text text) { log.info({"opened ", text}); };
// An array of seven characters is the type of a literal such as "opened", six letters and the
// terminator. A const char* may point at text made at run time, so it is refused below.
static_assert(LoggedWhole<const char (&)[7]>);
static_assert(LoggedAsPiece<LogValue>);
static_assert(!LoggedWhole<std::string>);
static_assert(!LoggedWhole<const char*>);
static_assert(!LoggedAsPiece<std::string>);
static_assert(!LoggedAsPiece<const char*>);
static_assert(!LoggedAsPiece<int>);

class LogTest : public ::testing::Test {
protected:
    // Built in this order and destroyed in reverse: the log file needs the folder's path, the log
    // needs the file, and the folder goes last.
    testing::TemporaryDirectory folder;
    testing::ManualLogFile logFile{folder.path()};
    SystemLogCapture systemLog;
    Log log{"MailStore", logFile.file};

    // Drains first, so that pending lines are counted. No current file, or a path where nothing
    // exists, reads as no lines, which lets a test assert that nothing was written.
    std::vector<std::string> fileLines() {
        logFile.file->drain();
        auto current = logFile.file->currentFile();
        return current && std::filesystem::exists(*current) ? testing::fileLines(*current) : std::vector<std::string>{};
    }
};

struct LevelCase {
    LogLevel level;
    SystemLogType systemType;
    const char* fileLine; // nullptr: never in the file
};

TEST_F(LogTest, EachLevelGoesToItsSystemLogTypeAndAllButDebugToTheFile) {
    const std::vector<LevelCase> cases{
        {LogLevel::debug, SystemLogType::debug, nullptr},
        {LogLevel::info, SystemLogType::info, "2026-12-24 00:00:00.000 [INF] MailStore x"},
        {LogLevel::notice, SystemLogType::notice, "2026-12-24 00:00:00.000 [INF] MailStore x"},
        {LogLevel::warning, SystemLogType::error, "2026-12-24 00:00:00.000 [WRN] MailStore x"},
        {LogLevel::error, SystemLogType::error, "2026-12-24 00:00:00.000 [ERR] MailStore x"},
        {LogLevel::fault, SystemLogType::fault, "2026-12-24 00:00:00.000 [FTL] MailStore x"},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(int(c.level));
        // The cases share one growing file, so each compares with the count just before its own
        // write: info goes from 0 lines to 1, notice from 1 to 2.
        std::size_t linesBefore = fileLines().size();
        log.write(c.level, "x");
        ASSERT_FALSE(systemLog.messages().empty());
        EXPECT_EQ(systemLog.messages().back(), (SystemLogCapture::Message{c.systemType, "MailStore", "x"}));
        std::vector<std::string> lines = fileLines();
        if (c.fileLine) {
            ASSERT_EQ(lines.size(), linesBefore + 1);
            EXPECT_EQ(lines.back(), c.fileLine);
        } else {
            EXPECT_EQ(lines.size(), linesBefore);
        }
    }
    // back() above sees just the newest message; the total shows that no level sent a second one.
    EXPECT_EQ(systemLog.messages().size(), cases.size());
}

TEST_F(LogTest, DebugNeverReachesTheFileNorTheSlot) {
    log.debug({"fetched ", logPublic(12), " headers"});
    EXPECT_TRUE(fileLines().empty());

    LogFile::Slot slot([] { return testing::utc(year(2026) / 12 / 24); });
    Log(log.category(), Log::Destination::slot(slot)).debug("buffered?");
    // Had the slot kept the debug line, installing the file would now pass it on.
    slot.install(logFile.file);
    EXPECT_TRUE(fileLines().empty());
}

class NotWritten : public Error {
public:
    using Error::Error;
    // The type name stays readable in the system log, while the error's own text is redacted
    // there.
    std::string typeName() const override { return "NotWritten"; }
};

TEST_F(LogTest, SystemLogGetsTheRedactedTextAndTheFileTheFullOne) {
    std::filesystem::path mailFolder = "/home/ada/Mail/Private";
    log.info({"opened ", logPublic(3), " folders in ", logPrivate(mailFolder), " for ", logHashed("ada@example.org")});
    log.warning(LogMessage::failure({"marker in ", logPrivate(mailFolder), " not written: "},
                                    NotWritten("ada@example.org has no room left.")));

    std::vector<SystemLogCapture::Message> messages = systemLog.messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& message : messages) {
        EXPECT_EQ(message.text.find("/home/ada"), std::string::npos) << message.text;
        EXPECT_EQ(message.text.find("ada@"), std::string::npos) << message.text;
    }
    EXPECT_EQ(messages[0].text, "opened 3 folders in <private> for <private:cfe00dde>");
    EXPECT_EQ(messages[1], (SystemLogCapture::Message{SystemLogType::error, "MailStore",
                                                       "marker in <private> not written: NotWritten <private>"}));
    EXPECT_EQ(fileLines(),
              (std::vector<std::string>{
                  "2026-12-24 00:00:00.000 [INF] MailStore opened 3 folders in /home/ada/Mail/Private for ada@example.org",
                  "2026-12-24 00:00:00.000 [WRN] MailStore marker in /home/ada/Mail/Private not written: NotWritten "
                  "ada@example.org has no room left.",
              }));
}

TEST_F(LogTest, FileLinesTakeTheDateOfTheFilesClock) {
    *logFile.date = testing::utc(year(2026) / 12 / 24, 16h + 12min + 12s + 345ms);
    log.notice("opened");
    EXPECT_EQ(fileLines(), std::vector<std::string>{"2026-12-24 16:12:12.345 [INF] MailStore opened"});
}

TEST_F(LogTest, UnifiedLogOnlyWritesToNoFileAtAnyLevel) {
    Log own("LogFile", Log::Destination::unifiedLogOnly());
    for (LogLevel level : {LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::warning, LogLevel::error,
                           LogLevel::fault})
        own.write(level, "told");
    EXPECT_EQ(systemLog.messages().size(), 6u);
    EXPECT_TRUE(fileLines().empty());
    // Stronger than finding no lines: not even an empty file was created.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(LogTest, SlotDestinationBuffersUntilInstallThenForwards) {
    // The slot's clock stands at 01:00 and the file's moves from 00:00 to 02:00, so the dates
    // below show that a buffered line keeps the slot's time and a later one takes the file's.
    LogFile::Slot slot([] { return testing::utc(std::chrono::year(2026) / 12 / 24, 1h); });
    Log early("Start", Log::Destination::slot(slot));
    early.info("before");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    slot.install(logFile.file);
    *logFile.date += 2h;
    early.error("after");
    slot.drain();
    EXPECT_EQ(fileLines(), (std::vector<std::string>{"2026-12-24 01:00:00.000 [INF] Start before",
                                                     "2026-12-24 02:00:00.000 [ERR] Start after"}));
}

} // namespace
} // namespace tolmo
