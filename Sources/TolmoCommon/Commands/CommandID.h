#pragma once

#include <functional>
#include <string>

namespace tolmo {

// The identifier of a command: dotted lower-case words ("mail.get", "message.archive"), compared exactly.
struct CommandID {
    explicit CommandID(std::string rawValue) : rawValue(std::move(rawValue)) {}

    std::string rawValue;

    friend bool operator==(const CommandID&, const CommandID&) = default;
};

} // namespace tolmo

template <> struct std::hash<tolmo::CommandID> {
    std::size_t operator()(const tolmo::CommandID& id) const noexcept {
        return std::hash<std::string>{}(id.rawValue);
    }
};
