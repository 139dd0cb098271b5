#pragma once

// One account's IMAP server as the mail engine sees it: sessions and writers on a pool of two signed-in
// connections, and connections of their own for IDLE. Nothing touches the network until the first lease.

#include "TolmoIMAP/Connection/IMAPConnector.h"
#include "TolmoIMAP/Server/IMAPConnectionPool.h"
#include "TolmoIMAP/Server/MailServer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tolmo::imap {

class IMAPMailServer final : public MailServer {
public:
    using SessionError = IMAPSessionError;

    // The connector names the host, its trust and where a token may go; the clock bounds every step of a
    // connection and its LOGOUT, and measures the pool's 45 seconds.
    IMAPMailServer(IMAPConnector connector, std::shared_ptr<Clock> clock);

    boost::asio::awaitable<void> withSession(SessionBody body) override;
    // SELECT first, without CONDSTORE; the writer's UIDVALIDITY is absent when the answer named none.
    boost::asio::awaitable<void> withWriter(std::string path, WriterBody body) override;
    // Every call opens one more connection; one without IDLE takes its leave and fails with idleUnavailable.
    boost::asio::awaitable<std::unique_ptr<IdleChannel>> openIdleChannel() override;
    boost::asio::awaitable<void> close() override;

    // What the pool holds now: slots lent and idle connections.
    IMAPConnectionPool::Occupancy occupancy() const { return pool_.occupancy(); }

private:
    std::shared_ptr<const IMAPConnector> connector_;
    IMAPConnectionPool pool_;
};

} // namespace tolmo::imap
