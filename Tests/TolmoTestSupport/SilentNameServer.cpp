/*
 * Keeps DNS lookups hanging on a local UDP socket until the object is destroyed. A thread collects
 * the queries in serve(), while the functions from resolver() send them there through the system's
 * resolver and block. Destruction sets stopping_, which makes the thread answer all it collected
 * with a failure, and then waits for the blocked lookups to return. The lookup count is shared by
 * pointer, so it stays valid for a resolver function that outlives the server.
 */
#include "TolmoTestSupport/SilentNameServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <resolv.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tolmo::testing {

SilentNameServer::SilentNameServer() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address was bound with port 0, so the system picks a free port and getsockname reads
    // back which one.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the silent name server could not listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

SilentNameServer::~SilentNameServer() {
    stopping_ = true;
    // The thread sends its failure answers after the loop ends, so the socket may be closed only
    // once it has been joined.
    thread_.join();
    ::close(socket_);
    // Lookups run on threads this object does not own, so it can only watch their count, and it
    // stops watching after 10 seconds.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lookupsUnderWay() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void SilentNameServer::serve() {
    struct Query {
        std::vector<unsigned char> bytes;
        sockaddr_in from;
    };
    std::vector<Query> unanswered;
    const auto answerWithServerFailure = [this](Query& query) {
        query.bytes[2] |= 0x80;                                   // a response
        query.bytes[3] = (query.bytes[3] & 0xF0) | ns_r_servfail; // that gives up
        ::sendto(socket_, query.bytes.data(), query.bytes.size(), 0,
                 reinterpret_cast<const sockaddr*>(&query.from), sizeof query.from);
    };
    while (!stopping_) {
        pollfd ready{socket_, POLLIN, 0};
        // The 10 ms limit lets the loop see stopping_ soon even when no query comes.
        if (::poll(&ready, 1, 10) <= 0)
            continue;
        Query query{std::vector<unsigned char>(512), {}};
        socklen_t length = sizeof query.from;
        auto count = ::recvfrom(socket_, query.bytes.data(), query.bytes.size(), 0,
                                reinterpret_cast<sockaddr*>(&query.from), &length);
        // A DNS header has 12 bytes. Shorter packets and a failed read (-1) are dropped, so the
        // answer code may touch bytes 2 and 3 of every stored query.
        if (count < 12)
            continue;
        query.bytes.resize(static_cast<std::size_t>(count));
        ++*queries_;
        unanswered.push_back(std::move(query));
    }
    // Each lookup asks once (one attempt), so answering what came releases every one still blocked.
    for (auto& query : unanswered)
        answerWithServerFailure(query);
}

std::function<std::vector<boost::asio::ip::tcp::endpoint>(const std::string&, std::uint16_t)>
SilentNameServer::resolver() const {
    return [port = port_, underWay = underWay_](
               const std::string& host, std::uint16_t) -> std::vector<boost::asio::ip::tcp::endpoint> {
        // Counts by scope, so the count also falls when the lookup throws, which is how each call
        // ends.
        struct Counted {
            std::atomic<int>& count;
            explicit Counted(std::atomic<int>& count) : count(count) { ++count; }
            ~Counted() { --count; }
        } counted(*underWay);
        struct __res_state state;
        std::memset(&state, 0, sizeof state);
        if (res_ninit(&state) != 0)
            throw std::runtime_error("the resolver could not start");
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // res_ninit has loaded the system's own name servers; these lines replace them with this
        // one alone.
        state.nscount = 1;
        state.nsaddr_list[0] = server;
        state.retrans = 30; // longer than any test waits
        state.retry = 1;
        unsigned char answer[512];
        int length = res_nquery(&state, host.c_str(), ns_c_in, ns_t_a, answer, sizeof answer);
        res_nclose(&state);
        if (length < 0)
            throw std::runtime_error("no address of " + host + " was found");
        // Even a successful answer is an error here, so no path gives an endpoint.
        throw std::runtime_error("the silent name server answered");
    };
}

} // namespace tolmo::testing
