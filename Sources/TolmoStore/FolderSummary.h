#pragma once

#include "TolmoStore/FolderRecord.h"

namespace tolmo {

// One sidebar folder with its counts.
struct FolderSummary {
    FolderRecord folder;
    int unreadCount = 0;
    int totalCount = 0;

    // What a list tells rows apart by.
    std::optional<std::int64_t> id() const { return folder.id; }

    friend bool operator==(const FolderSummary&, const FolderSummary&) = default;
};

} // namespace tolmo

template <> struct std::hash<tolmo::FolderSummary> {
    std::size_t operator()(const tolmo::FolderSummary& s) const noexcept {
        return tolmo::hashFields(s.folder, s.unreadCount, s.totalCount);
    }
};
