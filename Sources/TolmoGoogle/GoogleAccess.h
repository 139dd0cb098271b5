#pragma once

#include "TolmoGoogle/AccessTokenProvider.h"
#include "TolmoGoogle/GoogleSignIn.h"
#include "TolmoGoogle/TokenStore.h"
#include "TolmoPlatform/Actor.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace tolmo {

// The one entry to Google for the rest of the system: the installed client file, interactive sign-in and
// access tokens per account address. A sign-in waiting for the browser does not hold up token requests.
class GoogleAccess {
public:
    using AccessError = tolmo::AccessError;

    GoogleAccess(const boost::asio::any_io_executor& executor, std::filesystem::path clientFile,
                 TokenStore tokens, std::shared_ptr<HTTPTransport> transport, WallClock now,
                 std::shared_ptr<Clock> clock, GoogleSignIn::Options options = {});

    // Whether a client is cached or the installed file reads; never fails.
    boost::asio::awaitable<bool> hasClient();
    // Checks the chosen file and copies its bytes over the installed one, atomically and private to the user.
    boost::asio::awaitable<void> install(std::filesystem::path chosenFile);
    // Signs a new account in and returns its address; the refresh token goes to the keyring.
    boost::asio::awaitable<std::string> signIn(GoogleSignIn::OpenBrowser openBrowser);
    boost::asio::awaitable<std::string> accessToken(std::string address);
    // Removes the address's refresh token; one that is not there counts as removed.
    boost::asio::awaitable<void> forget(std::string address);

private:
    GoogleClient obtainClient();
    std::shared_ptr<AccessTokenProvider> tokenProvider(const GoogleClient& client);

    Actor actor_;
    boost::asio::any_io_executor executor_;
    std::filesystem::path clientFile_;
    TokenStore tokens_;
    std::shared_ptr<HTTPTransport> transport_;
    WallClock now_;
    std::shared_ptr<Clock> clock_;
    GoogleSignIn::Options options_;
    std::shared_ptr<AccessTokenProvider> provider_;
    std::optional<GoogleClient> client_;
};

} // namespace tolmo
