/*
 * Reads and edits addresses with libcurl's own URL parser, the library that also carries out the
 * transfer. The yes-or-no checks all rest on parse, so an address that does not parse is refused
 * by each of them.
 */
#include "TolmoPlatform/HTTPAddress.h"

#include <curl/curl.h>
#include <memory>

namespace tolmo::HTTPAddress {

namespace {

struct URLHandle {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle{curl_url(), &curl_url_cleanup};

    bool set(std::string_view address) {
        // A zero byte would end the C string early, and only the part before it would be judged.
        if (!handle || address.find('\0') != std::string_view::npos)
            return false;
        // The flag lets schemes unknown to libcurl parse too; judging the scheme is left to the
        // callers.
        return curl_url_set(handle.get(), CURLUPART_URL, std::string(address).c_str(),
                            CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    }

    std::optional<std::string> get(CURLUPart part, unsigned flags = 0) const {
        char* value = nullptr;
        if (curl_url_get(handle.get(), part, &value, flags) != CURLUE_OK || !value)
            return std::nullopt;
        // libcurl allocates the value, so it is copied and then released with curl_free.
        std::string text(value);
        curl_free(value);
        return text;
    }
};

} // namespace

std::optional<Parts> parse(std::string_view address) {
    URLHandle url;
    if (!url.set(address))
        return std::nullopt;
    auto scheme = url.get(CURLUPART_SCHEME);
    auto host = url.get(CURLUPART_HOST);
    auto port = url.get(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || host->empty() || !port)
        return std::nullopt;
    // libcurl has already checked that the port is a number up to 65535, so it fits.
    return Parts{*scheme, *host, static_cast<std::uint16_t>(std::stoul(*port))};
}

bool isSecure(std::string_view address) {
    auto parts = parse(address);
    return parts && parts->scheme == "https";
}

bool isLoopbackHTTP(std::string_view address) {
    auto parts = parse(address);
    return parts && parts->scheme == "http" && parts->host == "127.0.0.1";
}

bool isAllowedEndpoint(std::string_view address, bool allowLoopbackHTTP) {
    // Unsigned, so bytes from 0x80 up are not negative and mistaken for control characters.
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7f)
            return false;
    return isSecure(address) || (allowLoopbackHTTP && isLoopbackHTTP(address));
}

std::optional<std::string> replacingQuery(std::string_view address, std::string_view encodedQuery) {
    URLHandle url;
    if (!url.set(address) || encodedQuery.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (curl_url_set(url.handle.get(), CURLUPART_QUERY, std::string(encodedQuery).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    return url.get(CURLUPART_URL);
}

} // namespace tolmo::HTTPAddress
