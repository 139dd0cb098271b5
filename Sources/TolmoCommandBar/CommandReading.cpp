/*
 * Sorts the chips behind a command into values per parameter, one chip at a time in line order, so
 * a chip's meaning depends on those before it. The constructor passes each value to put, which
 * also updates `open` and isGreedyFilled; parameterForPhrase reads both to place the next free
 * phrase. The invocation then adds the text still being typed by the same rule, on a copy.
 */
#include "TolmoCommandBar/CommandReading.h"

#include "TolmoCommandBar/CommandText.h"
#include "TolmoShared/Overloaded.h"

namespace tolmo {
namespace {

CommandValue typedValue(std::string text) {
    return CommandValue{std::move(text), std::nullopt, std::nullopt};
}

} // namespace

CommandReading::CommandReading(const std::vector<CommandChip>& chips, AppCommand command)
    : command(std::move(command)) {
    for (const auto& chip : chips) {
        std::visit(Overloaded{
                       [](const CommandChip::Verb&) {},
                       [](const CommandChip::Command&) {},
                       [&](const CommandChip::Keyword& keyword) { open = keyword.parameter; },
                       [&](const CommandChip::Value& value) { put(value.value, value.parameter); },
                       [&](const CommandChip::Text& text) {
                           // parameterForPhrase returns a copy, so put can reset `open` without
                           // invalidating the parameter it was handed.
                           if (auto parameter = parameterForPhrase())
                               put(typedValue(text.phrase), *parameter);
                           else
                               unclaimed.push_back(text.phrase);
                       },
                   },
                   chip.kind);
    }
}

CommandReading::Invocation CommandReading::invocation(std::string_view trailing) const {
    Invocation invocation{CommandArguments(values), unclaimed};
    auto phrase = CommandText::trimmed(trailing);
    if (phrase.empty())
        return invocation;
    // Indexing creates the list when the parameter has no value yet, otherwise the phrase goes
    // behind the laid values.
    if (auto parameter = parameterForPhrase())
        invocation.arguments.values[*parameter].push_back(typedValue(std::string(phrase)));
    else
        invocation.unclaimed.emplace_back(phrase);
    return invocation;
}

std::optional<CommandParameter> CommandReading::parameterForPhrase() const {
    // The open parameter is asked first, so a keyword can still direct a phrase to a greedy
    // parameter that is already filled.
    if (open)
        return open;
    if (isGreedyFilled)
        return std::nullopt;
    return command.greedy();
}

void CommandReading::put(CommandValue value, const CommandParameter& parameter) {
    values[parameter].push_back(std::move(value));
    if (parameter.isGreedy)
        isGreedyFilled = true;
    // A keyword opens its parameter for one value, unless it takes several; a value for any other
    // parameter closes the open one too.
    bool staysOpen = parameter.kind == CommandParameter::Kind::choice(true) && open == parameter;
    // This must come after the comparison with `open` above.
    if (!staysOpen)
        open.reset();
}

} // namespace tolmo
