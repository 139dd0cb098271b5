#pragma once

#include "TolmoGoogle/GoogleClient.h"
#include "TolmoGoogle/GoogleErrors.h"
#include "TolmoPlatform/HTTPTransport.h"

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// The wall clock of the token code: expiry times are dates, and a test sets the date it wants.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

// An access token with its expiry, and what the token endpoint's answer carried besides.
struct GoogleTokens {
    using ExchangeError = tolmo::ExchangeError;

    std::string accessToken;
    std::chrono::system_clock::time_point expiresAt;
    std::optional<std::string> refreshToken;
    std::optional<std::string> address;

    friend bool operator==(const GoogleTokens&, const GoogleTokens&) = default;

    // Redeems an authorization code with its PKCE verifier. `now` is read by the caller just before.
    static boost::asio::awaitable<GoogleTokens> exchange(std::string code, std::string verifier,
                                                         std::string redirectURI, GoogleClient client,
                                                         HTTPTransport& transport,
                                                         std::chrono::system_clock::time_point now);

    static boost::asio::awaitable<GoogleTokens> refresh(std::string refreshToken, GoogleClient client,
                                                        HTTPTransport& transport,
                                                        std::chrono::system_clock::time_point now);

    // The form body: fields sorted by name, values percent-encoded.
    static std::string formBody(const std::map<std::string, std::string>& fields);

    // Tokens or an ExchangeError from the endpoint's status and body. `sentSecrets` are what the request
    // carried (code, verifier, client secret, refresh token, as given and as encoded in the form): every
    // piece of them is taken out of the endpoint's words before they go into the error.
    static GoogleTokens readAnswer(int status, std::string_view body,
                                   std::chrono::system_clock::time_point now,
                                   const std::vector<std::string_view>& sentSecrets);

    // The "email" claim of an identity token's payload; the signature is not examined (the token came
    // straight from the token endpoint over TLS).
    static std::optional<std::string> addressFromIDToken(std::string_view idToken);
};

} // namespace tolmo
