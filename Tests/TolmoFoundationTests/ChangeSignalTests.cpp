/*
 * Checks who a change signal still calls when subscriptions end between notifications, during one,
 * or after the signal itself.
 */
#include "TolmoCommon/ChangeSignal.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace tolmo;

TEST(ChangeSignalTest, ObserversAreCalledInOrderUntilTheirSubscriptionGoes) {
    ChangeSignal signal;
    std::vector<std::string> calls;
    auto first = signal.subscribe([&] { calls.push_back("first"); });
    // Optional, so that reset() destroys the subscription while the test goes on.
    std::optional<ChangeSignal::Subscription> second = signal.subscribe([&] { calls.push_back("second"); });
    signal.notify();
    second.reset();
    signal.notify();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first"}));
}

TEST(ChangeSignalTest, AnObserverCancelledDuringANotifyIsNotCalledAfterwards) {
    ChangeSignal signal;
    std::vector<std::string> calls;
    // Declared before the first observer, whose callback captures it by reference and cancels it
    // before its turn comes.
    ChangeSignal::Subscription later;
    auto first = signal.subscribe([&] {
        calls.push_back("first");
        later.cancel();
    });
    later = signal.subscribe([&] { calls.push_back("later"); });
    signal.notify();
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST(ChangeSignalTest, ASubscriptionMayOutliveItsSignal) {
    ChangeSignal::Subscription kept;
    {
        ChangeSignal signal;
        kept = signal.subscribe([] {});
    }
    // The signal is already destroyed here; reaching the next line is the whole check.
    kept.cancel();
    SUCCEED();
}
