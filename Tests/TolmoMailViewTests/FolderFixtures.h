#pragma once

#include "TolmoStore/FolderSummary.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolmo::testing {

struct FolderSpec {
    std::optional<std::int64_t> id;
    std::string path;
    std::optional<std::string> delimiter = "/";
    std::optional<FolderRole> role = std::nullopt;
    int unread = 0;
    int total = 0;
    bool selectable = true;
    std::int64_t accountID = 1;
};

inline FolderSummary folder(const FolderSpec& spec) {
    FolderRecord record(spec.accountID, spec.path, spec.path.substr(spec.path.rfind('/') + 1), spec.delimiter,
                        spec.role, spec.selectable);
    record.id = spec.id;
    return {record, spec.unread, spec.total};
}

} // namespace tolmo::testing
