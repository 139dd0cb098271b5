/*
 * Builds folder summaries from a few named or positional fields, so that a test spells out only
 * what matters to it.
 */
#pragma once

#include "TolmoStore/FolderSummary.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolmo::testing {

// The field order is part of the interface, because tests fill this struct by position.
struct FolderFields {
    std::optional<std::int64_t> id;
    std::string path;
    std::optional<std::string> delimiter = "/";
    std::optional<FolderRole> role = std::nullopt;
    int unread = 0;
    int total = 0;
    bool selectable = true;
    std::int64_t accountID = 1;
};

// The name is what follows the last '/': "a/b" gives "b", and without a slash rfind's npos + 1
// wraps to 0, which keeps the whole path. The delimiter field plays no part in this.
inline FolderSummary folder(const FolderFields& fields) {
    FolderRecord record(fields.accountID, fields.path, fields.path.substr(fields.path.rfind('/') + 1),
                        fields.delimiter, fields.role, fields.selectable);
    record.id = fields.id;
    return {record, fields.unread, fields.total};
}

} // namespace tolmo::testing
