#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>

namespace tolmo {

// One hash over every field of a value, so equal values hash alike.
template <typename... Fields> std::size_t hashFields(const Fields&... fields) {
    std::size_t seed = 0;
    ((seed ^=
      std::hash<std::remove_cvref_t<Fields>>{}(fields) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)),
     ...);
    return seed;
}

} // namespace tolmo
