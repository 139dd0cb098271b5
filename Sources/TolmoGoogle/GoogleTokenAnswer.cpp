/*
 * Writes the token request's form and interprets what comes back. readAnswer parses the body
 * leniently, builds tokens from a 200 answer with an access token, and throws an ExchangeError for
 * anything else, with sent secrets removed from its text. The account's address is taken from the
 * identity token when that can be decoded.
 */
#include "TolmoGoogle/GoogleTokens.h"
#include "TolmoShared/Base64.h"
#include "TolmoShared/PercentEncoding.h"
#include "TolmoShared/Redaction.h"
#include "TolmoShared/TextPieces.h"

#include <algorithm>
#include <nlohmann/json.hpp>

// The token endpoint's form and answers, apart from the requests themselves.

namespace tolmo {

namespace {

// Points into `object`, so the result must not outlive it. A member of another type counts as
// missing.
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
        // Names are written unencoded, so they must be plain form keys; values may hold anything.
        body += name;
        body += '=';
        body += PercentEncoding::unreserved(value);
    }
    return body;
}

GoogleTokens GoogleTokens::readAnswer(int status, std::string_view body,
                                      std::chrono::system_clock::time_point now,
                                      const std::vector<std::string_view>& sentSecrets) {
    // Parsing without exceptions lets a body that is not JSON, such as a proxy's HTML page, become
    // an empty object and end as a failure that still carries the status.
    nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        answer = nlohmann::json::object();

    const std::string* accessToken = stringMember(answer, "access_token");
    if (status == 200 && accessToken) {
        GoogleTokens tokens;
        tokens.accessToken = *accessToken;
        // One hour applies when the answer gives no numeric lifetime.
        double lifetime = 3600;
        if (auto expiresIn = answer.find("expires_in"); expiresIn != answer.end() && expiresIn->is_number())
            lifetime = expiresIn->get<double>();
        // A lifetime beyond what a date holds would overflow; no token lives for decades anyway.
        lifetime = std::clamp(lifetime, -1e9, 1e9);
        // The limit of 1e9 seconds is about 31 years. On a nanosecond clock that is 1e18 ticks,
        // which added to today's roughly 1.8e18 stays below the 64-bit maximum of about 9.2e18.
        tokens.expiresAt = now + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                     std::chrono::duration<double>(lifetime));
        if (const std::string* refresh = stringMember(answer, "refresh_token"))
            tokens.refreshToken = *refresh;
        if (const std::string* idToken = stringMember(answer, "id_token"))
            tokens.address = addressFromIDToken(*idToken);
        return tokens;
    }

    const std::string* error = stringMember(answer, "error");
    // This code means the grant itself is expired or revoked, so it gets an error of its own:
    // repeating the request cannot help.
    if (error && *error == "invalid_grant")
        throw ExchangeError::grantRefused();
    // The endpoint's words reach the log with the error: an echo of what we sent must not.
    if (const std::string* description = stringMember(answer, "error_description"))
        throw ExchangeError::failed(status, redactingSecrets(*description, sentSecrets));
    // With no description the short error code serves as text, and with neither the text is empty.
    throw ExchangeError::failed(status, error ? redactingSecrets(*error, sentSecrets) : std::string());
}

std::optional<std::string> GoogleTokens::addressFromIDToken(std::string_view idToken) {
    std::vector<std::string_view> pieces = nonEmptyPieces(idToken, '.');
    // The token is header.payload.signature; the payload is the second piece, so two are enough.
    if (pieces.size() < 2)
        return std::nullopt;
    std::string payload(pieces[1]);
    // The payload is base64url without padding, while the decoder gets the standard alphabet: "-"
    // and "_" are mapped back, and 10 characters gain "==" to reach 12.
    for (char& c : payload) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
    }
    while (payload.size() % 4 != 0)
        payload += '=';
    auto bytes = Base64::decode(payload);
    if (!bytes)
        return std::nullopt;
    nlohmann::json claims = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    // An unreadable token yields no address instead of an error, leaving the caller to decide
    // whether it needs one.
    if (claims.is_discarded() || !claims.is_object())
        return std::nullopt;
    if (const std::string* email = stringMember(claims, "email"))
        return *email;
    return std::nullopt;
}

} // namespace tolmo
