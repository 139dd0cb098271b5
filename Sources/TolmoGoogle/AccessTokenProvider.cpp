/*
 * Serves access tokens from a per-address cache and refreshes them through a shared task when they
 * run low. accessToken() looks in cached_, then in refreshing_, and starts refresh() if neither
 * helps; refresh() writes cached_ and clears its refreshing_ entry. The public calls go through
 * the actor, and refresh() runs on the actor's executor, as both touch the same maps.
 */
#include "TolmoGoogle/AccessTokenProvider.h"

#include "TolmoCommon/Log.h"

namespace tolmo {

namespace asio = boost::asio;

namespace {

const Log log{"AccessTokenProvider"};
constexpr auto minimumLifetime = std::chrono::seconds(60);

} // namespace

AccessTokenProvider::AccessTokenProvider(const asio::any_io_executor& executor, GoogleClient client,
                                         TokenStore store, std::shared_ptr<HTTPTransport> transport,
                                         WallClock now)
    : actor_(executor), client_(std::move(client)), store_(std::move(store)),
      transport_(std::move(transport)), now_(std::move(now)) {}

asio::awaitable<void> AccessTokenProvider::remember(GoogleTokens tokens, std::string address) {
    return actor_.run(
        [this, tokens = std::move(tokens), address = std::move(address)]() -> asio::awaitable<void> {
            cached_[address] = tokens;
            co_return;
        });
}

asio::awaitable<void> AccessTokenProvider::invalidate(std::string address) {
    return actor_.run([this, address = std::move(address)]() -> asio::awaitable<void> {
        cached_.erase(address);
        co_return;
    });
}

asio::awaitable<std::string> AccessTokenProvider::accessToken(std::string address) {
    return actor_.run([this, address = std::move(address)]() -> asio::awaitable<std::string> {
        if (auto found = cached_.find(address); found != cached_.end()) {
            // Strictly more than a minute must remain: 61 seconds returns the cached token,
            // exactly 60 goes on to a refresh.
            if (found->second.expiresAt - now_() > minimumLifetime)
                co_return found->second.accessToken;
        }
        auto running = refreshing_.find(address);
        if (running == refreshing_.end()) {
            auto task = Task<GoogleTokens>::start(
                actor_.executor(), [self = shared_from_this(), address]() { return self->refresh(address); });
            // A refresh that failed before its first wait has already ended; nothing to join.
            if (!task.isFinished())
                running = refreshing_.emplace(address, task).first;
            else
                co_return (co_await task.value()).accessToken;
        }
        // Copied out of the map, because refresh() erases the entry when it ends, while callers
        // here may still be waiting on the task.
        Task<GoogleTokens> task = running->second;
        co_return (co_await task.value()).accessToken;
    });
}

asio::awaitable<GoogleTokens> AccessTokenProvider::refresh(std::string address) {
    // The task itself settles the provider's state, so the outcome is recorded even when every caller
    // stopped waiting.
    try {
        auto refreshToken = store_.token(address);
        if (!refreshToken)
            throw TokenError::signInRequired(address);
        GoogleTokens tokens;
        try {
            tokens = co_await GoogleTokens::refresh(*refreshToken, client_, *transport_, now_());
        } catch (const ExchangeError& error) {
            // Only a refused grant is turned into a need to sign in again; other exchange errors
            // and transport failures pass through unchanged.
            if (error.kind() != ExchangeError::Kind::grantRefused)
                throw;
            log.notice({"the saved sign-in was refused for ", logPrivate(address)});
            throw TokenError::signInRequired(address);
        }
        cached_[address] = tokens;
        refreshing_.erase(address);
        co_return tokens;
    } catch (...) {
        // A failed refresh must leave the map too, or later callers would join the ended task and
        // get its old error. Erasing does nothing when the failure came before accessToken()
        // stored the entry.
        refreshing_.erase(address);
        throw;
    }
}

} // namespace tolmo
