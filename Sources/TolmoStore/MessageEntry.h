#pragma once

#include "TolmoStore/MessageRecord.h"
#include "TolmoStore/PlacementRecord.h"

namespace tolmo {

// One row of a message list: a placement joined with its message (under the key "message").
struct MessageEntry {
    PlacementRecord placement;
    MessageRecord message;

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
