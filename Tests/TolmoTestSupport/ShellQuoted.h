#pragma once

#include <string>

namespace tolmo::testing {

// A word the shell reads back unchanged.
inline std::string shellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char each : word)
        quoted += each == '\'' ? std::string("'\\''") : std::string(1, each);
    return quoted + "'";
}

} // namespace tolmo::testing
