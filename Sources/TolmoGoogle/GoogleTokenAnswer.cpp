#include "TolmoGoogle/GoogleTokens.h"
#include "TolmoGoogle/PercentEncoding.h"

#include <algorithm>
#include <nlohmann/json.hpp>

// The token endpoint's form and answers, apart from the requests themselves.

namespace tolmo {

namespace {

// Standard Base64 (RFC 4648 section 4) with padding; nothing for anything else.
std::optional<std::string> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int padding = 0;
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            if (c == '=') {
                // Padding only at the end, and only in the last two places.
                if (!last || j < 2)
                    return std::nullopt;
                ++padding;
                group <<= 6;
                continue;
            }
            if (padding)
                return std::nullopt;
            int v = value(c);
            if (v < 0)
                return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(v);
        }
        out += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2)
            out += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1)
            out += static_cast<char>(group & 0xFF);
    }
    return out;
}

const std::string* stringMember(const nlohmann::json& object, const char* key) {
    auto member = object.find(key);
    if (member == object.end() || !member->is_string())
        return nullptr;
    return &member->get_ref<const std::string&>();
}

} // namespace

std::string GoogleTokens::formBody(const std::map<std::string, std::string>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty())
            body += '&';
        body += name;
        body += '=';
        body += PercentEncoding::unreserved(value);
    }
    return body;
}

GoogleTokens GoogleTokens::readAnswer(int status, std::string_view body,
                                      std::chrono::system_clock::time_point now) {
    nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        answer = nlohmann::json::object();

    const std::string* accessToken = stringMember(answer, "access_token");
    if (status == 200 && accessToken) {
        GoogleTokens tokens;
        tokens.accessToken = *accessToken;
        double lifetime = 3600;
        if (auto expiresIn = answer.find("expires_in"); expiresIn != answer.end() && expiresIn->is_number())
            lifetime = expiresIn->get<double>();
        // A lifetime beyond what a date holds would overflow; no token lives for decades anyway.
        lifetime = std::clamp(lifetime, -1e9, 1e9);
        tokens.expiresAt = now + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                     std::chrono::duration<double>(lifetime));
        if (const std::string* refresh = stringMember(answer, "refresh_token"))
            tokens.refreshToken = *refresh;
        if (const std::string* idToken = stringMember(answer, "id_token"))
            tokens.address = addressFromIDToken(*idToken);
        return tokens;
    }

    const std::string* error = stringMember(answer, "error");
    if (error && *error == "invalid_grant")
        throw ExchangeError::grantRefused();
    if (const std::string* description = stringMember(answer, "error_description"))
        throw ExchangeError::failed(status, *description);
    throw ExchangeError::failed(status, error ? *error : std::string());
}

std::optional<std::string> GoogleTokens::addressFromIDToken(std::string_view idToken) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= idToken.size()) {
        std::size_t dot = idToken.find('.', start);
        if (dot == std::string_view::npos)
            dot = idToken.size();
        if (dot > start)
            pieces.push_back(idToken.substr(start, dot - start));
        start = dot + 1;
    }
    if (pieces.size() < 2)
        return std::nullopt;
    std::string payload(pieces[1]);
    for (char& c : payload) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
    }
    while (payload.size() % 4 != 0)
        payload += '=';
    auto bytes = decodeBase64(payload);
    if (!bytes)
        return std::nullopt;
    nlohmann::json claims = nlohmann::json::parse(*bytes, nullptr, false);
    if (claims.is_discarded() || !claims.is_object())
        return std::nullopt;
    if (const std::string* email = stringMember(claims, "email"))
        return *email;
    return std::nullopt;
}

} // namespace tolmo
