#pragma once

#include "TolmoCommandBar/CommandChip.h"
#include "TolmoCommon/Commands/AppCommand.h"
#include "TolmoCommon/Commands/CommandArguments.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// The chips after a command's chip read as that command's arguments, with the phrases no parameter took.
// Computed afresh whenever needed; reading never fails, what has no place is unclaimed.
struct CommandReading {
    struct Invocation {
        CommandArguments arguments;
        std::vector<std::string> unclaimed;
    };

    // Verb and command chips among `chips` are passed over.
    CommandReading(const std::vector<CommandChip>& chips, AppCommand command);

    // The arguments and unclaimed phrases with the trailing text added as one phrase, trimmed of blanks at
    // both ends and never cut into words. The reading itself stays as it is.
    Invocation invocation(std::string_view trailing) const;

    std::optional<CommandParameter> open; // opened by the last keyword and still taking what follows
    bool isGreedyFilled = false;          // some value went into a greedy parameter
    CommandArguments::Values values;      // each list in reading order; a parameter given nothing is absent
    std::vector<std::string> unclaimed;
    AppCommand command;

    friend bool operator==(const CommandReading&, const CommandReading&) = default;

private:
    // Where a phrase of free text goes: the open parameter, else the greedy one while it is empty.
    std::optional<CommandParameter> parameterForPhrase() const;
    void put(CommandValue value, const CommandParameter& parameter);
};

} // namespace tolmo
