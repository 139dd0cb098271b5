/*
 * Keeps one shared IMAP server per stored account id and closes servers on request. Lookups fill
 * the map under the mutex; removal and shutdown take entries out under that same mutex, then wait
 * for the closes with it released. A lookup that comes during a close therefore builds a new
 * server.
 */
#include "TolmoMail/Engine/MailServers.h"

#include "TolmoPlatform/Task.h"

#include <boost/asio/this_coro.hpp>
#include <vector>

namespace tolmo {

namespace asio = boost::asio;

std::shared_ptr<MailServers> MailServers::oauth(AccessToken token, MakeSignedIn make) {
    return std::make_shared<MailServers>(
        [token = std::move(token), make = std::move(make)](const AccountRecord& account) {
            // Holds its own copies of the token source and the address, because `account` is only
            // a reference and connections sign in after this call has returned.
            Credential credential = [token, address = account.address]() -> asio::awaitable<MailCredential> {
                auto fresh = co_await token(address);
                co_return OAuthCredential{address, std::move(fresh)};
            };
            return make(account, std::move(credential));
        });
}

std::shared_ptr<imap::MailServer> MailServers::server(const AccountRecord& account) {
    if (!account.id)
        return make_(account);
    std::lock_guard lock(mutex_);
    // An unknown id adds a null slot, filled before the lock goes, so two lookups at once get the
    // same server.
    auto& server = made_[*account.id];
    if (!server)
        server = make_(account);
    return server;
}

asio::awaitable<void> MailServers::remove(std::int64_t accountID) {
    std::shared_ptr<imap::MailServer> server;
    {
        std::lock_guard lock(mutex_);
        auto found = made_.find(accountID);
        if (found == made_.end())
            co_return;
        server = std::move(found->second);
        made_.erase(found);
    }
    co_await server->close();
}

asio::awaitable<void> MailServers::closeAll() {
    std::map<std::int64_t, std::shared_ptr<imap::MailServer>> servers;
    {
        std::lock_guard lock(mutex_);
        servers.swap(made_);
    }
    auto executor = co_await asio::this_coro::executor;
    std::vector<Task<void>> closing;
    for (auto& [accountID, server] : servers)
        closing.push_back(Task<void>::start(executor, [server]() { return server->close(); }));
    for (auto& each : closing)
        co_await each.value();
}

} // namespace tolmo
