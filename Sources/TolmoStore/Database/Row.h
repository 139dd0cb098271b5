#pragma once

#include "TolmoStore/Database/DatabaseValue.h"

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3_stmt;

namespace tolmo {

// The current row of a stepped statement; valid until the statement steps again or is reset.
class Row {
public:
    explicit Row(sqlite3_stmt* statement) : statement_(statement) {}

    int columnCount() const;
    std::string_view columnName(int index) const;
    // The index of the column of that name (compared without regard to ASCII case); throws when absent.
    int columnIndex(std::string_view name) const;
    bool isNull(int index) const;
    DatabaseValue value(int index) const;

    // A column converted to T: integers (bool as 0/1), doubles, text, Blob, and std::optional of those for
    // columns that may be NULL. NULL read as a non-optional type throws.
    template <typename T> T get(int index) const {
        if constexpr (IsOptional<T>::value) {
            if (isNull(index))
                return std::nullopt;
            return get<typename T::value_type>(index);
        } else {
            requireValue(index);
            if constexpr (std::is_same_v<T, bool>)
                return integer(index) != 0;
            else if constexpr (std::is_integral_v<T>)
                return static_cast<T>(integer(index));
            else if constexpr (std::is_floating_point_v<T>)
                return static_cast<T>(real(index));
            else if constexpr (std::is_same_v<T, std::string>)
                return text(index);
            else if constexpr (std::is_same_v<T, Blob>)
                return blob(index);
            else
                static_assert(!sizeof(T), "no conversion from a column to this type");
        }
    }

    template <typename T> T get(std::string_view name) const { return get<T>(columnIndex(name)); }

private:
    template <typename T> struct IsOptional : std::false_type {};
    template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

    void requireValue(int index) const;
    std::int64_t integer(int index) const;
    double real(int index) const;
    std::string text(int index) const;
    Blob blob(int index) const;

    sqlite3_stmt* statement_;
};

} // namespace tolmo
