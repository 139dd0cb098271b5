#pragma once

#include "TolmoFakeHTTPServer/FakeHTTPServer.h"
#include "TolmoGoogle/GoogleClient.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace tolmo::testing {

// A fake of Google's authorization and token endpoints on loopback. It issues one code per authorization
// request, redeems it only with the verifier whose S256 challenge the request carried, and refreshes only
// the refresh tokens it issued and has not revoked.
class FakeGoogle {
public:
    static constexpr const char* clientID = "client-123.apps.example";
    static constexpr const char* clientSecret = "secret-xyz";

    explicit FakeGoogle(std::string email = "ada@example.com");

    // A desktop client file naming this fake's endpoints.
    std::string clientFile() const;
    GoogleClient client() const;

    // A refresh token the fake accepts from now on, as if issued at an earlier sign-in.
    std::string issueRefreshToken();
    void revoke(const std::string& refreshToken);
    // Answers of the token endpoint for refreshes, instead of tokens; empty to go back to tokens.
    void answerRefreshesWith(std::optional<FakeResponse> response);
    void leaveOutRefreshToken(bool leaveOut);
    // Authorization answered as when the user refuses access: the redirect carries an error, no code.
    void refuseConsent(bool refuse);
    // Every access token issued from now on is `token` (a mail server's test token), not a new one each time.
    void issueAccessToken(std::string token);
    // Answers of the token endpoint for code exchanges, instead of tokens; empty to go back to tokens.
    void answerExchangesWith(std::optional<FakeResponse> response);
    void giveNewRefreshTokenOnRefresh(bool give);

    std::size_t tokenRequests() const;
    std::vector<FakeRequest> requests() const { return server_.requests(); }
    // The query of the last authorization request.
    std::map<std::string, std::string> lastAuthorization() const;

    static std::map<std::string, std::string> form(const std::string& body);
    static std::string idToken(const std::string& email);

private:
    FakeResponse handle(const FakeRequest& request);
    FakeResponse authorize(const FakeRequest& request);
    FakeResponse token(const FakeRequest& request);
    std::string newAccessToken(); // under the lock

    std::string email_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> codes_; // code -> challenge
    std::map<std::string, std::string> codeRedirects_;
    std::set<std::string> refreshTokens_;
    std::map<std::string, std::string> lastAuthorization_;
    std::optional<FakeResponse> refreshAnswer_;
    bool leaveOutRefreshToken_ = false;
    bool refuseConsent_ = false;
    std::optional<std::string> accessToken_;
    std::optional<FakeResponse> exchangeAnswer_;
    bool newRefreshTokenOnRefresh_ = false;
    int issued_ = 0;
    FakeHTTPServer server_; // last: it calls back into the members above
};

// The test "browser": follows the authorization address to the fake and its redirect to the listener, on a
// thread of its own; `page` is what the listener answered.
struct TestBrowser {
    std::thread thread;
    std::optional<FakeReply> page;
    std::optional<FakeReply> authorization;

    void open(const std::string& address);
    void join() {
        if (thread.joinable())
            thread.join();
    }
    ~TestBrowser() { join(); }
};

} // namespace tolmo::testing
