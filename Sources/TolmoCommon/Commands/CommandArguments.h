#pragma once

#include "TolmoCommon/Commands/CommandParameter.h"
#include "TolmoCommon/Commands/CommandValue.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace tolmo {

// The values handed to a command when it runs, by parameter, each list in the order given. No arguments
// is what a key or a menu item passes unless its action computes some.
struct CommandArguments {
    using Values = std::unordered_map<CommandParameter, std::vector<CommandValue>>;

    CommandArguments() = default;
    explicit CommandArguments(Values values) : values(std::move(values)) {}

    // The first value given for a parameter equal in every field to `parameter`.
    std::optional<CommandValue> first(const CommandParameter& parameter) const;

    Values values;

    friend bool operator==(const CommandArguments&, const CommandArguments&) = default;
};

} // namespace tolmo
