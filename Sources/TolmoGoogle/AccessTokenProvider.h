#pragma once

#include "TolmoGoogle/GoogleClient.h"
#include "TolmoGoogle/GoogleTokens.h"
#include "TolmoGoogle/TokenStore.h"
#include "TolmoPlatform/Actor.h"
#include "TolmoPlatform/Task.h"

#include <map>
#include <memory>
#include <string>

namespace tolmo {

// Hands out access tokens per account address: a cached one while it has more than 60 seconds left,
// otherwise one refresh with the stored refresh token, shared by every caller that asks meanwhile.
// Made with std::make_shared: a running refresh keeps its provider alive.
class AccessTokenProvider : public std::enable_shared_from_this<AccessTokenProvider> {
public:
    using TokenError = tolmo::TokenError;

    AccessTokenProvider(const boost::asio::any_io_executor& executor, GoogleClient client, TokenStore store,
                        std::shared_ptr<HTTPTransport> transport, WallClock now);

    // Caches the tokens of a sign-in so the first requests need no refresh.
    boost::asio::awaitable<void> remember(GoogleTokens tokens, std::string address);
    // Fails with TokenError::signInRequired, KeychainError, ExchangeError::failed or a transport error.
    boost::asio::awaitable<std::string> accessToken(std::string address);
    // Drops the cached tokens, so the next request refreshes.
    boost::asio::awaitable<void> invalidate(std::string address);

private:
    // Runs as a task of its own on the actor's executor: a caller that stops waiting does not stop it.
    boost::asio::awaitable<GoogleTokens> refresh(std::string address);

    Actor actor_;
    GoogleClient client_;
    TokenStore store_;
    std::shared_ptr<HTTPTransport> transport_;
    WallClock now_;
    std::map<std::string, GoogleTokens> cached_;
    std::map<std::string, Task<GoogleTokens>> refreshing_;
};

} // namespace tolmo
