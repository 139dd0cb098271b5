/*
 * Serves connections one at a time from a single background thread: TLS handshake, request head,
 * table lookup, answer, close. Each connection carries one request, so a client that follows a
 * redirect comes back on a new one. The test's thread and the serving thread share the table under
 * a mutex, and an atomic flag ends the loop.
 */
#pragma once

// An https server on 127.0.0.1 with the tests' certificate, answering each request on a thread of its own
// from a table of paths: a body, a redirect, or a body that never ends.

#include "TolmoTestSupport/TestCertificates.h"

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tolmo::testing {

struct FeedAnswer {
    int status = 200;
    std::string body;
    std::string location;    // a redirect's target
    std::size_t endless = 0; // the size announced for a body of blanks sent until the client stops reading
};

class FeedServer {
public:
    // Port 0 lets the system pick a free port. The acceptor listens as soon as it is built, so a
    // client may connect before the thread reaches accept.
    explicit FeedServer(std::map<std::string, FeedAnswer> answers)
        : answers_(std::move(answers)), tls_(boost::asio::ssl::context::tls_server),
          acceptor_(context_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        tls_.use_certificate_chain_file(TestCertificates::shared().server.string());
        tls_.use_private_key_file(TestCertificates::shared().serverKey.string(),
                                  boost::asio::ssl::context::pem);
        thread_ = std::thread([this] { serve(); });
    }
    ~FeedServer() {
        // The thread may be blocked in accept, so the flag is set first and a throwaway connection
        // then wakes it. In the other order the thread could go back to waiting and the join would
        // hang.
        stopping_ = true;
        boost::asio::io_context context;
        boost::asio::ip::tcp::socket self(context);
        boost::system::error_code ignored;
        self.connect(acceptor_.local_endpoint(), ignored);
        thread_.join();
    }

    // Sets or replaces the answer at `path`.
    void set(const std::string& path, FeedAnswer answer) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }

    std::string address(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + path;
    }

private:
    void serve() {
        while (!stopping_) {
            boost::system::error_code error;
            auto socket = acceptor_.accept(error);
            if (error || stopping_)
                return;
            answer(std::move(socket));
        }
    }
    void answer(boost::asio::ip::tcp::socket socket) {
        boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(std::move(socket), tls_);
        boost::system::error_code error;
        stream.handshake(boost::asio::ssl::stream_base::server, error);
        if (error)
            return;
        std::string head;
        boost::asio::read_until(stream, boost::asio::dynamic_buffer(head), "\r\n\r\n", error);
        if (error)
            return;
        // "GET /feed HTTP/1.1" is cut to "/feed HTTP/1.1", then to "/feed".
        std::string path = head.substr(head.find(' ') + 1);
        path = path.substr(0, path.find(' '));
        FeedAnswer reply{404, "", "", 0};
        {
            // Copied out so that the lock is not held during the writes.
            std::lock_guard lock(mutex_);
            if (auto found = answers_.find(path); found != answers_.end())
                reply = found->second;
        }
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Answer\r\nConnection: close\r\n";
        if (!reply.location.empty())
            out += "Location: " + reply.location + "\r\n";
        out += "Content-Length: " + std::to_string(reply.endless ? reply.endless : reply.body.size()) +
               "\r\n\r\n";
        boost::asio::write(stream, boost::asio::buffer(out + reply.body), error);
        const std::string blanks(64 * 1024, ' ');
        // 104,857,600 announced bytes make 1,600 blocks; the first failed write, as when the
        // client hangs up, ends the loop early.
        for (std::size_t sent = 0; !error && sent < reply.endless; sent += blanks.size())
            boost::asio::write(stream, boost::asio::buffer(blanks), error);
        stream.shutdown(error);
    }

    std::mutex mutex_;
    std::map<std::string, FeedAnswer> answers_;
    // Declared before the acceptor, which uses it and must be destroyed first.
    boost::asio::io_context context_;
    boost::asio::ssl::context tls_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace tolmo::testing
