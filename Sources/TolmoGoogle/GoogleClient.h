#pragma once

#include "TolmoGoogle/GoogleErrors.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tolmo {

// The user's desktop OAuth client, read from the file downloaded from Google's developer console.
struct GoogleClient {
    using ReadError = ClientReadError;

    // The installed copy's name inside the data folder.
    static constexpr std::string_view fileName = "google_client_secret.json";

    std::string clientID;
    std::string clientSecret;
    std::string authorizationEndpoint;
    std::string tokenEndpoint;

    // Reads and checks a client file. The client secret, codes and refresh tokens travel to the two
    // endpoints, so whatever the file says they must be Google's own https addresses; `allowLoopbackHTTP`
    // (a test harness's composition root) admits plain http to 127.0.0.1 besides, where the tests' fake
    // of Google listens. Throws ReadError only.
    static GoogleClient read(std::span<const std::uint8_t> json, bool allowLoopbackHTTP = false);
    static GoogleClient read(std::string_view json, bool allowLoopbackHTTP = false);

    // The check of one endpoint under `key` ("auth_uri" or "token_uri"); throws ReadError.
    static void checkEndpoint(std::string_view key, std::string_view address, bool allowLoopbackHTTP);

    friend bool operator==(const GoogleClient&, const GoogleClient&) = default;
};

} // namespace tolmo
