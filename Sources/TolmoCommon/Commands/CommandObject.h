#pragma once

#include "TolmoShared/HashFields.h"

#include <string>

namespace tolmo {

// The word after the verb when the verb alone does not name a command ("mail" after "get").
struct CommandObject {
    std::string noun;
    std::string title; // what the noun stands for ("New mail")

    friend bool operator==(const CommandObject&, const CommandObject&) = default;
};

} // namespace tolmo

template <> struct std::hash<tolmo::CommandObject> {
    std::size_t operator()(const tolmo::CommandObject& object) const noexcept {
        return tolmo::hashFields(object.noun, object.title);
    }
};
