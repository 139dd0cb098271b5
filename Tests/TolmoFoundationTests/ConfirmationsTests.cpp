/*
 * Checks that questions wait in line and that only the one at the head can be answered. Each
 * caller is a coroutine on the test's loop, suspended in ask() until answer() names its question's
 * id. Since the loop runs only in settle(), the tests can tell what answer() changes at once (the
 * visible question and the change count) from what follows later (the caller's outcome).
 */
#include "Loop.h"
#include "TolmoCommon/Confirmations.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <gtest/gtest.h>

using namespace tolmo;
using tolmo::testing::Loop;

namespace {

ConfirmationRequest deleteQuestion() {
    return {"Delete message?",
            "The message is moved to Trash.",
            "Cancel",
            "Delete",
            true,
            "Always delete without asking"};
}

ConfirmationRequest quitQuestion() {
    return {"Quit tolmo?", "The app closes. Unsent mail is lost.", "Cancel", "Quit", false, std::nullopt};
}

class ConfirmationsTest : public ::testing::Test {
protected:
    Loop loop;
    Confirmations confirmations;
    int changes = 0;
    // Declared after the counter and the confirmations it uses, so it is built last and destroyed
    // first.
    ChangeSignal::Subscription subscription = confirmations.changes().subscribe([this] { ++changes; });

    // Asks on the loop; the outcome lands in `into` when the caller resumes.
    void ask(ConfirmationRequest request, std::optional<ConfirmationOutcome>& into) {
        // `into` is captured by reference and written when the answer arrives, so it must live
        // until then.
        loop.spawn([this, request, &into]() -> boost::asio::awaitable<void> {
            into = co_await confirmations.ask(request);
        });
        loop.settle();
    }
};

} // namespace

TEST_F(ConfirmationsTest, AnsweredOneAtATimeFirstInFirstOut) {
    std::optional<ConfirmationOutcome> first, second;
    ask(deleteQuestion(), first);
    ask(quitQuestion(), second);
    ASSERT_TRUE(confirmations.question());
    EXPECT_EQ(*confirmations.question(), (Confirmations::Question{1, deleteQuestion()}));
    EXPECT_EQ(changes, 1) << "a question behind another is not seen";

    // Id 2 exists but waits behind 1, so this answer is dropped and not kept for later.
    confirmations.answer(2, ConfirmationAnswer::yes, false);
    loop.settle();
    EXPECT_EQ(confirmations.question()->id, 1) << "answering another than the head does nothing";
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);

    confirmations.answer(1, ConfirmationAnswer::yes, true);
    EXPECT_EQ(*confirmations.question(), (Confirmations::Question{2, quitQuestion()}));
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(first) << "the caller resumes after the answer returns";
    loop.settle();
    EXPECT_EQ(first, (ConfirmationOutcome{ConfirmationAnswer::yes, true}));

    // As from a double click: id 1 is gone, and question 2 must not take its "no".
    confirmations.answer(1, ConfirmationAnswer::no, false);
    loop.settle();
    EXPECT_FALSE(second) << "a second answer to the old question never answers the next";

    // The quit question has no check box text, so the `true` passed here is dropped from the
    // outcome.
    confirmations.answer(2, ConfirmationAnswer::second, true);
    loop.settle();
    EXPECT_EQ(second, (ConfirmationOutcome{ConfirmationAnswer::second, std::nullopt}))
        << "without a check box there is no check box state";
    EXPECT_FALSE(confirmations.question());
    // One change each for question 1 appearing, question 2 taking its place and the line becoming
    // empty.
    EXPECT_EQ(changes, 3);
}

TEST_F(ConfirmationsTest, AnswerWithNothingWaitingDoesNothing) {
    confirmations.answer(1, ConfirmationAnswer::yes, false);
    EXPECT_FALSE(confirmations.question());
    EXPECT_EQ(changes, 0);
}

TEST_F(ConfirmationsTest, CancellingTheCallerNeitherRemovesNorResumesTheQuestion) {
    std::optional<ConfirmationOutcome> outcome;
    boost::asio::cancellation_signal cancel;
    // Spawned directly, not through Loop::spawn, because the cancellation slot has to be bound to
    // the completion handler.
    boost::asio::co_spawn(
        loop.context,
        [this, &outcome]() -> boost::asio::awaitable<void> {
            outcome = co_await confirmations.ask(deleteQuestion());
        },
        boost::asio::bind_cancellation_slot(cancel.slot(), boost::asio::detached));
    loop.settle();
    cancel.emit(boost::asio::cancellation_type::all);
    loop.settle();
    EXPECT_EQ(confirmations.question()->id, 1);
    EXPECT_FALSE(outcome);

    // The question outlived the cancellation, and its answer still reaches the caller.
    confirmations.answer(1, ConfirmationAnswer::no, false);
    loop.settle();
    EXPECT_EQ(outcome, (ConfirmationOutcome{ConfirmationAnswer::no, false}));
}
