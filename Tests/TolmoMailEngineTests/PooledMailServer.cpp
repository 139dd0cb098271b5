/*
 * Runs each session and writer on the inner server while holding a lease on a connection from a
 * real pool. The connections do no mail work themselves: their probe returns at once, and their
 * close only counts. The pool thus sees how each body ends, and judges by the error whether the
 * connection may be lent again.
 */
#include "PooledMailServer.h"

#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoPlatform/Cancellation.h"

namespace tolmo::testing {

namespace asio = boost::asio;

namespace {

class StandInConnection final : public imap::PooledConnection {
public:
    explicit StandInConnection(std::function<void()> closed) : closed_(std::move(closed)) {}

    asio::awaitable<void> noop() override { co_return; }
    // As a held connection judges: a lost connection, or a command cut half-way, is not lent again.
    bool isAlive(const std::exception_ptr& error) const override {
        return !imap::isConnectionLoss(error) && !isCancellation(error);
    }
    asio::awaitable<void> close(imap::ConnectionCloseReason) override {
        closed_();
        co_return;
    }

private:
    std::function<void()> closed_;
};

} // namespace

PooledMailServer::PooledMailServer(std::shared_ptr<imap::MailServer> inner, std::shared_ptr<Clock> clock)
    : inner_(std::move(inner)),
      pool_(
          [counts = counts_]() -> asio::awaitable<std::shared_ptr<imap::PooledConnection>> {
              // The counters are shared by pointer with every connection made here; counts_ is
              // declared before pool_, so it is already set when this lambda copies it.
              ++counts->opened;
              co_return std::make_shared<StandInConnection>([counts] { ++counts->closed; });
          },
          std::move(clock)) {}

asio::awaitable<void> PooledMailServer::withSession(SessionBody body) {
    co_await pool_.lease([this, &body](std::shared_ptr<imap::PooledConnection>) -> asio::awaitable<void> {
        co_await inner_->withSession(body);
    });
}

asio::awaitable<void> PooledMailServer::withWriter(std::string path, WriterBody body) {
    // Capturing path and body by reference holds because this coroutine's frame keeps them until
    // the lease ends.
    co_await pool_.lease(
        [this, &path, &body](std::shared_ptr<imap::PooledConnection>) -> asio::awaitable<void> {
            co_await inner_->withWriter(path, body);
        });
}

asio::awaitable<void> PooledMailServer::close() {
    co_await pool_.close();
    co_await inner_->close();
}

} // namespace tolmo::testing
