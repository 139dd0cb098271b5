/*
 * Guards the closed mark and the selected folder with one mutex, while commands go out over the
 * shared client connection without holding it. `isAlive` weighs the error of the last work
 * together with the closed mark and the conversation's own failure. `close` sets that mark first,
 * then tries a bounded LOGOUT, then closes the connection.
 */
#include "TolmoIMAP/Server/HeldIMAPConnection.h"

#include "TolmoCommon/Log.h"
#include "TolmoIMAP/Connection/IMAPSession.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoTransport/BoundedWait.h"

namespace tolmo::imap {

namespace {

const Log logger{"HeldIMAPConnection"};

} // namespace

HeldIMAPConnection::HeldIMAPConnection(IMAPConnector::Connection opened)
    : connection_(std::move(opened.connection)), host_(std::move(opened.host)),
      capabilities_(std::move(opened.capabilities)), clock_(std::move(opened.clock)) {}

// The lookup is exact and the names are held upper-cased, so "IDLE" can match where "idle" cannot.
bool HeldIMAPConnection::offers(std::string_view capability) const {
    return capabilities_.contains(std::string(capability));
}

std::optional<std::string> HeldIMAPConnection::selected() const {
    std::lock_guard lock(mutex_);
    return selected_;
}

void HeldIMAPConnection::setSelected(std::optional<std::string> path, std::optional<FolderStatus> answered) {
    std::lock_guard lock(mutex_);
    // Path and answer change under the same lock, so a reader never pairs one folder's answer with
    // another's path. Without a path, an answer passed along is dropped.
    selectedAnswer_ = path ? std::move(answered) : std::nullopt;
    selected_ = std::move(path);
}

std::optional<FolderStatus> HeldIMAPConnection::answerOfSelected(std::string_view path) const {
    std::lock_guard lock(mutex_);
    if (!selected_ || *selected_ != path)
        return std::nullopt;
    return selectedAnswer_;
}

boost::asio::awaitable<void> HeldIMAPConnection::noop() {
    Command noop = NoopCommand{};
    co_await IMAPSession::run(*connection_, std::move(noop));
}

bool HeldIMAPConnection::isAlive(const std::exception_ptr& error) const {
    try {
        // Rethrowing is how the error's type is learned. A null error throws nothing and goes on
        // to the checks below, as does an error of another type.
        if (error)
            std::rethrow_exception(error);
    } catch (const IMAPConnectionFailure&) {
        return false;
    } catch (const CancellationError&) {
        return false;
    } catch (...) {
    }
    if (isCancellation(error))
        return false;
    {
        std::lock_guard lock(mutex_);
        if (isClosed_)
            return false;
    }
    return !connection_->conversation().failure();
}

boost::asio::awaitable<void> HeldIMAPConnection::close(ConnectionCloseReason reason) {
    switch (reason) {
    case ConnectionCloseReason::noopFailed:
        logger.notice({"a held connection to ", logPublic(host_), " did not answer NOOP; it is replaced"});
        break;
    case ConnectionCloseReason::broken:
        logger.notice({"a connection to ", logPublic(host_), " broke in its work; it is let go"});
        break;
    case ConnectionCloseReason::goodbye:
        logger.info({"saying goodbye to a connection to ", logPublic(host_)});
        break;
    }
    {
        // Done before the first await, so `isAlive` answers false while LOGOUT is still under way.
        // The block ends the lock here, since a mutex must not stay held while the coroutine is
        // suspended.
        std::lock_guard lock(mutex_);
        isClosed_ = true;
        selected_.reset();
        selectedAnswer_.reset();
    }
    // Named before it is awaited: g++ 12 destroys a capturing lambda inside a co_await expression twice.
    auto logout = [connection = connection_]() -> boost::asio::awaitable<void> {
        try {
            Command command = LogoutCommand{};
            co_await connection->run(std::move(command), {});
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            // A connection that already broke fails its LOGOUT at once; the goodbye is only a courtesy.
        }
    };
    // A LOGOUT that fails is swallowed in the lambda and ends it normally, so it doesn't have to
    // use up the bound.
    bool answered = co_await BoundedWait::run(logoutBound, *clock_, std::move(logout));
    if (!answered)
        logger.notice({"no goodbye from ", logPublic(host_), " in time; the socket was dropped"});
    co_await connection_->close();
}

} // namespace tolmo::imap
