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

    // Reads and checks a client file. The two endpoints must be https addresses with a host, since the
    // client secret, codes and tokens travel to them; `allowLoopbackHTTP` admits http to 127.0.0.1 for
    // tests. Throws ReadError only.
    static GoogleClient read(std::span<const std::uint8_t> json, bool allowLoopbackHTTP = false);
    static GoogleClient read(std::string_view json, bool allowLoopbackHTTP = false);

    friend bool operator==(const GoogleClient&, const GoogleClient&) = default;
};

} // namespace tolmo
