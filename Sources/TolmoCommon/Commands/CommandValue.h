#pragma once

#include "TolmoShared/HashFields.h"

#include <optional>
#include <string>

namespace tolmo {

// One value chosen or typed for a parameter.
struct CommandValue {
    std::string text;                     // shown in the candidates and matched against the typed word
    std::optional<std::string> reference; // what the run closure resolves (a folder's row id in decimal)
    std::optional<std::string> detail;    // a second line; absent: the parameter's title shows instead

    friend bool operator==(const CommandValue&, const CommandValue&) = default;
};

} // namespace tolmo

template <> struct std::hash<tolmo::CommandValue> {
    std::size_t operator()(const tolmo::CommandValue& value) const noexcept {
        return tolmo::hashFields(value.text, value.reference, value.detail);
    }
};
