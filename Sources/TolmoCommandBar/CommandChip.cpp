/*
 * Gives a chip its text and its hash by visiting the variant with one lambda for each kind. A kind
 * added to the variant does not compile until both visits handle it.
 */
#include "TolmoCommandBar/CommandChip.h"

#include "TolmoShared/HashFields.h"
#include "TolmoShared/Overloaded.h"

namespace tolmo {

// std::visit needs the same return type from each lambda, so they all return a string by value.
std::string CommandChip::text() const {
    return std::visit(
        Overloaded{
            [](const Verb& chip) { return chip.verb; },
            [](const Command& chip) { return chip.command.head(); },
            [](const Keyword& chip) { return chip.parameter.keyword.value_or(chip.parameter.title); },
            [](const Value& chip) { return chip.value.text; },
            [](const Text& chip) { return chip.phrase; },
        },
        kind);
}

} // namespace tolmo

std::size_t std::hash<tolmo::CommandChip>::operator()(const tolmo::CommandChip& chip) const noexcept {
    using namespace tolmo;
    auto payload =
        std::visit(Overloaded{
                       [](const CommandChip::Verb& c) { return hashFields(c.verb); },
                       [](const CommandChip::Command& c) { return hashFields(c.command); },
                       [](const CommandChip::Keyword& c) { return hashFields(c.parameter); },
                       [](const CommandChip::Value& c) { return hashFields(c.parameter, c.value); },
                       [](const CommandChip::Text& c) { return hashFields(c.phrase); },
                   },
                   chip.kind);
    // The index separates kinds with equal payloads: a Verb "open" and a Text "open" hash the same
    // string, but their indexes are 0 and 4.
    return hashFields(chip.kind.index(), payload);
}
