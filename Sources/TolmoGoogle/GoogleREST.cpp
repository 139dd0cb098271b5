/*
 * Builds the addresses and requests that the REST clients send. A client encodes identifiers with
 * pathSegment, joins them into a path, has address append the query and check the result, then
 * wraps it with authorised.
 */
#include "TolmoGoogle/GoogleREST.h"

#include "TolmoGoogle/PercentEncoding.h"
#include "TolmoPlatform/HTTPAddress.h"

namespace tolmo::GoogleREST {

std::optional<std::string> address(const std::string& base, const std::string& path, const Query& query) {
    std::string url = base + path;
    if (!query.empty()) {
        url += '?';
        for (std::size_t i = 0; i < query.size(); ++i) {
            if (i > 0)
                url += '&';
            // Names and values are encoded here, but `path` goes in as given, so its identifiers
            // must have been through pathSegment already.
            url += PercentEncoding::unreserved(query[i].first);
            url += '=';
            url += PercentEncoding::unreserved(query[i].second);
        }
    }
    // Refuses spaces and control bytes, which could otherwise break up the request line.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f)
            return std::nullopt;
    if (!HTTPAddress::parse(url))
        return std::nullopt;
    return url;
}

std::string pathSegment(std::string_view identifier) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned bytes keep the shift below a valid table index: "é" in UTF-8 becomes "%C3%A9", and
    // "/" becomes "%2F".
    for (unsigned char c : identifier) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

HTTPRequest authorised(std::string url, std::string method, const std::string& token) {
    HTTPRequest request;
    request.url = std::move(url);
    request.method = std::move(method);
    request.timeout = std::chrono::seconds(60);
    request.headers.emplace_back("Authorization", "Bearer " + token);
    return request;
}

} // namespace tolmo::GoogleREST
