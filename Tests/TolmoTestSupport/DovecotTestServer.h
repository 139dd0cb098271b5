#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tolmo::testing {

// The real IMAP server of the tests: scripts/dovecot-test-server with the tests' certificates, started once
// per process and layout on free ports of 127.0.0.1; it stops itself when the process ends. Both ports are
// 0 when it did not start. Its users are "tolmo", "tolmo2" and `addressUser`, password "test-password",
// XOAUTH2 token "USER-test-token".
struct DovecotTestServer {
    // The user whose login is an address, as a Gmail account's is.
    static constexpr const char* addressUser = "reader@tolmo.test";
    static std::string accessToken(const std::string& user) { return user + "-test-token"; }

    std::uint16_t startTLS = 0;   // plain IMAP, STARTTLS offered
    std::uint16_t tls = 0;        // TLS from the first byte
    std::filesystem::path folder; // its configuration, log and mail

    static const DovecotTestServer& shared();
    // Laid out like Gmail: Spam, labels, "[Gmail]/All Mail", IDLE checking every second.
    static const DovecotTestServer& gmailLike();
    // With an "Archive" folder marked \Archive beside the shared layout's folders.
    static const DovecotTestServer& withArchive();

    bool started() const { return tls != 0; }
    // doveadm with this server's configuration; `arguments` are shell words, quoted by the caller. Its
    // standard output when it succeeded, else nothing.
    std::optional<std::string> doveadm(const std::string& arguments) const;
    struct Delivery {
        std::string bytes; // no line may begin with "From "
        std::chrono::system_clock::time_point arrived;
    };
    // Makes the new top-level folder `mailbox` (letters, digits and "-") of `user` holding the messages, in
    // order, in one doveadm import: thousands take well under a second. False when anything failed.
    bool importMessages(const std::string& user, const std::string& mailbox,
                        const std::vector<Delivery>& messages) const;
    // The message whose Message-ID is `messageID` in `user`'s `mailbox`, as the server holds it (its lines
    // end in LF alone); nothing when there is none or several.
    std::optional<std::string> message(const std::string& user, const std::string& mailbox,
                                       const std::string& messageID) const;
    // What the server logged so far.
    std::string log() const;
};

} // namespace tolmo::testing
