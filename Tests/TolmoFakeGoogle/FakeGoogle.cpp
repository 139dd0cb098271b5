/*
 * Plays an OAuth provider for tests: a GET of the authorization path becomes a redirect carrying a
 * one-time code, and a POST to the token path trades that code, or a refresh token, for JSON
 * tokens. The authorization step files the code's challenge and redirect address, and the token
 * step compares both before it issues anything. Requests come in on the server's connection
 * threads while a test flips switches from its own, so the state they share is guarded by mutex_.
 * One counter, issued_, numbers codes and tokens alike.
 */
#include "TolmoFakeGoogle/FakeGoogle.h"

#include "TolmoGoogle/LoopbackRedirect.h"
#include "TolmoGoogle/PKCE.h"
#include "TolmoShared/Base64.h"
#include "TolmoShared/PercentEncoding.h"

#include <nlohmann/json.hpp>

namespace tolmo::testing {

// The handler captures this. Because server_ is the last member, everything the handler touches
// exists before a connection can arrive, and the server's threads are joined before any of it is
// destroyed.
FakeGoogle::FakeGoogle(std::string email)
    : email_(std::move(email)), server_([this](const FakeRequest& request) { return handle(request); }) {}

std::string FakeGoogle::clientFile() const {
    nlohmann::json file = {{"installed",
                            {{"client_id", clientID},
                             {"project_id", "tolmo-test"},
                             {"auth_uri", server_.address("/o/oauth2/auth")},
                             {"token_uri", server_.address("/token")},
                             {"client_secret", clientSecret},
                             {"redirect_uris", {"http://localhost"}}}}};
    return file.dump();
}

GoogleClient FakeGoogle::client() const {
    return GoogleClient::read(clientFile(), true);
}

std::string FakeGoogle::issueRefreshToken() {
    std::lock_guard lock(mutex_);
    // The number comes from the shared counter, so the first call on a new fake gives
    // "1//earlier-1". Storing the token in refreshTokens_ is what makes a later refresh accept it.
    std::string token = "1//earlier-" + std::to_string(++issued_);
    refreshTokens_.insert(token);
    return token;
}

void FakeGoogle::revoke(const std::string& refreshToken) {
    std::lock_guard lock(mutex_);
    // Erasing a token that is not in the set changes nothing. A refresh with an erased token gets
    // 400 invalid_grant, unless a prepared refresh answer is set.
    refreshTokens_.erase(refreshToken);
}

void FakeGoogle::answerRefreshesWith(std::optional<FakeResponse> response) {
    std::lock_guard lock(mutex_);
    refreshAnswer_ = std::move(response);
}

void FakeGoogle::leaveOutRefreshToken(bool leaveOut) {
    std::lock_guard lock(mutex_);
    leaveOutRefreshToken_ = leaveOut;
}

void FakeGoogle::refuseConsent(bool refuse) {
    std::lock_guard lock(mutex_);
    refuseConsent_ = refuse;
}

void FakeGoogle::issueAccessToken(std::string token) {
    std::lock_guard lock(mutex_);
    accessToken_ = std::move(token);
}

void FakeGoogle::answerExchangesWith(std::optional<FakeResponse> response) {
    std::lock_guard lock(mutex_);
    exchangeAnswer_ = std::move(response);
}

void FakeGoogle::giveNewRefreshTokenOnRefresh(bool give) {
    std::lock_guard lock(mutex_);
    newRefreshTokenOnRefresh_ = give;
}

std::size_t FakeGoogle::tokenRequests() const {
    // Counts from the server's record, so refused requests and those given a prepared answer count
    // too. The record has its own lock, so mutex_ is not taken.
    std::size_t count = 0;
    for (const auto& request : server_.requests())
        count += request.path() == "/token";
    return count;
}

std::map<std::string, std::string> FakeGoogle::lastAuthorization() const {
    std::lock_guard lock(mutex_);
    return lastAuthorization_;
}

std::map<std::string, std::string> FakeGoogle::form(const std::string& body) {
    std::map<std::string, std::string> fields;
    // A form body has the syntax of a URL query, so "a=1&b=2" is handed to the query parser as
    // "/?a=1&b=2".
    for (const auto& [name, value] : LoopbackRedirect::queryParameters("/?" + body))
        fields[name] = value;
    return fields;
}

std::string FakeGoogle::idToken(const std::string& email) {
    std::string payload = nlohmann::json{{"iss", "https://accounts.example"}, {"email", email}}.dump();
    auto encode = [](const std::string& text) {
        return Base64::encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                              Base64::Alphabet::url);
    };
    // Header, payload and signature are joined by dots as in a JWT. The signature is fixed text,
    // not computed from the other two, so the token only suits a reader that takes the claims
    // without verifying it.
    return encode("{\"alg\":\"RS256\"}") + "." + encode(payload) + ".c2lnbmF0dXJl";
}

FakeResponse FakeGoogle::handle(const FakeRequest& request) {
    // Path and method must both match: a GET of "/token" falls through to the 404 just as an
    // unknown path does.
    if (request.path() == "/o/oauth2/auth" && request.method == "GET")
        return authorize(request);
    if (request.path() == "/token" && request.method == "POST")
        return token(request);
    return FakeResponse::json(404, "{\"error\":\"not_found\"}");
}

FakeResponse FakeGoogle::authorize(const FakeRequest& request) {
    auto query = LoopbackRedirect::queryParameters(request.target);
    std::lock_guard lock(mutex_);
    // Stored before the checks, so a test can inspect a refused request too. The copy also
    // precedes the lookups with [], which add empty entries to query for names that were not sent.
    lastAuthorization_ = query;
    if (query["client_id"] != clientID || query["response_type"] != "code" ||
        query["code_challenge_method"] != "S256")
        return FakeResponse::json(400, "{\"error\":\"invalid_request\"}");
    FakeResponse response;
    response.status = 302;
    response.contentType = "text/html";
    // A refusal is still a 302 to the client's address and returns its state, but no code is
    // created and the counter does not move.
    if (refuseConsent_) {
        response.headers = {{"Location", query["redirect_uri"] + "?error=access_denied&state=" +
                                             PercentEncoding::unreserved(query["state"])}};
        return response;
    }
    std::string code = "4/code-" + std::to_string(++issued_);
    // Both entries are filed under the code, so that an exchange can be held to the same challenge
    // and the same redirect address.
    codes_[code] = query["code_challenge"];
    codeRedirects_[code] = query["redirect_uri"];
    response.headers = {{"Location", query["redirect_uri"] +
                                         "?state=" + PercentEncoding::unreserved(query["state"]) +
                                         "&code=" + PercentEncoding::unreserved(code) + "&scope=email"}};
    return response;
}

std::string FakeGoogle::newAccessToken() {
    // The caller already holds mutex_, which is not recursive, so locking here would deadlock. A
    // fixed token leaves the counter alone.
    return accessToken_ ? *accessToken_ : "ya29.access-" + std::to_string(++issued_);
}

FakeResponse FakeGoogle::token(const FakeRequest& request) {
    auto fields = form(request.body);
    // Held until the answer is built, so of two simultaneous exchanges of one code only one can
    // succeed.
    std::lock_guard lock(mutex_);
    if (request.header("content-type") != "application/x-www-form-urlencoded" ||
        fields["client_id"] != clientID || fields["client_secret"] != clientSecret)
        return FakeResponse::json(401,
                                  "{\"error\":\"invalid_client\",\"error_description\":\"Unauthorized\"}");
    const std::string lifetime = "3599";
    if (fields["grant_type"] == "authorization_code") {
        // A prepared answer is returned before the code is looked up, so the code stays redeemable
        // once the answer is cleared.
        if (exchangeAnswer_)
            return *exchangeAnswer_;
        auto code = codes_.find(fields["code"]);
        // The end check must come first, since the next condition reads code->second. A failed
        // attempt leaves the code in place, and a correct exchange can still follow.
        if (code == codes_.end() || PKCE(fields["code_verifier"]).challenge() != code->second ||
            codeRedirects_[fields["code"]] != fields["redirect_uri"])
            return FakeResponse::json(400,
                                      "{\"error\":\"invalid_grant\",\"error_description\":\"Bad Request\"}");
        // Makes the code single-use: repeating the exchange gets 400.
        codes_.erase(code);
        // Drawn before the access token: on a new fake the code is number 1, this is
        // "1//refresh-2" and the access token "ya29.access-3". It is accepted later even if the
        // answer leaves it out.
        std::string refresh = "1//refresh-" + std::to_string(++issued_);
        refreshTokens_.insert(refresh);
        nlohmann::json answer = {{"access_token", newAccessToken()},
                                 {"expires_in", 3599},
                                 {"scope", "email openid"},
                                 {"token_type", "Bearer"},
                                 {"id_token", idToken(email_)}};
        if (!leaveOutRefreshToken_)
            answer["refresh_token"] = refresh;
        return FakeResponse::json(200, answer.dump());
    }
    if (fields["grant_type"] == "refresh_token") {
        if (refreshAnswer_)
            return *refreshAnswer_;
        if (!refreshTokens_.count(fields["refresh_token"]))
            return FakeResponse::json(
                400,
                "{\"error\":\"invalid_grant\",\"error_description\":\"Token has been expired or revoked.\"}");
        nlohmann::json answer = {
            {"access_token", newAccessToken()}, {"expires_in", 3599}, {"token_type", "Bearer"}};
        if (newRefreshTokenOnRefresh_)
            answer["refresh_token"] = "1//rotated-" + std::to_string(++issued_);
        return FakeResponse::json(200, answer.dump());
    }
    return FakeResponse::json(400, "{\"error\":\"unsupported_grant_type\"}");
}

void TestBrowser::open(const std::string& address) {
    // The address is copied because the thread can outlive the argument. Read page and
    // authorization only after join, and join before opening again, since assigning to a running
    // std::thread terminates the program.
    thread = std::thread([this, address] {
        authorization = httpGet(address);
        if (!authorization || authorization->status != 302)
            return;
        // The key is lower case because httpGet lowercases header names. An answer other than 302
        // never gets here and leaves page empty.
        page = httpGet(authorization->headers["location"]);
    });
}

} // namespace tolmo::testing
