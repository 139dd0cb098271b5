#pragma once

#include "TolmoCommon/Commands/AppCommand.h"
#include "TolmoCommon/Commands/CommandArguments.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// A command as a window offers it: the command with what says whether it can run now, whether it suits
// the present state, which values a parameter may take, and how it runs. One binding serves the command
// bar, the keys and the menus alike. Its closures read main-thread models and are called there only.
struct CommandBinding {
    enum class Reach {
        bar,      // listed in the command bar, and reachable by identifier from keys and menus
        keysOnly, // reachable by identifier only (stepping to the next message)
    };

    using UnavailableReason = std::function<std::optional<std::string>()>;
    using Fits = std::function<bool()>;
    using Values = std::function<std::vector<CommandValue>(const CommandParameter&, std::string_view typed)>;
    using Run = std::function<void(const CommandArguments&)>;

    // What a table may leave out: by default a binding is in the bar, always available, always fits and
    // offers no values.
    struct Options {
        Reach reach = Reach::bar;
        UnavailableReason unavailableReason = [] { return std::optional<std::string>(); };
        Fits fits = [] { return true; };
        Values values = [](const CommandParameter&, std::string_view) { return std::vector<CommandValue>(); };
    };

    CommandBinding(AppCommand command, Run run);
    CommandBinding(AppCommand command, Run run, Options options);

    AppCommand command;
    Reach reach;
    // Absent when the command can run now; otherwise the sentence that says why not ("No message is
    // chosen."). Asked afresh each time.
    UnavailableReason unavailableReason;
    // Whether the command suits the present state beyond being available: of several commands on one key,
    // the first that fits runs. The command bar does not ask it.
    Fits fits;
    // The values to offer for a choice parameter, narrowed by what was typed for it so far.
    Values values;
    // Performs the command, which reports to the user itself.
    Run run;
};

} // namespace tolmo
