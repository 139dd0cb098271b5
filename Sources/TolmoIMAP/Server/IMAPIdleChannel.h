#pragma once

// One connection of its own that watches one folder with IDLE: examined once, then any number of IDLE
// periods, each ended by the first change the server reports in the folder, by the caller's wake, or by a
// silence of `linkCheck`, and left with DONE before it returns; a change reported while DONE is being
// answered still counts.

#include "TolmoIMAP/Server/HeldIMAPConnection.h"
#include "TolmoIMAP/Server/MailServer.h"

#include <memory>

namespace tolmo::imap {

class IMAPIdleChannel final : public IdleChannel {
public:
    // A period that hears nothing for this long ends as woken: DONE owes its answer within the
    // connection's bound, so a link that died without a word (a relay that stopped forwarding, a
    // middlebox that answers the keep-alive probes itself) is noticed in under three minutes rather than
    // at the next renewal.
    static constexpr Clock::Duration linkCheck = std::chrono::seconds(50);

    explicit IMAPIdleChannel(std::shared_ptr<HeldIMAPConnection> held) : held_(std::move(held)) {}

    // EXAMINE without CONDSTORE; no counters are read.
    boost::asio::awaitable<void> examine(std::string path) override;
    // Fails with commandFailed when the server answers IDLE with its tagged response (refused, or ended on
    // its own) or refuses DONE, with IMAPConnectionFailure::closed when the connection ends.
    boost::asio::awaitable<IdleEnd> idle(std::function<boost::asio::awaitable<void>()> wake) override;
    // LOGOUT within five seconds, then the socket is closed.
    boost::asio::awaitable<void> close() override;

    // A new or vanished message, or a changed one: FETCH, EXISTS, EXPUNGE, VANISHED without (EARLIER).
    static bool isChange(const Response& response);

private:
    std::shared_ptr<HeldIMAPConnection> held_;
};

} // namespace tolmo::imap
