// `tolmo` on a terminal: the arguments it answers without starting, and the line it prints when it starts
// with no account to sync.

#include "AppLogs.h"
#include "TolmoTestSupport/ChildProcess.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace tolmo {
namespace {

using testing::ChildProcess;

struct Answer {
    std::vector<std::string> arguments;
    // The exit code as WEXITSTATUS gives it, not the raw wait status.
    int status;
    std::string printed; // a piece of what it prints
};

TEST(CommandLine, AnswersHelpAndVersionAndRefusesOtherArgumentsWithoutStarting) {
    // The last row shows that --version, accepted alone, is refused with exit code 2 when another
    // argument follows, and that the message names the first one.
    const Answer answers[] = {
        {{"--help"}, 0, "Usage: tolmo [--help | --version]"},
        {{"-h"}, 0, "defaults.json"},
        {{"--version"}, 0, "tolmo " TOLMO_TEST_VERSION "\n"},
        {{"--verbose"}, 2, "tolmo: unexpected argument '--verbose'"},
        {{"--version", "--help"}, 2, "unexpected argument '--version'"},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.arguments.front());
        // Each row gets a new home, so a data folder found at the end can only come from this
        // row's run.
        testing::TemporaryHome home;
        const fs::path output = home.path() / "output.txt";
        ChildProcess app(TOLMO_APP_PATH, answer.arguments, output);
        ASSERT_TRUE(app.started());
        const auto status = app.waitForExit(10s);
        ASSERT_TRUE(status) << "it started instead of answering";
        // WEXITSTATUS has a meaning only for a process that exited; one ended by a signal fails
        // here.
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), answer.status);
        EXPECT_NE(testing::contents(output).find(answer.printed), std::string::npos)
            << testing::contents(output);
        EXPECT_FALSE(fs::exists(home.path() / ".local/share/app.tolmo.client")) << "answering made the data folder";
    }
}

TEST(CommandLine, SaysOnceThatThereIsNoAccountYetAndWhereTheLogIs) {
    testing::TemporaryHome home;
    const fs::path output = home.path() / "output.txt";
    ChildProcess app(TOLMO_APP_PATH, {}, output);
    ASSERT_TRUE(app.started());
    // The closing newline is part of the match, so a line still being written does not count.
    const std::string expected = "tolmo: no account yet, so nothing to sync; the log is in " +
                                 (home.path() / ".local/state/app.tolmo.client/logs").string() + "\n";
    EXPECT_TRUE(testing::eventually([&] { return testing::contents(output).find(expected) != std::string::npos; },
                                    10s))
        << testing::contents(output);
    // The output is read again only after the process ended, so a repeat printed late or while
    // quitting is counted too.
    app.signal(SIGTERM);
    ASSERT_TRUE(app.waitForExit(10s));
    const std::string printed = testing::contents(output);
    // The first and last positions are equal when the text occurs once; they would be equal with
    // no occurrence too, which the expectation above reports.
    EXPECT_EQ(printed.find("no account yet"), printed.rfind("no account yet")) << "said more than once";
}

} // namespace
} // namespace tolmo
