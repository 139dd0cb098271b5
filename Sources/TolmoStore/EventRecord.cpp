/*
 * Converts an event between its struct and its database row. RecordRows writes what columnValues
 * gives, matched to columnNames by position, while decode finds columns by name. A new column
 * therefore has to go into both, and into the same place in columnNames and columnValues.
 */
#include "TolmoStore/EventRecord.h"

#include "TolmoStore/Database/Row.h"

namespace tolmo {

// Leaves id empty; RecordRows::insert fills it in from the new row.
EventRecord::EventRecord(std::int64_t calendarID, std::string googleID, std::optional<std::string> iCalUID,
                         std::string title, std::optional<std::string> location, double startsAt,
                         double endsAt, bool isAllDay, std::optional<std::string> ownResponse)
    : calendarID(calendarID), googleID(std::move(googleID)), iCalUID(std::move(iCalUID)),
      title(std::move(title)), location(std::move(location)), startsAt(startsAt), endsAt(endsAt),
      isAllDay(isAllDay), ownResponse(std::move(ownResponse)) {}

// The id must stay first: insert drops the first value, and update moves it to the end for "WHERE
// id = ?". An empty id becomes NULL there and matches no row.
Arguments EventRecord::columnValues() const {
    return {id ? DatabaseValue(*id) : DatabaseValue(nullptr),
            DatabaseValue(calendarID),
            DatabaseValue(googleID),
            iCalUID ? DatabaseValue(*iCalUID) : DatabaseValue(nullptr),
            DatabaseValue(title),
            location ? DatabaseValue(*location) : DatabaseValue(nullptr),
            DatabaseValue(startsAt),
            DatabaseValue(endsAt),
            std::int64_t(isAllDay),
            ownResponse ? DatabaseValue(*ownResponse) : DatabaseValue(nullptr)};
}

EventRecord EventRecord::decode(const Row& row) {
    EventRecord record;
    // Lookup by name makes the column order of SELECT * irrelevant, but a column absent from the
    // result throws.
    record.id = row.get<std::optional<std::int64_t>>("id");
    record.calendarID = row.get<std::int64_t>("calendarID");
    record.googleID = row.get<std::string>("googleID");
    record.iCalUID = row.get<std::optional<std::string>>("iCalUID");
    record.title = row.get<std::string>("title");
    record.location = row.get<std::optional<std::string>>("location");
    record.startsAt = row.get<double>("startsAt");
    record.endsAt = row.get<double>("endsAt");
    record.isAllDay = row.get<bool>("isAllDay");
    record.ownResponse = row.get<std::optional<std::string>>("ownResponse");
    return record;
}

} // namespace tolmo
