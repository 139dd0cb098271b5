#pragma once

#include "TolmoCommandBar/CommandChip.h"
#include "TolmoShared/HashFields.h"

#include <optional>
#include <string>

namespace tolmo {

// One completion offered for the typed text, with the chip laid down when the user takes it.
struct CommandCandidate {
    std::string name;  // what it completes to and is ranked by: a head or noun, a keyword, a value's text
    std::string title; // the command's or parameter's title, or the value's detail
    // Why the command cannot run in the window now; always absent for keywords and values.
    std::optional<std::string> unavailableReason;
    CommandChip chip;

    friend bool operator==(const CommandCandidate&, const CommandCandidate&) = default;
};

} // namespace tolmo

template <> struct std::hash<tolmo::CommandCandidate> {
    std::size_t operator()(const tolmo::CommandCandidate& candidate) const noexcept {
        return tolmo::hashFields(candidate.name, candidate.title, candidate.unavailableReason,
                                 candidate.chip);
    }
};
