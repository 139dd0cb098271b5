/*
 * Checks what the user is asked and what the log receives after a session that ended badly. The
 * table cases pass a session to the static functions and compare the question and the log line
 * word for word. The coroutine cases spawn StartupHealth::check on an io_context that runs only
 * when the test polls it, so the state between question and answer can be examined. Confirmations
 * carries the question out and the answer back, and the callback given to StartupHealth records
 * which sessions were shown.
 */
#include "ShellTestSupport.h"
#include "TolmoShell/StartupHealth.h"
#include "TolmoTestSupport/ProcessLogFile.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>
#include <ostream>

namespace tolmo::testing {
namespace {

using namespace std::chrono;

const system_clock::time_point christmasEve = sys_days{year(2026) / 12 / 24} + 17h + 5min + 9s;

// Ignores its argument, so the expected message does not depend on the locale or zone of the
// machine. The text is the Berlin form of christmasEve, 17:05 UTC plus one hour, while the log
// line keeps UTC: 17:05:09 +0000.
std::string fixedDate(system_clock::time_point) {
    return "Dec 24, 2026, 6:05 PM";
}

struct HealthCase {
    const char* name;
    UncleanSession session;
    std::string message;
    std::string logLine;
};

// Test listings name a case by its name, not by a dump of its bytes.
void PrintTo(const HealthCase& c, std::ostream* out) { *out << c.name; }

// The two extremes: both optional fields set, and both missing, where the message and the log line
// need wording without a start time.
const HealthCase healthCases[] = {
    {"start time and log",
     {christmasEve, "/logs/2026-12-24.log"},
     "The session that started on Dec 24, 2026, 6:05 PM crashed or was stopped. Its log file shows what "
     "happened last.",
     "the last session did not end cleanly: started 2026-12-24 17:05:09 +0000, log /logs/2026-12-24.log"},
    {"neither",
     {std::nullopt, std::nullopt},
     "The last session crashed or was stopped. Its log file shows what happened last.",
     "the last session did not end cleanly: started at an unknown time, log not recorded"},
};

class StartupHealthForms : public ::testing::TestWithParam<HealthCase> {};

TEST_P(StartupHealthForms, NameTheStartWhenItIsKnown) {
    const auto& c = GetParam();
    const auto request = StartupHealth::request(c.session, fixedDate);
    EXPECT_EQ(request.title, "tolmo did not quit properly last time");
    EXPECT_EQ(request.message, c.message);
    EXPECT_EQ(request.secondLabel, "Ignore");
    EXPECT_EQ(request.confirmLabel, "Show Log File");
    EXPECT_FALSE(request.isDestructive);
    EXPECT_FALSE(request.stopAskingLabel);
    EXPECT_EQ(StartupHealth::logLine(c.session).fullText(), c.logLine);
    // The first case is the one that tests this, since its full text contains the path; the second
    // has no path to leak.
    EXPECT_EQ(StartupHealth::logLine(c.session).redactedText().find("/logs/"), std::string::npos)
        << "the path stays out of the system log";
}

INSTANTIATE_TEST_SUITE_P(Sessions, StartupHealthForms, ::testing::ValuesIn(healthCases), CaseName());

TEST(StartupHealth, FormatsTheStartInTheUsersLocaleAndZone) {
    const auto text = StartupHealth::dateText(christmasEve, "en_US", "Europe/Berlin");
    EXPECT_NE(text.find("Dec 24, 2026"), std::string::npos) << text;
    EXPECT_NE(text.find("6:05"), std::string::npos) << "Berlin is an hour ahead: " << text;
}

struct StartupCheck : ::testing::Test {
    void check(StartupHealth& health) {
        // The handler ignores the exception, so finished also becomes true when the coroutine
        // throws. The coroutine works on health itself, not on a copy, so the caller's object has
        // to live until it completes.
        boost::asio::co_spawn(main, health.check(), [this](std::exception_ptr) { finished = true; });
        settle();
    }
    // Runs what is ready; the loop may have run dry after an earlier check.
    void settle() {
        main.restart();
        main.poll();
    }
    boost::asio::io_context main;
    Confirmations confirmations;
    std::vector<UncleanSession> shown;
    bool finished = false;
};

TEST_F(StartupCheck, ACleanStartAsksAndLogsNothing) {
    ProcessLogFile::install();
    // Compared as a count because other tests in the same process may have logged under this name
    // already.
    const auto before = ProcessLogFile::lines("StartupHealth").size();
    StartupHealth health(
        std::nullopt, confirmations, [this](const UncleanSession& s) { shown.push_back(s); }, fixedDate);
    check(health);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(confirmations.question());
    EXPECT_EQ(ProcessLogFile::lines("StartupHealth").size(), before);
}

TEST_F(StartupCheck, AsksOnceAndShowsTheLogFileOnlyWhenAskedTo) {
    ProcessLogFile::install();
    const UncleanSession crashed{christmasEve, "/logs/2026-12-24.log"};
    for (auto answer : {ConfirmationAnswer::yes, ConfirmationAnswer::second, ConfirmationAnswer::no}) {
        shown.clear();
        finished = false;
        // Each answer needs a fresh object, since one that has reported stays quiet afterwards.
        StartupHealth health(
            crashed, confirmations, [this](const UncleanSession& s) { shown.push_back(s); }, fixedDate);
        check(health);
        ASSERT_TRUE(confirmations.question());
        EXPECT_FALSE(finished) << "it waits for the answer";
        confirmations.answer(confirmations.question()->id, answer, false);
        // Polls the loop again so that the waiting coroutine can resume and finish.
        settle();
        EXPECT_TRUE(finished);
        EXPECT_EQ(shown,
                  answer == ConfirmationAnswer::yes ? std::vector{crashed} : std::vector<UncleanSession>{});

        // Cleared so that the second completion is what the next check sees, not the leftover of
        // the first.
        finished = false;
        check(health);
        EXPECT_TRUE(finished);
        EXPECT_FALSE(confirmations.question()) << "a second check has nothing to report";
    }
    const auto lines = ProcessLogFile::lines("StartupHealth");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("[WRN] the last session did not end cleanly: started 2026-12-24 17:05:09"),
              std::string::npos)
        << lines.back();
}

} // namespace
} // namespace tolmo::testing
