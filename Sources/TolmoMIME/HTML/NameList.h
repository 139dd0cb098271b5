#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace tolmo {

// Whether `name` is one of a short fixed list of element, attribute, property or function names.
template <std::size_t N> constexpr bool isListed(const std::string_view (&list)[N], std::string_view name) {
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

} // namespace tolmo
