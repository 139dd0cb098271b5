/*
 * Checks which toast is shown as results and running work come and go, with time driven by a
 * manual clock. Result toasts fade after 1700 ms; running ones last until their handle is ended
 * and reappear when a result in front of them goes. Ids count up from 1 across both kinds, and
 * tests use them to aim `press` and `dismiss`. Time should be moved through `advance`, which lets
 * the loop settle on both sides of the step.
 */
#include "Loop.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoPlatform/ManualClock.h"

#include <gtest/gtest.h>

using namespace tolmo;
using namespace std::chrono_literals;
using tolmo::testing::Loop;

namespace {

class ToastsTest : public ::testing::Test {
protected:
    Loop loop;
    ManualClock clock;
    std::shared_ptr<Toasts> toasts = std::make_shared<Toasts>(clock, loop.executor());
    int changes = 0;
    // Declared after `toasts` and `changes`, so it is destroyed before either of them.
    ChangeSignal::Subscription subscription = toasts->changes().subscribe([this] { ++changes; });

    // A fade that had not yet begun to sleep would miss the step, hence the first settle; the
    // second lets fades that are now due finish.
    void advance(Clock::Duration duration) {
        loop.settle(); // every fade has begun to sleep
        clock.advance(duration);
        loop.settle();
    }

    std::optional<std::string> shown() const {
        if (!toasts->current())
            return std::nullopt;
        return toasts->current()->message;
    }
};

} // namespace

TEST_F(ToastsTest, AResultToastFadesAfterItsLifetime) {
    toasts->show("Sent.");
    EXPECT_EQ(toasts->current(), (Toast{1, "Sent.", Toast::Result{}}));
    advance(1699ms);
    EXPECT_EQ(shown(), "Sent.");
    advance(1ms);
    EXPECT_EQ(shown(), std::nullopt);
    // One change for showing the toast and one for its fading.
    EXPECT_EQ(changes, 2);
}

TEST_F(ToastsTest, AResultToastHidesARunningOneUntilItFades) {
    auto busy = toasts->busy("Getting new mail...");
    EXPECT_EQ(toasts->current(), (Toast{1, "Getting new mail...", Toast::Running{}}));
    toasts->show("Archived.");
    advance(1700ms);
    // The running toast returns with its original id 1; it was hidden, not shown anew.
    EXPECT_EQ(toasts->current(), (Toast{1, "Getting new mail...", Toast::Running{}}));
    busy.end();
    EXPECT_EQ(shown(), std::nullopt);

    // Ended while the result shows: the result stays and nothing runs behind it.
    auto again = toasts->busy("Sending...");
    toasts->show("Saved.");
    again.end();
    EXPECT_EQ(shown(), "Saved.");
    advance(1700ms);
    EXPECT_EQ(shown(), std::nullopt);
}

TEST_F(ToastsTest, ALaterShowGetsAFullLifetime) {
    toasts->show("One");
    advance(1s);
    // "Two" appears at 1 s and so lasts until 2.7 s. The check at 2 s is already past the 1.7 s at
    // which "One" would have faded.
    toasts->show("Two");
    advance(1s);
    EXPECT_EQ(shown(), "Two") << "the first fade was cancelled";
    advance(699ms);
    EXPECT_EQ(shown(), "Two");
    advance(1ms);
    EXPECT_EQ(shown(), std::nullopt);
}

TEST_F(ToastsTest, PressRunsTheActionOnce) {
    int undone = 0;
    toasts->show("Archived.", ToastAction{"Undo", [&] { ++undone; }});
    EXPECT_EQ(toasts->current(), (Toast{1, "Archived.", Toast::Result{"Undo"}}));
    toasts->press(2);
    EXPECT_EQ(undone, 0) << "another toast's id does nothing";
    toasts->press(1);
    toasts->press(1);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(toasts->current(), (Toast{1, "Archived.", Toast::Result{}})) << "it stays, without its action";
    advance(1700ms);
    EXPECT_EQ(shown(), std::nullopt);
}

// The ids are 1 for "Archived.", 2 for "Moving..." and 3 for "Moved.". Pressing each of them after
// the replacement shows that the action neither survives nor passes to a later toast.
TEST_F(ToastsTest, AnActionIsDroppedWhenAnotherToastReplacesIt) {
    int undone = 0;
    toasts->show("Archived.", ToastAction{"Undo", [&] { ++undone; }});
    auto busy = toasts->busy("Moving...");
    toasts->press(1);
    toasts->press(2);
    busy.end();
    toasts->show("Moved.");
    toasts->press(3);
    EXPECT_EQ(undone, 0);
}

TEST_F(ToastsTest, RunningToastsShowTheLatestStillRunning) {
    auto older = toasts->busy("Older");
    auto newer = toasts->busy("Newer");
    older.end();
    EXPECT_EQ(shown(), "Newer");
    int before = changes;
    older.end();
    EXPECT_EQ(changes, before) << "ending twice changes nothing";

    auto third = toasts->busy("Third");
    third.end();
    // Ending the newest falls back to the latest one still running, id 2, since "Older" has
    // already ended.
    EXPECT_EQ(toasts->current(), (Toast{2, "Newer", Toast::Running{}}));
    newer.end();
    EXPECT_EQ(shown(), std::nullopt);
}

TEST_F(ToastsTest, DismissFadesOnlyTheShownResultToast) {
    auto busy = toasts->busy("Working");
    toasts->dismiss(1);
    EXPECT_EQ(shown(), "Working") << "a running toast can't be dismissed";
    toasts->show("Done");
    // Id 1 belongs to the hidden running toast, so the shown result, id 2, stays.
    toasts->dismiss(1);
    EXPECT_EQ(shown(), "Done");
    toasts->dismiss(2);
    EXPECT_EQ(shown(), "Working");
    advance(1700ms);
    EXPECT_EQ(shown(), "Working") << "the cancelled fade does not fade what shows now";
}

// The running handle and the subscription both outlive the toasts here. Ending the handle and
// moving the clock past the fade must do no harm, so finishing without a crash is the whole check.
TEST_F(ToastsTest, AFadeAfterTheToastsAreGoneDoesNothing) {
    toasts->show("Gone soon");
    auto busy = toasts->busy("Busy");
    loop.settle();
    toasts.reset();
    busy.end();
    clock.advance(1700ms);
    loop.settle();
    SUCCEED();
}
