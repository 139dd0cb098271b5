#pragma once

#include "TolmoStore/AccountRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolmo::testing {

// A Gmail account as the account list holds it, with the given id (none before it is stored).
inline AccountRecord account(std::optional<std::int64_t> id, std::string address,
                             std::optional<std::string> displayName = std::nullopt) {
    AccountRecord record = AccountRecord::gmail(std::move(address), 0);
    record.id = id;
    record.displayName = std::move(displayName);
    return record;
}

} // namespace tolmo::testing
