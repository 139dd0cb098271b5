#pragma once

#include "TolmoShared/MailValues.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolmo {

// What a server listing says about one stored copy; callers key these by UID.
struct ServerPlacement {
    MessageFlags flags;
    std::optional<std::string> identity; // "gm:<id>" when the server reported a Gmail message id
    std::optional<std::int64_t> threadID;

    friend bool operator==(const ServerPlacement&, const ServerPlacement&) = default;
};

} // namespace tolmo
