#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo::HTTPAddress {

struct Parts {
    std::string scheme; // lower case
    std::string host;   // an IPv6 literal in brackets
    std::uint16_t port; // the scheme's own when the address names none
};

// The scheme, host and port of an absolute address, or nothing when it does not parse or names no host.
std::optional<Parts> parse(std::string_view address);

// An https address with a host: the only kind that carries tokens and secrets.
bool isSecure(std::string_view address);

// A plain-http address to 127.0.0.1, which only tests and the loopback redirect use.
bool isLoopbackHTTP(std::string_view address);

// Where a token or a secret may be sent: an https address with a host, or with `allowLoopbackHTTP` (tests
// against a fake on loopback) a plain-http one to 127.0.0.1. No blanks or control characters anywhere.
bool isAllowedEndpoint(std::string_view address, bool allowLoopbackHTTP);

// The address with its query replaced by `encodedQuery` (already percent-encoded), or nothing when the
// address does not parse.
std::optional<std::string> replacingQuery(std::string_view address, std::string_view encodedQuery);

} // namespace tolmo::HTTPAddress
