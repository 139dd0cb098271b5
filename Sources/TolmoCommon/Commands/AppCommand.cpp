/*
 * Derives a command's name and greedy parameter from its fields, and hashes the same seven fields
 * that equality compares. A field added to the struct joins equality by itself but must be added
 * to the hash by hand.
 */
#include "TolmoCommon/Commands/AppCommand.h"

#include <algorithm>

namespace {

template <typename T> std::size_t hashList(const std::vector<T>& list) {
    // Starts from the length, so an empty list gives 0, then folds in each element.
    std::size_t hash = list.size();
    for (const auto& element : list)
        hash = tolmo::hashFields(hash, element);
    return hash;
}

} // namespace

namespace tolmo {

std::string AppCommand::head() const {
    return object ? verb + " " + object->noun : verb;
}

std::optional<CommandParameter> AppCommand::greedy() const {
    auto found = std::find_if(parameters.begin(), parameters.end(),
                              [](const CommandParameter& parameter) { return parameter.isGreedy; });
    if (found == parameters.end())
        return std::nullopt;
    return *found;
}

} // namespace tolmo

std::size_t std::hash<tolmo::AppCommand>::operator()(const tolmo::AppCommand& command) const noexcept {
    return tolmo::hashFields(command.id, command.verb, command.object, hashList(command.spellings),
                             hashList(command.shorthands), command.title, hashList(command.parameters));
}
