/*
 * Answers calendar list reads, event reads and event patches from memory, while a test alters the
 * same calendars through the public methods. answer() takes the lock, picks the calendar from the
 * path and hands over to events() or patch(), which rely on that lock and must not take it again,
 * as the mutex is not recursive. Changes pile up in each calendar until a full or token read
 * succeeds; that read empties the pile and raises the generation, which makes every token given
 * out before it stale.
 */
#include "FakeCalendarService.h"

#include "TolmoShared/PercentEncoding.h"

using Json = nlohmann::json;

namespace tolmo::testing {

void FakeCalendarService::addCalendar(Json entry, std::vector<Json> events) {
    std::lock_guard lock(mutex_);
    const std::string id = entry.at("id");
    // The map sorts by id, so the order in which calendars were added is kept separately for the
    // list. The id is copied out before the entry is moved.
    order_.push_back(id);
    calendars_[id] = Calendar{std::move(entry), std::move(events), {}, 0, false};
}

void FakeCalendarService::change(const std::string& calendarID, Json event) {
    std::lock_guard lock(mutex_);
    auto& calendar = calendars_.at(calendarID);
    std::erase_if(calendar.events, [&](const Json& stored) { return stored.at("id") == event.at("id"); });
    // An event without a status counts as live. A cancelled one is kept only among the changes, so
    // a token read reports it and a full read no longer has it.
    if (event.value("status", "") != "cancelled")
        calendar.events.push_back(event);
    calendar.changes.push_back(std::move(event));
}

void FakeCalendarService::expireToken(const std::string& calendarID) {
    std::lock_guard lock(mutex_);
    // Stays set through refused token reads until a full read clears it.
    calendars_.at(calendarID).tokenExpired = true;
}

FakeResponse FakeCalendarService::answer(const FakeRequest& request) {
    std::lock_guard lock(mutex_);
    const std::string path = request.path();
    const auto query = request.query();
    if (path == "/calendar/v3/users/me/calendarList") {
        Json items = Json::array();
        for (const auto& id : order_)
            items.push_back(calendars_.at(id).entry);
        auto response = calendarListStatus_ == 200
                            ? FakeResponse::json(200, listingPage(items, query).dump())
                            : FakeResponse::json(calendarListStatus_,
                                                 R"({"error":{"code":503,"message":"Backend Error"}})");
        response.delay = calendarListDelay_;
        return response;
    }
    const std::string prefix = "/calendar/v3/calendars/";
    const std::string marker = "/events";
    if (path.starts_with(prefix)) {
        const auto rest = path.substr(prefix.size());
        const auto eventsAt = rest.find(marker);
        const auto id = PercentEncoding::decode(rest.substr(0, eventsAt)).value_or("");
        auto found = calendars_.find(id);
        if (found != calendars_.end() && eventsAt != std::string::npos) {
            const auto tail = rest.substr(eventsAt + marker.size());
            if (tail.empty() && request.method == "GET")
                return events(found->second, query);
            if (tail.starts_with("/") && request.method == "PATCH")
                return patch(found->second, PercentEncoding::decode(tail.substr(1)).value_or(""), request);
        }
    }
    return FakeResponse::json(404, R"({"error":{"code":404,"message":"Not Found"}})");
}

FakeResponse FakeCalendarService::events(Calendar& calendar, const std::map<std::string, std::string>& query) {
    const std::string id = calendar.entry.at("id");
    const std::string latest = id + "-" + std::to_string(calendar.generation);
    Json items = Json::array();
    // A lookup by iCalUID returns before the bookkeeping below, so it uses up no changes and
    // leaves the current token valid.
    if (auto uid = query.find("iCalUID"); uid != query.end()) {
        for (const auto& event : calendar.events)
            if (event.value("iCalUID", "") == uid->second)
                items.push_back(event);
        return FakeResponse::json(200, Json{{"items", items}}.dump());
    }
    if (auto token = query.find("syncToken"); token != query.end()) {
        if (calendar.tokenExpired || token->second != latest)
            return FakeResponse::json(410, R"({"error":{"code":410,"message":"Sync token is no longer valid"}})");
        for (const auto& change : calendar.changes)
            items.push_back(change);
    } else {
        // The bounds must be present but don't filter: all live events are returned.
        if (!query.contains("timeMin") || !query.contains("timeMax"))
            return FakeResponse::json(400, R"({"error":{"code":400,"message":"Missing time bounds"}})");
        for (const auto& event : calendar.events)
            items.push_back(event);
    }
    // Reached only by reads that succeed, after the items were copied. With id "work", a first
    // full read gives "work-1"; reading with that gives the changes and "work-2", and "work-1" is
    // then answered 410.
    calendar.changes.clear();
    calendar.tokenExpired = false;
    ++calendar.generation;
    Json page = listingPage(items, query);
    page["nextSyncToken"] = id + "-" + std::to_string(calendar.generation);
    return FakeResponse::json(200, page.dump());
}

Json FakeCalendarService::listingPage(Json items, const std::map<std::string, std::string>& query) const {
    Json page{{"items", std::move(items)}};
    if (const auto next = endlessNextToken(endlessPages_, query))
        page["nextPageToken"] = *next;
    return page;
}

FakeResponse FakeCalendarService::patch(Calendar& calendar, const std::string& eventID, const FakeRequest& request) {
    const auto body = Json::parse(request.body, nullptr, false);
    // Recorded before the outcome is decided, so refused patches and those for unknown events are
    // listed too.
    patches_.push_back(Patch{calendar.entry.at("id"), eventID, request.query(), body});
    if (patchStatus_ != 200)
        return FakeResponse::json(patchStatus_, R"({"error":{"code":403,"message":"Forbidden"}})");
    for (auto& event : calendar.events)
        if (event.at("id") == eventID) {
            event["attendees"] = body.at("attendees");
            // The generation stays as it is, so the client's current token still works and brings
            // this change back. Only the attendees are taken from the body.
            calendar.changes.push_back(event);
            return FakeResponse::json(200, event.dump());
        }
    return FakeResponse::json(404, R"({"error":{"code":404,"message":"Not Found"}})");
}

} // namespace tolmo::testing
