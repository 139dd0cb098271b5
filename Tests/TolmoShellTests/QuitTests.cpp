/*
 * Checks when a quit has to ask the user first and which steps run once it goes ahead. A table of
 * window events feeds QuitQuestion alone and compares its composer count. The QuitRoad fixture
 * joins it with Confirmations and QuitRequests on one io_context driven by hand: a test makes a
 * request, runs the ready work with settle(), then reads the waiting question and the counters.
 * The last test covers what closing a window leads to.
 */
#include "ShellTestSupport.h"
#include "TolmoShell/QuitRequests.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>
#include <ostream>

namespace tolmo::testing {
namespace {

// A composer window's life as the quit question sees it: made, shown, minimised, restored, destroyed.
enum class Composer { open, minimise, restore, close };
struct Event {
    const char* id;
    Composer change;
};

struct QuitQuestionCase {
    const char* name;
    std::vector<Event> events;
    std::size_t open;
};

// Test listings name a case by its name, not by a dump of its bytes.
void PrintTo(const QuitQuestionCase& c, std::ostream* out) { *out << c.name; }

// Only the making and the destroying of a window count: a minimised composer still holds unsent mail.
const QuitQuestionCase composerCases[] = {
    {"none", {}, 0},
    {"one open", {{"a", Composer::open}}, 1},
    {"one minimised", {{"a", Composer::open}, {"a", Composer::minimise}}, 1},
    {"minimised and restored",
     {{"a", Composer::open}, {"a", Composer::minimise}, {"a", Composer::restore}},
     1},
    {"made twice for one request", {{"a", Composer::open}, {"a", Composer::open}}, 1},
    {"two, one closed", {{"a", Composer::open}, {"b", Composer::open}, {"a", Composer::close}}, 1},
    {"two, both closed",
     {{"a", Composer::open},
      {"b", Composer::minimise},
      {"b", Composer::open},
      {"a", Composer::close},
      {"b", Composer::close}},
     0},
    {"closed without opening", {{"z", Composer::close}}, 0},
};

class QuitQuestionComposers : public ::testing::TestWithParam<QuitQuestionCase> {};

TEST_P(QuitQuestionComposers, CountFromTheirMakingToTheirDestruction) {
    Confirmations confirmations;
    QuitQuestion question(confirmations);
    // Minimise and restore reach no call, so they cannot alter the count. In the row that closes
    // both, b's minimise is passed over, the two opens make 2 and the two closes bring it to 0.
    // Closing an unknown id has to leave 0, not wrap the unsigned count.
    for (const auto& event : GetParam().events)
        if (event.change == Composer::open)
            question.composerOpened(event.id, [] {});
        else if (event.change == Composer::close)
            question.composerClosed(event.id);
    EXPECT_EQ(question.openComposers(), GetParam().open);
    EXPECT_EQ(question.isNeeded(), GetParam().open > 0);
}

// CaseName turns each character that is not a letter or digit into an underscore: "two, one
// closed" becomes two__one_closed. Names must still differ after that, as GoogleTest needs them
// unique.
INSTANTIATE_TEST_SUITE_P(Lives, QuitQuestionComposers, ::testing::ValuesIn(composerCases), CaseName());

// The optional lets requests be built in the constructor body, when the objects and counters it
// refers to exist. Members are destroyed in reverse order, so it goes before question and
// confirmations, and main goes last.
struct QuitRoad : ::testing::Test {
    QuitRoad() {
        requests.emplace(main.get_executor(), question,
                         QuitRequests::Steps{[this]() -> boost::asio::awaitable<void> {
                                                 // As a coroutine, this body runs when its awaitable
                                                 // is awaited, not when the lambda is called.
                                                 ++closed;
                                                 co_return;
                                             },
                                             [this] { ++terminated; }});
    }
    // Runs what is ready; the loop may have run dry after an earlier quit.
    void settle() {
        // An io_context that ran out of work counts as stopped, and poll() would then return at
        // once without running new handlers.
        main.restart();
        main.poll();
    }
    // Needs a waiting question; without one the ASSERT leaves this helper alone and the calling
    // test goes on. Settling afterwards resumes the coroutine that asked, so callers can check the
    // outcome straight away.
    void answer(ConfirmationAnswer with) {
        ASSERT_TRUE(confirmations.question());
        confirmations.answer(confirmations.question()->id, with, false);
        settle();
    }

    boost::asio::io_context main;
    Confirmations confirmations;
    QuitQuestion question{confirmations};
    std::optional<QuitRequests> requests;
    int closed = 0;
    int terminated = 0;
    int mainWindowShown = 0;
};

TEST_F(QuitRoad, WithoutComposersClosesTheLibraryThenEnds) {
    EXPECT_TRUE(requests->request(QuitRequests::Source::signal));
    settle();
    EXPECT_FALSE(confirmations.question());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(requests->request(QuitRequests::Source::menu)) << "the quit is under way";
    settle();
    EXPECT_EQ(terminated, 1);
}

TEST_F(QuitRoad, AsksOnceWhateverAsksAgainWhileTheQuestionWaits) {
    // Both composers carry the callback, yet one run in total is expected: the main window comes
    // up once per question, not once per composer.
    question.composerOpened("draft", [this] { ++mainWindowShown; });
    question.composerOpened("other", [this] { ++mainWindowShown; });
    EXPECT_TRUE(requests->request(QuitRequests::Source::keyboard));
    settle();
    ASSERT_TRUE(confirmations.question());
    EXPECT_EQ(confirmations.question()->request, QuitQuestion::request());
    EXPECT_EQ(mainWindowShown, 1) << "the question is asked on the main window";
    const int asked = confirmations.question()->id;
    // Signal is left out of this list because it would answer the question instead of leaving it
    // waiting.
    for (auto source : {QuitRequests::Source::tray, QuitRequests::Source::sessionManager,
                        QuitRequests::Source::menu, QuitRequests::Source::window})
        EXPECT_FALSE(requests->request(source));
    settle();
    EXPECT_EQ(confirmations.question()->id, asked) << "no second question queued behind it";
    answer(ConfirmationAnswer::yes);
    EXPECT_FALSE(confirmations.question());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(terminated, 1);
}

// SIGTERM while "Quit tolmo?" waits: the system will not wait for the user, so the question is answered
// Quit and the library still closes before the end.
TEST_F(QuitRoad, ASignalWhileTheQuestionWaitsAnswersItQuit) {
    question.composerOpened("draft", [this] { ++mainWindowShown; });
    EXPECT_TRUE(requests->request(QuitRequests::Source::menu));
    settle();
    ASSERT_TRUE(confirmations.question());
    // False means that this call began no quit of its own; the one already waiting still goes on
    // to close and end.
    EXPECT_FALSE(requests->request(QuitRequests::Source::signal));
    settle();
    EXPECT_FALSE(confirmations.question());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(terminated, 1);
}

TEST_F(QuitRoad, CancelOrDismissKeepsRunningAndALaterRequestAsksAgain) {
    question.composerOpened("draft", [] {});
    // Both refusals must end the quit they answer: on the second pass request() returns true again
    // just because the first pass left nothing under way.
    for (auto refusal : {ConfirmationAnswer::second, ConfirmationAnswer::no}) {
        EXPECT_TRUE(requests->request(QuitRequests::Source::menu));
        settle();
        answer(refusal);
        EXPECT_FALSE(requests->isQuitting());
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(terminated, 0);
    }
    question.composerClosed("draft");
    EXPECT_TRUE(requests->request(QuitRequests::Source::menu));
    settle();
    EXPECT_FALSE(confirmations.question()) << "no composer left: nothing to ask";
    EXPECT_EQ(terminated, 1);
}

TEST_F(QuitRoad, AQuestionAlreadyWaitingIsAnsweredFirst) {
    bool earlierAnswered = false;
    boost::asio::co_spawn(
        main,
        [&]() -> boost::asio::awaitable<void> {
            ConfirmationRequest earlier{"Earlier", "", "Ignore", "Show", false, std::nullopt};
            co_await confirmations.ask(std::move(earlier));
            earlierAnswered = true;
        },
        boost::asio::detached);
    // Runs the coroutine up to its ask(), so the earlier question is in place before the quit is
    // requested.
    settle();
    question.composerOpened("draft", [] {});
    requests->request(QuitRequests::Source::tray);
    settle();
    EXPECT_EQ(confirmations.question()->request.title, "Earlier");
    answer(ConfirmationAnswer::second);
    EXPECT_TRUE(earlierAnswered);
    EXPECT_EQ(confirmations.question()->request.title, "Quit tolmo?");
    answer(ConfirmationAnswer::yes);
    EXPECT_EQ(terminated, 1);
}

// The flag matters for the main window alone: true hides it, false requests a quit. A composer
// closes and a failure window quits at once with either value.
TEST(WindowClosing, QuitsOnlyWhenNothingCanBringTheWindowBack) {
    EXPECT_EQ(closingEffect(ClosingWindow::main, true), WindowCloseEffect::hide);
    EXPECT_EQ(closingEffect(ClosingWindow::main, false), WindowCloseEffect::requestQuit);
    EXPECT_EQ(closingEffect(ClosingWindow::composer, false), WindowCloseEffect::close);
    EXPECT_EQ(closingEffect(ClosingWindow::composer, true), WindowCloseEffect::close);
    EXPECT_EQ(closingEffect(ClosingWindow::failure, true), WindowCloseEffect::quitNow);
    EXPECT_EQ(closingEffect(ClosingWindow::failure, false), WindowCloseEffect::quitNow);
}

} // namespace
} // namespace tolmo::testing
