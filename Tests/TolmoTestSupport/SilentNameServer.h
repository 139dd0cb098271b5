#pragma once

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tolmo::testing {

// A name server on a free UDP port of 127.0.0.1 that reads every query and answers none, the way a
// broken or unreachable one leaves a lookup hanging. lookUp() asks it with the system's own resolver
// code, so a lookup through it blocks exactly as a real one would. When the value goes, every query
// gets a server failure and the value waits until the lookups still blocked have returned: a test that
// gave up on one sees it end into nothing after its own event loop is gone.
class SilentNameServer {
public:
    SilentNameServer();
    ~SilentNameServer();
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

    std::uint16_t port() const { return port_; }
    // Queries read so far.
    int queriesSeen() const { return queries_->load(); }
    // Lookups through resolver() that have not returned yet.
    int lookupsUnderWay() const { return underWay_->load(); }

    // A blocking lookup of `host` through this server: it waits for an answer that never comes, and throws
    // once the server is gone. Holds nothing of this value, so it may outlive it.
    std::function<std::vector<boost::asio::ip::tcp::endpoint>(const std::string&, std::uint16_t)>
    resolver() const;

private:
    void serve();

    int socket_ = -1;
    std::uint16_t port_ = 0;
    std::shared_ptr<std::atomic<int>> queries_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> underWay_ = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace tolmo::testing
