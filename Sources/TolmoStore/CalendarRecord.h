#pragma once

#include "TolmoStore/Database/DatabaseValue.h"
#include "TolmoStore/RecordSupport.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

class Row;

// One calendar of an account; `syncToken` absent means the next read of its events is a full one.
struct CalendarRecord {
    static constexpr std::string_view tableName = "calendar";
    static constexpr std::array<std::string_view, 8> columnNames{
        "id", "accountID", "googleID", "name", "colour", "isPrimary", "isShown", "syncToken"};

    std::optional<std::int64_t> id;
    std::int64_t accountID = 0;
    std::string googleID;
    std::string name;
    std::string colour;
    bool isPrimary = false;
    bool isShown = true;
    std::optional<std::string> syncToken;

    CalendarRecord() = default;
    CalendarRecord(std::int64_t accountID, std::string googleID, std::string name, std::string colour,
                   bool isPrimary);

    // The column values in the order of `columnNames`.
    Arguments columnValues() const;
    // Throws DatabaseError when a column the record needs is NULL.
    static CalendarRecord decode(const Row& row);

    friend bool operator==(const CalendarRecord&, const CalendarRecord&) = default;
};

static_assert(everyColumnNamed(CalendarRecord::columnNames));

} // namespace tolmo

template <> struct std::hash<tolmo::CalendarRecord> {
    std::size_t operator()(const tolmo::CalendarRecord& r) const noexcept {
        return tolmo::hashFields(r.id, r.accountID, r.googleID, r.name, r.colour, r.isPrimary, r.isShown,
                                 r.syncToken);
    }
};
