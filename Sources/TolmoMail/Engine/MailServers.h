#pragma once

// One mail server per account for the life of the process, so the sync engine, the message actions and the
// IDLE watches share the account's connection pool. Lookups come from any task on any thread; removing and
// closing take the servers out under the lock and wait for their closes outside it.

#include "TolmoIMAP/Server/MailServer.h"
#include "TolmoStore/AccountRecord.h"

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tolmo {

class MailServers {
public:
    // Makes a new server for an account; runs under the lock, so it must be quick and not call back.
    using Make = std::function<std::shared_ptr<imap::MailServer>(const AccountRecord&)>;
    // What a connection signs in with, asked anew each time one signs in.
    using Credential = std::function<boost::asio::awaitable<MailCredential>()>;
    // Makes the IMAP server of the account's host, port and security that signs in with `credential`.
    using MakeSignedIn = std::function<std::shared_ptr<imap::MailServer>(const AccountRecord&, Credential)>;
    // The account address's current access token.
    using AccessToken = std::function<boost::asio::awaitable<std::string>(std::string address)>;

    explicit MailServers(Make make) : make_(std::move(make)) {}

    // Servers that sign in with OAuth as the account's address, a fresh access token at every sign-in; a
    // failure to get one fails that sign-in.
    static std::shared_ptr<MailServers> oauth(AccessToken token, MakeSignedIn make);

    // Never fails. An account without an id gets a new server each time, which the cache does not keep.
    std::shared_ptr<imap::MailServer> server(const AccountRecord& account);
    // Returns once the account's server, if one was made, is closed.
    boost::asio::awaitable<void> remove(std::int64_t accountID);
    // Returns once every cached server is closed, side by side; a later lookup makes a new one.
    boost::asio::awaitable<void> closeAll();

private:
    Make make_;
    std::mutex mutex_;
    std::map<std::int64_t, std::shared_ptr<imap::MailServer>> made_;
};

} // namespace tolmo
