#pragma once

#include "TolmoGoogle/GoogleClient.h"
#include "TolmoGoogle/GoogleTokens.h"
#include "TolmoGoogle/PKCE.h"
#include "TolmoPlatform/Clock.h"

#include <boost/asio/any_io_executor.hpp>
#include <functional>
#include <memory>

namespace tolmo {

// One interactive sign-in: the authorization-code grant with PKCE, answered through the loopback listener.
class GoogleSignIn {
public:
    using SignInError = tolmo::SignInError;
    // Opens the address in the user's browser; called once, before the wait begins.
    using OpenBrowser = std::function<void(const std::string& address)>;

    struct Options {
        bool allowLoopbackHTTP = false; // see GoogleClient::read
        Clock::Duration answerTimeLimit = std::chrono::minutes(10);
    };

    GoogleSignIn(GoogleClient client, std::shared_ptr<HTTPTransport> transport, WallClock now,
                 boost::asio::any_io_executor executor, std::shared_ptr<Clock> clock, Options options);

    // Tokens with a refresh token and the account's address. Fails with ListenError, SignInError, or the
    // token endpoint's or transport's error.
    boost::asio::awaitable<GoogleTokens> run(OpenBrowser openBrowser) const;

    // The authorization endpoint with its query replaced by the request's nine items.
    std::string authorizationURL(const std::string& redirectURI, const PKCE& pkce,
                                 const std::string& state) const;

private:
    GoogleClient client_;
    std::shared_ptr<HTTPTransport> transport_;
    WallClock now_;
    boost::asio::any_io_executor executor_;
    std::shared_ptr<Clock> clock_;
    Options options_;
};

} // namespace tolmo
