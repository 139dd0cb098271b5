#pragma once

#include "TolmoPlatform/Actor.h"
#include "TolmoPlatform/AsyncStream.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tolmo {

// The outcome of the last attempt to reach an account's server.
class AccountReach {
public:
    enum class Kind { failed, notTried, reached };

    // `reason` is in words fit for the user.
    static AccountReach failed(std::string reason) { return AccountReach(Kind::failed, std::move(reason)); }
    static AccountReach notTried() { return AccountReach(Kind::notTried, {}); }
    static AccountReach reached() { return AccountReach(Kind::reached, {}); }

    Kind kind() const { return kind_; }
    const std::string& reason() const { return reason_; } // empty unless failed
    bool operator==(const AccountReach&) const = default;

private:
    AccountReach(Kind kind, std::string reason) : kind_(kind), reason_(std::move(reason)) {}
    Kind kind_;
    std::string reason_;
};

// The state of an account's change watching (IMAP IDLE).
class AccountWatch {
public:
    enum class Kind { unavailable, notTried, watching };

    // `reason` is in words fit for the user.
    static AccountWatch unavailable(std::string reason) {
        return AccountWatch(Kind::unavailable, std::move(reason));
    }
    static AccountWatch notTried() { return AccountWatch(Kind::notTried, {}); }
    static AccountWatch watching() { return AccountWatch(Kind::watching, {}); }

    Kind kind() const { return kind_; }
    const std::string& reason() const { return reason_; } // empty unless unavailable
    bool operator==(const AccountWatch&) const = default;

private:
    AccountWatch(Kind kind, std::string reason) : kind_(kind), reason_(std::move(reason)) {}
    Kind kind_;
    std::string reason_;
};

struct AccountHealthStatus {
    AccountReach reach = AccountReach::notTried();
    AccountWatch watch = AccountWatch::notTried();

    static AccountHealthStatus notTried() { return {}; }
    bool operator==(const AccountHealthStatus&) const = default;
};

// Per account (by the store's account id), whether its server was reached and whether its watching runs,
// followed by any number of observers. An actor; nothing is persisted, so every account starts notTried.
class AccountHealth {
public:
    using Snapshot = std::map<std::int64_t, AccountHealthStatus>;

    explicit AccountHealth(const boost::asio::any_io_executor& executor) : actor_(executor) {}

    // notTried for an account never reported.
    boost::asio::awaitable<AccountHealthStatus> status(std::int64_t accountID);
    // Each changes one part of the account's status and keeps the other.
    boost::asio::awaitable<void> noteReach(const AccountReach& reach, std::int64_t accountID);
    boost::asio::awaitable<void> noteWatch(const AccountWatch& watch, std::int64_t accountID);

    // Every known status now, then again after each change (all accounts each time); a report that
    // changes nothing sends nothing. Unbounded, so a slow reader holds up no report.
    boost::asio::awaitable<AsyncStream<Snapshot>> snapshots();

private:
    void store(std::int64_t accountID, AccountHealthStatus status);
    AccountHealthStatus known(std::int64_t accountID) const;

    Actor actor_;
    Snapshot known_;
    std::vector<AsyncStream<Snapshot>::Continuation> observers_;
};

} // namespace tolmo
