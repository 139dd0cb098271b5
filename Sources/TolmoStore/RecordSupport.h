#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <type_traits>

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

// One hash over every field of a record, so equal records hash alike.
template <typename... Fields> std::size_t hashFields(const Fields&... fields) {
    std::size_t seed = 0;
    ((seed ^=
      std::hash<std::remove_cvref_t<Fields>>{}(fields) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)),
     ...);
    return seed;
}

} // namespace tolmo
