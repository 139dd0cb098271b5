// IDLE periods against a scripted server: which responses are changes, how a period is woken, and what
// a server that ends, refuses or drops IDLE makes of it.

#include "ServerTesting.h"
#include "TolmoIMAP/Server/IMAPIdleChannel.h"
#include "TolmoPlatform/SystemClock.h"

#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

namespace asio = boost::asio;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// Wakes after a moment, long enough for what the server sent at once to arrive.
std::function<asio::awaitable<void>()> wakeSoon() {
    return []() -> asio::awaitable<void> { co_await SystemClock().sleep(150ms); };
}

// The hour runs on the real clock, so a period given this wake has to be ended by what the server
// sends or by the connection closing. A change that goes unnoticed therefore does not pass as a
// quiet period.
std::function<asio::awaitable<void>()> wakeNever() {
    return []() -> asio::awaitable<void> { co_await SystemClock().sleep(1h); };
}

// Both outcomes of one period. The end stays empty when idle threw or was not reached, so
// comparing it with an IdleEnd then fails instead of reading some default.
struct Period {
    ScriptRun run;
    std::optional<IdleEnd> end;
};

Period idleOnce(Lines script, std::function<asio::awaitable<void>()> wake) {
    Period period;
    // The lambda writes the end into period by reference while playHeld runs the script; the run
    // itself is stored when playHeld returns.
    period.run = playHeld(std::move(script), {"IDLE"},
                          [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                              IMAPIdleChannel channel(held);
                              period.end = co_await channel.idle(wake);
                          });
    return period;
}

TEST(IMAPIdleChannel, aChangeInTheFolderEndsThePeriodAndOtherResponsesDoNot) {
    struct Case {
        std::string line;
        IdleEnd end;
    };
    // The two VANISHED lines differ by the EARLIER tag alone: without it the line is a change,
    // with it the period goes on. The channel has to read past the keyword to tell them apart.
    const Case cases[] = {
        {"* 23 EXISTS", IdleEnd::moved},
        {"* 2 FETCH (FLAGS (\\Seen))", IdleEnd::moved},
        {"* 7 EXPUNGE", IdleEnd::moved},
        {"* VANISHED 41:43", IdleEnd::moved},
        {"* VANISHED (EARLIER) 41:43", IdleEnd::woken},
        {"* 4 RECENT", IdleEnd::woken},
        {"* OK still here", IdleEnd::woken},
    };
    for (const auto& test : cases) {
        // A line that counts is paired with a wake that does not come, so that line has to end the
        // period. A line that does not count gets a wake after 150 ms, by which time it has
        // arrived and would have given moved if it were wrongly taken as a change.
        auto wake = test.end == IdleEnd::moved ? wakeNever() : wakeSoon();
        auto period =
            idleOnce({"C: A1 IDLE", "S: + idling", "S: " + test.line, "C: DONE", "S: A1 OK done"}, wake);
        EXPECT_EQ(period.run.error, nullptr) << test.line << ::testing::PrintToString(period.run.transcript);
        EXPECT_EQ(period.end, test.end) << test.line;
    }
}

TEST(IMAPIdleChannel, aChangeBeforeTheConfirmationCountsAndDoneWaitsForIt) {
    // EXISTS comes before the continuation, so the channel must remember the change, hold DONE
    // back until "+ idling", and still answer moved. The wake plays no part here.
    auto period =
        idleOnce({"C: A1 IDLE", "S: * 3 EXISTS", "S: + idling", "C: DONE", "S: A1 OK done"}, wakeNever());
    EXPECT_EQ(period.run.error, nullptr) << ::testing::PrintToString(period.run.transcript);
    EXPECT_EQ(period.end, IdleEnd::moved);
}

TEST(IMAPIdleChannel, aChangeReportedWhileDoneIsAnsweredIsNotLost) {
    auto wakeAtOnce = []() -> asio::awaitable<void> { co_return; };
    auto quiet = idleOnce({"C: A1 IDLE", "S: + idling", "C: DONE", "S: A1 OK done"}, wakeAtOnce);
    EXPECT_EQ(quiet.end, IdleEnd::woken);
    // The wake returns at once, so DONE is due as soon as the server confirms. EXISTS then falls
    // between DONE and the tagged OK: the channel must read up to that OK and let the late change
    // turn woken into moved.
    auto busy =
        idleOnce({"C: A1 IDLE", "S: + idling", "C: DONE", "S: * 4 EXISTS", "S: A1 OK done"}, wakeAtOnce);
    EXPECT_EQ(busy.run.error, nullptr) << ::testing::PrintToString(busy.run.transcript);
    EXPECT_EQ(busy.end, IdleEnd::moved);
}

TEST(IMAPIdleChannel, aServerThatEndsRefusesOrDropsIdleFailsThePeriod) {
    struct Case {
        const char* what;
        Lines script;
        bool connectionLost;
    };
    // A refusal gives NO in place of the continuation. A tagged OK before DONE also fails the
    // period, although its status is OK. In the dropped case the script simply runs out after the
    // confirmation, which closes the connection.
    const Case cases[] = {
        {"refused at once", {"C: A1 IDLE", "S: A1 NO [LIMIT] not now", "C: A2 NOOP", "S: A2 OK"}, false},
        {"ended on its own", {"C: A1 IDLE", "S: + idling", "S: A1 OK enough"}, false},
        {"dropped", {"C: A1 IDLE", "S: + idling"}, true},
    };
    for (const auto& test : cases) {
        // The error of idle is kept apart from run.error, so a failed period is not mistaken for a
        // client that strayed from the script.
        std::exception_ptr periodError;
        auto run = playHeld(test.script, {"IDLE"},
                            [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                                IMAPIdleChannel channel(held);
                                try {
                                    co_await channel.idle(wakeNever());
                                } catch (...) {
                                    periodError = std::current_exception();
                                }
                                // The last line of the script picks out the refused case, the one
                                // with a NOOP exchange; a NOOP in the other two would meet a
                                // script without a line for it.
                                if (test.script.back() == "S: A2 OK")
                                    co_await held->noop(); // a refusal leaves the connection usable
                            });
        EXPECT_EQ(run.error, nullptr) << test.what << ::testing::PrintToString(run.transcript);
        if (test.connectionLost)
            EXPECT_EQ(errorAs<IMAPConnectionFailure>(periodError), IMAPConnectionFailure::closed())
                << test.what;
        else
            EXPECT_EQ(errorAs<IMAPSessionError>(periodError).kind(), IMAPSessionError::Kind::commandFailed)
                << test.what;
    }
}

TEST(IMAPIdleChannel, examineAsksForNoCondStoreAndRecordsTheFolder) {
    // CONDSTORE is offered, yet the command must go out without the (CONDSTORE) parameter, unlike
    // IMAPSession::examine, which adds it on such a server. The HIGHESTMODSEQ the server
    // volunteers must do no harm.
    auto run = playHeld({"C: A1 EXAMINE INBOX", "S: * OK [HIGHESTMODSEQ 9] ok", "S: A1 OK examined"},
                        {"IDLE", "CONDSTORE"},
                        [&](std::shared_ptr<HeldIMAPConnection> held) -> asio::awaitable<void> {
                            IMAPIdleChannel channel(held);
                            co_await channel.examine("INBOX");
                            EXPECT_EQ(held->selected(), "INBOX");
                        });
    EXPECT_EQ(run.error, nullptr) << ::testing::PrintToString(run.transcript);
}

} // namespace
} // namespace tolmo::imap::test
