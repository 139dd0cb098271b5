/*
 * Checks that a ChangeBridge turns each notify() of a ChangeSignal into one Qt signal, and that
 * either of the two may be destroyed first.
 */
#include "TolmoCommon/Views/ChangeBridge.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace tolmo {
namespace {

TEST(ChangeBridge, EachNotificationIsOneQtSignalUntilTheBridgeGoes) {
    ChangeSignal model;
    auto bridge = std::make_unique<ChangeBridge>(model, nullptr);
    QSignalSpy changes(bridge.get(), &ChangeBridge::changed);
    model.notify();
    model.notify();
    EXPECT_EQ(changes.count(), 2);

    bridge.reset();
    model.notify(); // would reach a freed bridge if the subscription outlived it
}

TEST(ChangeBridge, AModelThatGoesFirstLeavesTheBridgeQuiet) {
    auto model = std::make_unique<ChangeSignal>();
    QObject owner;
    // Owned by the QObject, so the bridge is still alive when the model goes.
    auto* bridge = new ChangeBridge(*model, &owner);
    QSignalSpy changes(bridge, &ChangeBridge::changed);
    model.reset();
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
} // namespace tolmo
