#include "CapturedLog.h"
#include "Loop.h"
#include "TolmoCommon/SupportFiles.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tolmo;
using ::testing::ElementsAre;
using tolmo::testing::Loop;

namespace {

class SupportFilesTest : public ::testing::Test {
protected:
    Loop loop;
    ManualClock clock;
    tolmo::testing::TemporaryDirectory folder;
    tolmo::testing::CapturedLog captured;
    fs::path logs = folder.path() / "logs";
    // The fixed zero offset keeps the machine's time zone out of the log's times.
    std::shared_ptr<LogFile> logFile =
        std::make_shared<LogFile>(logs, LogFile::systemNow, LogFile::fixedOffset(std::chrono::seconds(0)));
    std::shared_ptr<Toasts> toasts = std::make_shared<Toasts>(clock, loop.executor());
    std::vector<fs::path> revealed;
    // Read at each call through the captured `this`, so a test can change the answer after `files`
    // is built.
    bool fileManagerAnswers = true;
    // Declared last because it is built from the members above. The path is recorded before the
    // answer is returned, so refused requests appear in `revealed` too.
    SupportFiles files{folder.path(), logFile, toasts,
                       [this](const fs::path& path) {
                           revealed.push_back(path);
                           return fileManagerAnswers;
                       },
                       captured.log("SupportFiles")};

    std::optional<std::string> toast() const {
        if (!toasts->current())
            return std::nullopt;
        return toasts->current()->message;
    }

    // The drain has to come before `currentFile()` is dereferenced: until a line is written there
    // is no file and the optional is empty.
    fs::path writtenLogFile() {
        logFile->write({LogFile::systemNow(), LogLevel::info, "Test", "a line"});
        logFile->drain();
        return *logFile->currentFile();
    }
};

} // namespace

TEST_F(SupportFilesTest, BeforeTheFirstLineThereIsNoLogFileYet) {
    EXPECT_EQ(files.logFile(), std::nullopt);
    files.showLogFile();
    EXPECT_EQ(toast(), "There is no log file yet.");
    EXPECT_TRUE(revealed.empty());
}

TEST_F(SupportFilesTest, ShowsTheCurrentLogFileAndTheDataFolder) {
    fs::path current = writtenLogFile();
    EXPECT_EQ(files.logFile(), current);
    files.showLogFile();
    files.showDataFolder();
    EXPECT_EQ(revealed, (std::vector<fs::path>{current, folder.path()}));
    EXPECT_EQ(toast(), std::nullopt);
    EXPECT_TRUE(captured.lines().empty());
}

TEST_F(SupportFilesTest, AFileManagerThatRefusesGivesOneWarningAndOneToast) {
    fileManagerAnswers = false;
    files.showDataFolder();
    EXPECT_EQ(toast(), "The data folder could not be shown in the file manager.");
    // The claimed session points to a log that really exists, so the toast can only come from the
    // refusal and not from a missing file.
    files.showLogFile(UncleanSession{std::nullopt, writtenLogFile()});
    EXPECT_EQ(toast(), "The log file could not be shown in the file manager.");
    EXPECT_THAT(captured.lines(),
                ElementsAre("[WRN] SupportFiles the file manager did not show the data folder",
                            "[WRN] SupportFiles the file manager did not show the log file"));
    EXPECT_EQ(toasts->current()->kind, Toast::Kind(Toast::Result{})) << "a result toast without action";
}

TEST_F(SupportFilesTest, TheLogOfAnUncleanSessionIsShownOnlyWhenItIsOurLogFile) {
    // This must come first: it brings the log folder into being, and the streams below don't
    // create folders.
    fs::path current = writtenLogFile();
    fs::path older = logs / "tolmo-20200101.log";
    std::ofstream(older) << "old\n";
    // It has the same name as the accepted older log, so only its location can rule it out.
    fs::path outside = folder.path() / "tolmo-20200101.log";
    std::ofstream(outside) << "not in the log folder\n";
    fs::path script = logs / "tolmo-run.sh";
    std::ofstream(script) << "#!/bin/sh\n";
    // The link's own name and folder would pass; what disqualifies it is where it leads.
    fs::path link = logs / "tolmo-20200102.log";
    fs::create_symlink(outside, link);
    fs::create_directories(logs / "tolmo-folder.log");

    files.showLogFile(UncleanSession{std::nullopt, older});
    EXPECT_EQ(revealed, std::vector<fs::path>{older});
    EXPECT_EQ(toast(), std::nullopt);

    struct Row {
        std::optional<fs::path> claimed;
        const char* why;
    };
    // Each row fails for one reason and gets the same toast. The dot-dot row starts with the log
    // folder's path yet resolves to the file outside, so comparing the beginning of the path would
    // not be enough.
    for (const Row& row : std::vector<Row>{{std::nullopt, "no log file was recorded"},
                                           {logs / "tolmo-19990101.log", "removed by the retention"},
                                           {outside, "outside the log folder"},
                                           {logs / ".." / outside.filename(), "outside through a dot-dot"},
                                           {script, "not a log file"},
                                           {link, "a link to elsewhere"},
                                           {logs / "tolmo-folder.log", "a folder"},
                                           {fs::path("tolmo-20200101.log"), "a relative path"}}) {
        // The previous row's toast has the same text, so it is dismissed to make each row prove
        // its own. The first row finds no toast and passes 0.
        toasts->dismiss(toasts->current() ? toasts->current()->id : 0);
        files.showLogFile(UncleanSession{std::nullopt, row.claimed});
        EXPECT_EQ(toast(), "The log file of that session no longer exists.") << row.why;
    }
    // The single entry is the older log revealed before the rows.
    EXPECT_EQ(revealed.size(), 1u) << "nothing else reached the file manager";
    EXPECT_TRUE(fs::exists(current));
}
