/*
 * Turns the Calendar service's answers into calendars, events and pages, and writes an attendee
 * list back out as a request body. A page reader parses the body as an object and passes each
 * element of "items" to a record reader, so one unreadable record fails its whole page. Attendees
 * stay JSON objects: their accessors look members up on each call, and members untouched by an
 * answer go out again as they came in.
 */
#include "TolmoGoogle/GoogleCalendarRecords.h"

#include "TolmoGoogle/GoogleJSON.h"

namespace tolmo {

using namespace GoogleJSON;

// A missing or non-string member gives no value here, whereas optionalString throws on a wrong
// type.
std::optional<std::string> GoogleEvent::Attendee::email() const {
    auto member = object.find("email");
    if (member == object.end() || !member->second.asString())
        return std::nullopt;
    return *member->second.asString();
}

std::optional<std::string> GoogleEvent::Attendee::responseStatus() const {
    auto member = object.find("responseStatus");
    if (member == object.end() || !member->second.asString())
        return std::nullopt;
    return *member->second.asString();
}

// The last dereference tests the value itself: "self": false is found and is a boolean, yet does
// not count.
bool GoogleEvent::Attendee::isOwn() const {
    auto member = object.find("self");
    return member != object.end() && member->second.asBoolean() && *member->second.asBoolean();
}

// Adds the member or overwrites it in a copy; the attendee it is called on keeps its old answer.
GoogleEvent::Attendee GoogleEvent::Attendee::answered(const std::string& status) const {
    Attendee copy = *this;
    copy.object["responseStatus"] = JSONValue::string(status);
    return copy;
}

namespace GoogleCalendarPages {

namespace {

GoogleCalendar readCalendar(const nlohmann::json& value) {
    const auto& json = object(value, "a calendar");
    return {requiredString(json, "id"), requiredString(json, "summary"),
            optionalString(json, "backgroundColor"), optionalBool(json, "primary")};
}

// An absent or null time gives nullopt, while an empty object gives an EventTime with both members
// unset.
std::optional<GoogleEvent::EventTime> readTime(const nlohmann::json& event, const char* key) {
    auto member = event.find(key);
    if (member == event.end() || member->is_null())
        return std::nullopt;
    const auto& json = object(*member, key);
    return GoogleEvent::EventTime{optionalString(json, "dateTime"), optionalString(json, "date")};
}

// The object check must come first, because the dereference of asObject() relies on it.
GoogleEvent::Attendee readAttendee(const nlohmann::json& value) {
    const auto& json = object(value, "an attendee");
    return {*JSONValue::from(json).asObject()};
}

// Only "id" is required, so an event holding just an id and a status still reads.
GoogleEvent readEvent(const nlohmann::json& value) {
    const auto& json = object(value, "an event");
    GoogleEvent event;
    event.id = requiredString(json, "id");
    event.status = optionalString(json, "status");
    event.summary = optionalString(json, "summary");
    event.location = optionalString(json, "location");
    event.start = readTime(json, "start");
    event.end = readTime(json, "end");
    event.iCalUID = optionalString(json, "iCalUID");
    // optionalArray returns an empty vector for a missing member too; this test keeps "no
    // attendees member" (unset) apart from "attendees": [] (an empty list).
    if (auto member = json.find("attendees"); member != json.end() && !member->is_null())
        event.attendees = optionalArray(json, "attendees", readAttendee);
    return event;
}

} // namespace

CalendarPage readCalendarPage(std::string_view body) {
    auto json = parseObject(body, "the calendar list");
    return {optionalArray(json, "items", readCalendar), optionalString(json, "nextPageToken")};
}

EventPage readEventPage(std::string_view body) {
    auto json = parseObject(body, "the event list");
    return {optionalArray(json, "items", readEvent), optionalString(json, "nextPageToken"),
            optionalString(json, "nextSyncToken")};
}

std::vector<GoogleEvent> readLookupPage(std::string_view body) {
    return optionalArray(parseObject(body, "the event lookup"), "items", readEvent);
}

// An empty list still writes "attendees", with an empty array.
std::string attendeesBody(const std::vector<GoogleEvent::Attendee>& attendees) {
    JSONValue::Array list;
    list.reserve(attendees.size());
    for (const auto& attendee : attendees)
        list.push_back(JSONValue::object(attendee.object));
    return JSONValue::object({{"attendees", JSONValue::array(std::move(list))}}).dump();
}

} // namespace GoogleCalendarPages

} // namespace tolmo
