#pragma once

#include "TolmoTestSupport/TemporaryDirectory.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tolmo::testing {

// The real submission server of the tests: scripts/smtp-test-server (aiosmtpd with TLS from the first byte
// and XOAUTH2) on a free port of 127.0.0.1, started for the life of the value. It stops when the value goes
// (its standard input closes), or by itself after a minute. Given a test Dovecot's configuration, it saves
// each message it accepts into the Sent folder of `user` there, as Gmail keeps what it sends.
class SMTPTestServer {
public:
    SMTPTestServer(const std::filesystem::path& certificate, const std::filesystem::path& key,
                   std::string user, std::string token,
                   const std::filesystem::path& dovecotConfiguration = {});
    ~SMTPTestServer();
    SMTPTestServer(const SMTPTestServer&) = delete;
    SMTPTestServer& operator=(const SMTPTestServer&) = delete;

    std::uint16_t port() const { return port_; }

    struct Delivery {
        std::string mailFrom;
        std::vector<std::string> recipients;
        std::string bytes; // as the server holds them, after undoing the dot-stuffing
    };
    std::vector<Delivery> deliveries() const;
    // What clients did, one line each: "EHLO <name>", "AUTH accepted", "AUTH refused", "DATA delivered",
    // "DATA refused" (its Sent copy could not be saved).
    std::vector<std::string> events() const;

private:
    TemporaryDirectory spool_;
    pid_t pid_ = -1;
    int input_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace tolmo::testing
