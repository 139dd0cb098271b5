#pragma once

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/Commands/AvailableCommands.h"
#include "TolmoCommon/Confirmations.h"
#include "TolmoCommon/Keyboard/ShortcutCapture.h"
#include "TolmoCommon/Keyboard/ShortcutRegistry.h"
#include "TolmoCommon/Keyboard/ShortcutTable.h"
#include "TolmoCommon/Log.h"

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

// The shortcut editor's state: which binding waits for a new key, and why the last key was refused. It
// keeps no shortcuts of its own; every edit goes to the shared registry, which stores it. Edits never fail:
// a key that cannot be used ends the wait with a refusal under its binding's row. Main thread only.
class ShortcutsSectionModel {
public:
    struct Refusal {
        std::string bindingID;
        std::string text;

        friend bool operator==(const Refusal&, const Refusal&) = default;
    };

    // `capture` is the one the key monitor offers presses to. All four outlive the model.
    ShortcutsSectionModel(ShortcutRegistry& registry, ShortcutCapture& capture, Confirmations& confirmations,
                          AvailableCommands available, Log log = Log("ShortcutsSectionModel"));
    ~ShortcutsSectionModel();
    ShortcutsSectionModel(const ShortcutsSectionModel&) = delete;
    ShortcutsSectionModel& operator=(const ShortcutsSectionModel&) = delete;

    const std::optional<std::string>& waitingID() const { return waitingID_; }
    const std::optional<Refusal>& refusal() const { return refusal_; }
    ShortcutRegistry& registry() const { return registry_; }
    bool hasChanges() const { return registry_.hasOverrides(); }
    std::vector<ShortcutGroup> groups() const { return ShortcutTable::groups(registry_, available_); }

    // Waits for a new key for the binding, or stops waiting when that binding already waits.
    void add(const std::string& id);
    // Ends any wait; a refusal stays.
    void stopWaiting();
    void remove(const KeyChord& chord, const std::string& id);
    void reset(const std::string& id);
    // Asks first; only "Reset All" gives every binding its shipped keys back.
    boost::asio::awaitable<void> resetAll();

    // `"Ctrl+K" is already used by "Open the command bar".`
    static std::string conflictSentence(const KeyChord& chord, const std::string& owner);
    static ConfirmationRequest resetAllQuestion();

    // Told when waitingID() or refusal() changes; the registry tells of its bindings itself.
    ChangeSignal changed;

private:
    void take(const ShortcutCapture::Answer& answer);
    void endWait();
    void setRefusal(std::optional<Refusal> refusal);

    ShortcutRegistry& registry_;
    ShortcutCapture& capture_;
    Confirmations& confirmations_;
    AvailableCommands available_;
    Log log_;
    std::optional<std::string> waitingID_;
    std::optional<Refusal> refusal_;
    // The capture's handler holds this weakly: an answer arriving after the model is gone does nothing.
    std::shared_ptr<ShortcutsSectionModel*> self_;
};

} // namespace tolmo
