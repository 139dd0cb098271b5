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

// One event of a calendar; times are Unix seconds. An all-day event keeps its dates, each as 00:00 UTC of
// the date, so it stays on its day in whatever zone it is shown.
struct EventRecord {
    static constexpr std::string_view tableName = "event";
    static constexpr std::array<std::string_view, 10> columnNames{
        "id",       "calendarID", "googleID", "iCalUID",  "title",
        "location", "startsAt",   "endsAt",   "isAllDay", "ownResponse"};

    std::optional<std::int64_t> id;
    std::int64_t calendarID = 0;
    std::string googleID;
    std::optional<std::string> iCalUID;
    std::string title;
    std::optional<std::string> location;
    double startsAt = 0;
    double endsAt = 0;
    bool isAllDay = false;
    std::optional<std::string> ownResponse;

    EventRecord() = default;
    EventRecord(std::int64_t calendarID, std::string googleID, std::optional<std::string> iCalUID,
                std::string title, std::optional<std::string> location, double startsAt, double endsAt,
                bool isAllDay, std::optional<std::string> ownResponse);

    // The column values in the order of `columnNames`.
    Arguments columnValues() const;
    // Throws DatabaseError when a column the record needs is NULL.
    static EventRecord decode(const Row& row);

    friend bool operator==(const EventRecord&, const EventRecord&) = default;
};

static_assert(everyColumnNamed(EventRecord::columnNames));

} // namespace tolmo

template <> struct std::hash<tolmo::EventRecord> {
    std::size_t operator()(const tolmo::EventRecord& r) const noexcept {
        return tolmo::hashFields(r.id, r.calendarID, r.googleID, r.iCalUID, r.title, r.location, r.startsAt,
                                 r.endsAt, r.isAllDay, r.ownResponse);
    }
};
