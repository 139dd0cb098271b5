#pragma once

// What the Calendar and Tasks clients share: forming an address under a base, encoding identifiers into
// paths, and the token function that authorises each request.

#include "TolmoPlatform/HTTPTransport.h"

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolmo {

// Gives a valid access token for the client's account; asked once per request.
using AccessTokenFunction = std::function<boost::asio::awaitable<std::string>()>;

namespace GoogleREST {

using Query = std::vector<std::pair<std::string, std::string>>;

// `base` + `path` with the query items in order, or nothing when that is not an address.
std::optional<std::string> address(const std::string& base, const std::string& path, const Query& query);

// An identifier as one path segment: only ASCII letters and digits stay, every other byte is "%XX", so no
// identifier can reach another path.
std::string pathSegment(std::string_view identifier);

// A request to `url` with the bearer token and a 60-second time-out.
HTTPRequest authorised(std::string url, std::string method, const std::string& token);

} // namespace GoogleREST
} // namespace tolmo
