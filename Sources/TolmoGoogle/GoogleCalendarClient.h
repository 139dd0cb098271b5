#pragma once

#include "TolmoGoogle/GoogleCalendarRecords.h"
#include "TolmoGoogle/GoogleErrors.h"
#include "TolmoGoogle/GoogleREST.h"

#include <chrono>
#include <memory>

namespace tolmo {

// The Google Calendar REST interface (version 3) for one account. Keeps nothing between calls; each request
// asks the token function afresh. Failures: CalendarError, JSONReadError, or the token function's or the
// transport's error unchanged.
class GoogleCalendarClient {
public:
    using CalendarError = tolmo::CalendarError;
    static constexpr const char* defaultBaseAddress = "https://www.googleapis.com/calendar/v3";

    struct Window {
        std::chrono::system_clock::time_point start;
        std::chrono::system_clock::time_point end;
    };

    GoogleCalendarClient(std::shared_ptr<HTTPTransport> transport, AccessTokenFunction token,
                         std::string baseAddress = defaultBaseAddress);

    boost::asio::awaitable<std::vector<GoogleCalendar>> calendars() const;
    // With a sync token, the changes since it; without one, the events within the window. Status 410
    // fails with syncTokenExpired.
    boost::asio::awaitable<EventListing> events(std::string calendarID, std::optional<std::string> syncToken,
                                                Window window) const;
    boost::asio::awaitable<std::optional<GoogleEvent>> event(std::string calendarID,
                                                             std::string iCalUID) const;
    // Sends the whole attendee list back with the account's own entries answered `status`.
    boost::asio::awaitable<void> respond(GoogleEvent event, std::string calendarID, std::string status) const;

    // "2024-05-01T00:00:00Z": UTC, whole seconds.
    static std::string timestamp(std::chrono::system_clock::time_point time);

private:
    boost::asio::awaitable<std::string> send(const std::string& method, const std::string& path,
                                             const GoogleREST::Query& query,
                                             std::optional<std::string> body = std::nullopt) const;

    std::shared_ptr<HTTPTransport> transport_;
    AccessTokenFunction token_;
    std::string baseAddress_;
};

} // namespace tolmo
