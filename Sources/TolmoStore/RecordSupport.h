#pragma once

#include "TolmoShared/HashFields.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace tolmo {

// A record's link to the row it belongs to: `foreignKey` of this record's table holds the `id` of a row of
// `table`; a joined query reads that row's columns under `key`.
struct BelongsTo {
    std::string_view key;
    std::string_view table;
    std::string_view foreignKey;
};

// Catches a column list declared longer than the names written into it.
template <std::size_t N> constexpr bool everyColumnNamed(const std::array<std::string_view, N>& columns) {
    for (std::string_view column : columns)
        if (column.empty())
            return false;
    return true;
}

} // namespace tolmo
