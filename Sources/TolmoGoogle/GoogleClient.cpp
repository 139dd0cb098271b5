#include "TolmoGoogle/GoogleClient.h"

#include "TolmoPlatform/HTTPAddress.h"

#include <nlohmann/json.hpp>

namespace tolmo {

namespace {

std::string requiredText(const nlohmann::json& installed, const char* key) {
    auto member = installed.find(key);
    if (member == installed.end() || !member->is_string() || member->get_ref<const std::string&>().empty())
        throw ClientReadError::missingField(key);
    return member->get<std::string>();
}

std::string requiredEndpoint(const nlohmann::json& installed, const char* key, bool allowLoopbackHTTP) {
    std::string address = requiredText(installed, key);
    if (!HTTPAddress::isAllowedEndpoint(address, allowLoopbackHTTP))
        throw ClientReadError::missingField(key);
    return address;
}

} // namespace

GoogleClient GoogleClient::read(std::string_view json, bool allowLoopbackHTTP) {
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

GoogleClient GoogleClient::read(std::span<const std::uint8_t> json, bool allowLoopbackHTTP) {
    return read(std::string_view(reinterpret_cast<const char*>(json.data()), json.size()), allowLoopbackHTTP);
}

} // namespace tolmo
