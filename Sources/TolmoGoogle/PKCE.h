#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tolmo {

// The proof key of one sign-in (S256): a random verifier and its challenge.
struct PKCE {
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

    std::string verifier;

    PKCE(); // a fresh 64-character verifier
    explicit PKCE(std::string verifier) : verifier(std::move(verifier)) {}

    // Base64URL of the verifier's SHA-256, without padding: 43 characters.
    std::string challenge() const;

    // `length` characters of the alphabet, each drawn uniformly from the system's secure random source.
    static std::string randomToken(std::size_t length);
};

// The scopes of every sign-in: mail over IMAP and SMTP, the identity token with the address, calendars and
// tasks.
namespace GoogleScope {
inline constexpr std::string_view all = "https://mail.google.com/ openid email "
                                        "https://www.googleapis.com/auth/calendar "
                                        "https://www.googleapis.com/auth/tasks";
}

} // namespace tolmo
