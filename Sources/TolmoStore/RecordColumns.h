#pragma once

#include "TolmoShared/MailValues.h"
#include "TolmoStore/Database/DatabaseValue.h"
#include "TolmoStore/Database/Row.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tolmo {

// Column values as the mail tables store them: enumerations as their text, booleans as 0/1, absent values as
// NULL.
template <typename T> DatabaseValue columnValue(const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        return std::int64_t(value);
    else if constexpr (std::is_enum_v<T>)
        return std::string(rawValue(value));
    else if constexpr (std::is_integral_v<T>)
        return std::int64_t(value);
    else
        return value;
}
template <typename T> DatabaseValue columnValue(const std::optional<T>& value) {
    return value ? columnValue(*value) : DatabaseValue(nullptr);
}

// Reads a record's columns by name from a row, under a prefix when the row joins several records ("message."
// for the message of a message list row).
class RecordColumns {
public:
    explicit RecordColumns(const Row& row, std::string_view prefix = {}) : row_(row), prefix_(prefix) {}

    template <typename T> T get(std::string_view name) const { return row_.get<T>(index(name)); }

    // An enumeration from its text; a text that names no case fails to decode.
    template <typename E> E getCase(std::string_view name) const {
        const int at = index(name);
        return decodeCase<E>(at, row_.get<std::string>(at));
    }
    template <typename E> std::optional<E> getOptionalCase(std::string_view name) const {
        const int at = index(name);
        if (row_.isNull(at))
            return std::nullopt;
        return decodeCase<E>(at, row_.get<std::string>(at));
    }

private:
    int index(std::string_view name) const;
    template <typename E> E decodeCase(int at, const std::string& text) const {
        if (auto found = fromRawValue<E>(text))
            return *found;
        failToDecode(at, text);
    }
    [[noreturn]] void failToDecode(int at, const std::string& text) const;

    const Row& row_;
    std::string_view prefix_;
};

} // namespace tolmo
