#pragma once

// A signed-in connection the client keeps open: the client connection with the server's host (for log
// lines), the capabilities learned after sign-in, the clock of its LOGOUT bound, and which folder is
// selected on it. Lent by the pool, or owned by one IDLE channel.

#include "TolmoIMAP/Connection/IMAPClientConnection.h"
#include "TolmoIMAP/Connection/IMAPConnector.h"
#include "TolmoIMAP/Server/MailServerValues.h"
#include "TolmoIMAP/Server/PooledConnection.h"
#include "TolmoPlatform/Clock.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tolmo::imap {

class HeldIMAPConnection final : public PooledConnection {
public:
    static constexpr Clock::Duration logoutBound = std::chrono::seconds(5);

    explicit HeldIMAPConnection(IMAPConnector::Connection opened);

    IMAPClientConnection& connection() const { return *connection_; }
    const std::string& host() const { return host_; }
    // Names as the server announced them after sign-in, upper-cased.
    bool offers(std::string_view capability) const;
    const std::set<std::string>& capabilities() const { return capabilities_; }
    const std::shared_ptr<Clock>& clock() const { return clock_; }

    // The path of the folder the last successful SELECT or EXAMINE chose, with what it answered. Whoever
    // selects clears it before sending and sets it after the tagged OK.
    std::optional<std::string> selected() const;
    void setSelected(std::optional<std::string> path, std::optional<FolderStatus> answered = std::nullopt);
    // What the selection of `path` answered, while it is the selected folder.
    std::optional<FolderStatus> answerOfSelected(std::string_view path) const;

    boost::asio::awaitable<void> noop() override;
    // Not after a lost connection or a cancellation, nor once closed or its conversation has failed; a
    // refused command or the borrower's own error leaves it usable.
    bool isAlive(const std::exception_ptr& error) const override;
    // Logs the reason, then LOGOUT within five seconds, then the socket is closed.
    boost::asio::awaitable<void> close(ConnectionCloseReason reason) override;

private:
    std::shared_ptr<IMAPClientConnection> connection_;
    std::string host_;
    std::set<std::string> capabilities_;
    std::shared_ptr<Clock> clock_;

    mutable std::mutex mutex_;
    bool isClosed_ = false;
    std::optional<std::string> selected_;
    std::optional<FolderStatus> selectedAnswer_;
};

} // namespace tolmo::imap
