#pragma once

// A server lent through the real pool of two, so that what a lease does to its connection shows: numbered
// stand-ins for signed-in connections, opened, probed, judged and let go by the pool as signed-in ones are,
// around the bodies run on the inner server.

#include "TolmoIMAP/Server/IMAPConnectionPool.h"
#include "TolmoIMAP/Server/MailServer.h"

#include <atomic>
#include <memory>
#include <ostream>

namespace tolmo::imap {
inline void PrintTo(const IMAPConnectionPool::Occupancy& occupancy, std::ostream* out) {
    *out << occupancy.lent << " lent, " << occupancy.idle << " idle";
}
} // namespace tolmo::imap

namespace tolmo::testing {

class PooledMailServer final : public imap::MailServer {
public:
    PooledMailServer(std::shared_ptr<imap::MailServer> inner, std::shared_ptr<Clock> clock);

    imap::IMAPConnectionPool::Occupancy occupancy() const { return pool_.occupancy(); }
    int opened() const { return counts_->opened; }
    int closed() const { return counts_->closed; }

    boost::asio::awaitable<void> withSession(SessionBody body) override;
    boost::asio::awaitable<void> withWriter(std::string path, WriterBody body) override;
    boost::asio::awaitable<std::unique_ptr<imap::IdleChannel>> openIdleChannel() override {
        return inner_->openIdleChannel();
    }
    boost::asio::awaitable<void> close() override;

private:
    struct Counts {
        std::atomic<int> opened = 0;
        std::atomic<int> closed = 0;
    };

    std::shared_ptr<imap::MailServer> inner_;
    std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
    imap::IMAPConnectionPool pool_;
};

} // namespace tolmo::testing
