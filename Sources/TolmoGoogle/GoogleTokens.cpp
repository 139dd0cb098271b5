/*
 * Makes the two requests to the token endpoint, redeeming a code and renewing an access token.
 * Both build their form fields and hand them to post, which sends them and passes the answer to
 * GoogleTokens::readAnswer with the secrets that must not reach an error text. The transport is
 * held by reference, so it must live until the awaited call ends.
 */
#include "TolmoGoogle/GoogleTokens.h"

#include "TolmoShared/PercentEncoding.h"

namespace tolmo {

namespace {

boost::asio::awaitable<GoogleTokens> post(std::map<std::string, std::string> fields, std::string endpoint,
                                          HTTPTransport& transport,
                                          std::chrono::system_clock::time_point now) {
    std::vector<std::string> secrets;
    // The two grants carry different secrets, so absent names are passed over. A new secret field
    // must be added here, or an echo of it would stay in the error text. The client id is not
    // treated as secret.
    for (const char* name : {"code", "code_verifier", "client_secret", "refresh_token"}) {
        if (auto field = fields.find(name); field != fields.end()) {
            secrets.push_back(field->second);
            // The endpoint may quote the form as received, where a secret with encoded characters
            // no longer matches its plain text.
            secrets.push_back(PercentEncoding::unreserved(field->second)); // as the form carried it
        }
    }
    HTTPRequest request;
    request.url = std::move(endpoint);
    request.method = "POST";
    request.timeout = std::chrono::seconds(60);
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.setBody(GoogleTokens::formBody(fields));
    HTTPResponse response = co_await transport.send(std::move(request));
    // The views point into `secrets`, which this coroutine keeps alive across the wait. They are
    // made after the last push_back, since a growing vector moves its strings. `now` dates from
    // before the request, so the expiry comes out slightly early rather than late.
    co_return GoogleTokens::readAnswer(response.status, response.text(), now,
                                       std::vector<std::string_view>(secrets.begin(), secrets.end()));
}

} // namespace

boost::asio::awaitable<GoogleTokens> GoogleTokens::exchange(std::string code, std::string verifier,
                                                            std::string redirectURI, GoogleClient client,
                                                            HTTPTransport& transport,
                                                            std::chrono::system_clock::time_point now) {
    // The endpoint hashes the verifier and compares it with the challenge from the authorization
    // address, so both must come from the same PKCE value.
    std::map<std::string, std::string> fields{
        {"grant_type", "authorization_code"},   {"code", std::move(code)},
        {"code_verifier", std::move(verifier)}, {"redirect_uri", std::move(redirectURI)},
        {"client_id", client.clientID},         {"client_secret", client.clientSecret},
    };
    co_return co_await post(std::move(fields), client.tokenEndpoint, transport, now);
}

boost::asio::awaitable<GoogleTokens> GoogleTokens::refresh(std::string refreshToken, GoogleClient client,
                                                           HTTPTransport& transport,
                                                           std::chrono::system_clock::time_point now) {
    // Neither redirect URI nor verifier belongs to this grant. The answer often has no new refresh
    // token; the result's is then empty and the caller must keep the one it has.
    std::map<std::string, std::string> fields{
        {"grant_type", "refresh_token"},
        {"refresh_token", std::move(refreshToken)},
        {"client_id", client.clientID},
        {"client_secret", client.clientSecret},
    };
    co_return co_await post(std::move(fields), client.tokenEndpoint, transport, now);
}

} // namespace tolmo
