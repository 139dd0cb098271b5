#pragma once

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace tolmo {

// How the mail views read and send the user's answer to a meeting invitation. The calendar implements
// it over its stored events; the composition root hands it to the mail viewer. Called on the main thread.
class InvitationAnswering {
public:
    virtual ~InvitationAnswering() = default;

    // The user's own attendee status ("ACCEPTED") of the stored event with the iCalendar UID in the
    // account; none when no such event is stored.
    virtual boost::asio::awaitable<std::optional<std::string>> response(std::string uid,
                                                                        std::int64_t accountID) = 0;
    // Sends the attendee status to the calendar service and stores it; fails with the service's error.
    virtual boost::asio::awaitable<void> answer(std::string status, std::string uid,
                                                std::int64_t accountID) = 0;
};

} // namespace tolmo
