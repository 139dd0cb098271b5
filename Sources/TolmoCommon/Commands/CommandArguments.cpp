/*
 * Finds a parameter's first value; a missing key and an empty list both give nothing.
 */
#include "TolmoCommon/Commands/CommandArguments.h"

namespace tolmo {

std::optional<CommandValue> CommandArguments::first(const CommandParameter& parameter) const {
    auto found = values.find(parameter);
    if (found == values.end() || found->second.empty())
        return std::nullopt;
    return found->second.front();
}

} // namespace tolmo
