#pragma once

#include <optional>
#include <string>

namespace tolmo {

// The version of this build: the user-facing version and the build number, as the build gives them.
struct AppVersion {
    std::optional<std::string> marketing;
    std::optional<std::string> build;

    // "1.2 (45)"; "1.2" without a build number; "development build" without a version.
    std::string display() const;

    bool operator==(const AppVersion&) const = default;
};

} // namespace tolmo
