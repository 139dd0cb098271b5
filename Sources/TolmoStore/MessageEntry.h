#pragma once

#include "TolmoStore/MessageRecord.h"
#include "TolmoStore/PlacementRecord.h"

#include <string>

namespace tolmo {

// One row of a message list: a placement joined with its message (under the key "message").
struct MessageEntry {
    PlacementRecord placement;
    MessageRecord message;

    // The select list of a placement joined to its message: the placement's columns by their names, the
    // message's as "message.<column>" (the query names the tables "placement" and "message").
    static const std::string& selectColumns();
    static MessageEntry decode(const Row& row);

    // What a list tells rows apart by.
    std::optional<std::int64_t> id() const { return placement.id; }

    friend bool operator==(const MessageEntry&, const MessageEntry&) = default;
};

} // namespace tolmo

template <> struct std::hash<tolmo::MessageEntry> {
    std::size_t operator()(const tolmo::MessageEntry& e) const noexcept {
        return tolmo::hashFields(e.placement, e.message);
    }
};
