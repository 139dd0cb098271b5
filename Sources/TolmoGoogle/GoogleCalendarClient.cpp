/*
 * Talks to the Google Calendar REST API: lists calendars and events, looks up one event by its
 * iCalendar UID and answers an invitation. The request methods build a path and query for send(),
 * which gets an access token for each request and turns bad statuses into CalendarError. The two
 * listings loop while a GooglePageTrail has a page pending, and a failure on any page discards
 * what was gathered.
 */
#include "TolmoGoogle/GoogleCalendarClient.h"

#include "TolmoGoogle/GoogleJSON.h"
#include "TolmoGoogle/GooglePageTrail.h"

#include <ctime>

namespace tolmo {

namespace asio = boost::asio;
using namespace GoogleCalendarPages;

GoogleCalendarClient::GoogleCalendarClient(std::shared_ptr<HTTPTransport> transport,
                                           AccessTokenFunction token, std::string baseAddress)
    : transport_(std::move(transport)), token_(std::move(token)), baseAddress_(std::move(baseAddress)) {}

// Formats a moment as UTC in whole seconds. Rounding is down, also before 1970: 1.9 seconds after
// the epoch gives 1970-01-01T00:00:01Z, and half a second before it gives 1969-12-31T23:59:59Z.
std::string GoogleCalendarClient::timestamp(std::chrono::system_clock::time_point time) {
    auto seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
    std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

asio::awaitable<std::string> GoogleCalendarClient::send(const std::string& method, const std::string& path,
                                                        const GoogleREST::Query& query,
                                                        std::optional<std::string> body) const {
    auto url = GoogleREST::address(baseAddress_, path, query);
    // Status 0 marks a failure with no HTTP answer behind it; the address is checked before a
    // token is asked for.
    if (!url)
        throw CalendarError::failed(0, "bad address " + path);
    std::string token = co_await token_();
    HTTPRequest request = GoogleREST::authorised(std::move(*url), method, token);
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.setBody(*body);
    }
    HTTPResponse response = co_await transport_->send(std::move(request));
    // Tested before the general range, so callers can tell an expired sync token from other
    // failures and list again without one.
    if (response.status == 410)
        throw CalendarError::syncTokenExpired();
    if (response.status < 200 || response.status > 299)
        throw CalendarError::failed(response.status, GoogleJSON::errorMessage(response.text()));
    co_return std::string(response.text());
}

asio::awaitable<std::vector<GoogleCalendar>> GoogleCalendarClient::calendars() const {
    std::vector<GoogleCalendar> calendars;
    GooglePageTrail trail;
    while (trail.pending()) {
        // Built afresh for each page, so nothing trail.ask() added for the previous one is left in
        // it.
        GoogleREST::Query query;
        query.emplace_back("maxResults", "250");
        trail.ask(query);
        std::string body = co_await send("GET", "/users/me/calendarList", query);
        auto page = readCalendarPage(body);
        calendars.insert(calendars.end(), page.items.begin(), page.items.end());
        trail.follow<CalendarError>(page.nextPageToken, body.size());
    }
    co_return calendars;
}

asio::awaitable<EventListing> GoogleCalendarClient::events(std::string calendarID,
                                                           std::optional<std::string> syncToken,
                                                           Window window) const {
    EventListing listing;
    GooglePageTrail trail;
    const std::string path = "/calendars/" + GoogleREST::pathSegment(calendarID) + "/events";
    while (trail.pending()) {
        GoogleREST::Query query;
        query.emplace_back("singleEvents", "true");
        query.emplace_back("maxResults", "2500");
        // A sync token takes the place of the time window, as Google refuses the two together;
        // window is then ignored.
        if (syncToken) {
            query.emplace_back("syncToken", *syncToken);
        } else {
            query.emplace_back("timeMin", timestamp(window.start));
            query.emplace_back("timeMax", timestamp(window.end));
        }
        trail.ask(query);
        std::string body = co_await send("GET", path, query);
        auto page = readEventPage(body);
        listing.events.insert(listing.events.end(), page.items.begin(), page.items.end());
        // A page without a token must not clear one already found; if several bring one, the last
        // wins.
        if (page.nextSyncToken)
            listing.nextSyncToken = page.nextSyncToken;
        trail.follow<CalendarError>(page.nextPageToken, body.size());
    }
    co_return listing;
}

asio::awaitable<std::optional<GoogleEvent>> GoogleCalendarClient::event(std::string calendarID,
                                                                        std::string iCalUID) const {
    GoogleREST::Query query;
    query.emplace_back("iCalUID", iCalUID);
    std::string body =
        co_await send("GET", "/calendars/" + GoogleREST::pathSegment(calendarID) + "/events", query);
    // Just one page is asked for. No match gives nullopt, and of several matches the first is
    // taken.
    auto items = readLookupPage(body);
    if (items.empty())
        co_return std::nullopt;
    co_return items.front();
}

asio::awaitable<void> GoogleCalendarClient::respond(GoogleEvent event, std::string calendarID,
                                                    std::string status) const {
    // A PATCH replaces the whole attendees array, so the other guests are sent along as they were
    // and only entries that are our own get the new status. An event without attendees counts as
    // an empty list.
    std::vector<GoogleEvent::Attendee> attendees;
    for (const auto& attendee : event.attendees.value_or(std::vector<GoogleEvent::Attendee>{}))
        attendees.push_back(attendee.isOwn() ? attendee.answered(status) : attendee);
    std::string path =
        "/calendars/" + GoogleREST::pathSegment(calendarID) + "/events/" + GoogleREST::pathSegment(event.id);
    GoogleREST::Query query;
    query.emplace_back("sendUpdates", "all");
    co_await send("PATCH", path, query, attendeesBody(attendees));
}

} // namespace tolmo
