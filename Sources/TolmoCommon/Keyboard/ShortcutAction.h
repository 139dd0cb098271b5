#pragma once

#include "TolmoCommon/Commands/CommandArguments.h"
#include "TolmoCommon/Commands/CommandID.h"
#include "TolmoCommon/Keyboard/ShortcutOutcome.h"
#include "TolmoCommon/Keyboard/ShortcutTarget.h"

#include <concepts>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace tolmo {

// What a shortcut, a menu item or a toolbar button does, judged and performed on a window's target.
class ShortcutAction {
public:
    struct Run {
        CommandID id;
    };
    // A toggle: the first declared command of the list that fits ("Mark as read or unread").
    struct RunFitting {
        std::vector<CommandID> ids;
    };
    // Arguments computed at the moment of running, on the main thread.
    struct RunWith {
        CommandID id;
        std::function<CommandArguments()> arguments;
    };
    // Opens the command bar with the command and keywords laid down, for the user to finish.
    struct Seed {
        CommandID id;
        std::vector<std::string> keywords;
    };
    // Opens the command bar with the text typed into it.
    struct SeedWord {
        std::string text;
    };
    using Kind = std::variant<Run, RunFitting, RunWith, Seed, SeedWord>;

    template <typename Case>
    requires std::constructible_from<Kind, Case> ShortcutAction(Case kind) : kind_(std::move(kind)) {}

    const Kind& kind() const { return kind_; }

    // Run and RunWith of the command, or RunFitting whose list holds it.
    bool runs(const CommandID& id) const;
    // Seed of the command only.
    bool seeds(const CommandID& id) const;

    // What performing would come to, without acting.
    ShortcutOutcome availability(const ShortcutTarget& target) const;
    // Judges, then acts when the judgement says it would.
    ShortcutOutcome perform(ShortcutTarget& target) const;

private:
    Kind kind_;
};

} // namespace tolmo
