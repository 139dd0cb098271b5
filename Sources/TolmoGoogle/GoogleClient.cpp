/*
 * Reads a desktop OAuth client file and rejects it unless its credentials are present and both
 * endpoints are acceptable. The text is parsed, its "installed" object taken, and the fields are
 * read in a fixed order, so the first unusable one decides the error. Each endpoint address goes
 * through checkEndpoint before it is stored.
 */
#include "TolmoGoogle/GoogleClient.h"

#include "TolmoPlatform/HTTPAddress.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace tolmo {

namespace {

// The string test must precede get_ref, which throws the JSON library's own exception on another
// type. An empty string counts as missing.
std::string requiredText(const nlohmann::json& installed, const char* key) {
    auto member = installed.find(key);
    if (member == installed.end() || !member->is_string() || member->get_ref<const std::string&>().empty())
        throw ClientReadError::missingField(key);
    return member->get<std::string>();
}

// Google's own addresses, as its console writes them into a desktop client's file.
const std::array<std::string_view, 2> googleAuthorizationEndpoints{
    "https://accounts.google.com/o/oauth2/auth", "https://accounts.google.com/o/oauth2/v2/auth"};
const std::array<std::string_view, 1> googleTokenEndpoints{"https://oauth2.googleapis.com/token"};

std::string requiredEndpoint(const nlohmann::json& installed, const char* key, bool allowLoopbackHTTP) {
    std::string address = requiredText(installed, key);
    GoogleClient::checkEndpoint(key, address, allowLoopbackHTTP);
    return address;
}

} // namespace

// Compares the whole address, not just its host. A key other than "token_uri" is checked against
// the authorization list.
void GoogleClient::checkEndpoint(std::string_view key, std::string_view address, bool allowLoopbackHTTP) {
    if (!HTTPAddress::isAllowedEndpoint(address, allowLoopbackHTTP))
        throw ClientReadError::missingField(std::string(key));
    if (allowLoopbackHTTP && HTTPAddress::isLoopbackHTTP(address))
        return;
    // The two arrays differ in size and so in type; spans give both branches one type.
    const auto& google = key == "token_uri" ? std::span<const std::string_view>(googleTokenEndpoints)
                                            : std::span<const std::string_view>(googleAuthorizationEndpoints);
    if (std::find(google.begin(), google.end(), address) != google.end())
        return;
    // When the address cannot be parsed, the error carries all of it in place of the host.
    auto parts = HTTPAddress::parse(address);
    throw ClientReadError::foreignEndpoint(std::string(key), parts ? parts->host : std::string(address));
}

GoogleClient GoogleClient::read(std::string_view json, bool allowLoopbackHTTP) {
    // With exceptions turned off, malformed text yields a discarded value, which is reported as
    // notADesktopClient.
    nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        throw ClientReadError::notADesktopClient();
    auto installed = document.find("installed");
    if (installed == document.end() || !installed->is_object())
        throw ClientReadError::notADesktopClient();

    GoogleClient client;
    client.clientID = requiredText(*installed, "client_id");
    client.clientSecret = requiredText(*installed, "client_secret");
    client.authorizationEndpoint = requiredEndpoint(*installed, "auth_uri", allowLoopbackHTTP);
    client.tokenEndpoint = requiredEndpoint(*installed, "token_uri", allowLoopbackHTTP);
    return client;
}

// Views the same bytes as characters, without copying them.
GoogleClient GoogleClient::read(std::span<const std::uint8_t> json, bool allowLoopbackHTTP) {
    return read(std::string_view(reinterpret_cast<const char*>(json.data()), json.size()), allowLoopbackHTTP);
}

} // namespace tolmo
