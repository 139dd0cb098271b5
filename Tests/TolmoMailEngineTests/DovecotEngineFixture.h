#pragma once

// The engine over a real store and a real Dovecot laid out like Gmail, signed in with a password over TLS.
// Every test of a process shares the one server, so a test reads what it expects of a folder from the
// server itself (through doveadm, not our client) rather than from what it put there.

#include "EngineFixture.h"
#include "TolmoIMAPTests/Server/GmailLikeDovecot.h"
#include "TolmoMail/Engine/MailSyncEngine.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace tolmo::testing {

// One message as doveadm reports it in one folder.
struct ServerCopy {
    std::int64_t uid = 0;
    MessageFlags flags;
    std::string messageID;
};

// A word the shell reads back unchanged.
inline std::string shellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char each : word)
        quoted += each == '\'' ? std::string("'\\''") : std::string(1, each);
    return quoted + "'";
}

struct DovecotEngineFixture : EngineFixture {
    void SetUp() override {
        if (imap::test::gmailLikeDovecotPort() == 0)
            GTEST_SKIP() << "scripts/dovecot-test-server did not start";
        dovecot = imap::test::gmailLikeMailServer();
        otherConnection = imap::test::gmailLikeMailServer();
        servers[accountID] = dovecot;
    }
    void TearDown() override {
        for (auto& [id, each] : servers)
            run(each->close());
        if (otherConnection)
            run(otherConnection->close());
    }

    std::int64_t accountID = addAccount();
    std::shared_ptr<imap::IMAPMailServer> dovecot, otherConnection;
    std::map<std::int64_t, std::shared_ptr<imap::MailServer>> servers; // by account id
    MailSyncEngine::ServerLookup lookup =
        [this](const AccountRecord& account) -> std::shared_ptr<imap::MailServer> {
        return servers.at(*account.id);
    };
    std::shared_ptr<MailSyncEngine> engine = std::make_shared<MailSyncEngine>(
        context.get_executor(), store, lookup, depth, [this] { return now; });
    const std::chrono::system_clock::time_point recently = now - 48h;

    // The pool keeps its connections reading on the loop between leases, so the loop never runs dry: each
    // operation runs it until that operation ends.
    template <typename T> T run(boost::asio::awaitable<T> operation) {
        return runBlocking(context, [&operation] { return std::move(operation); });
    }
    void sync(std::int64_t account) {
        auto stored = run(store.account(account));
        run(engine->sync(std::move(*stored)));
    }
    void sync() { sync(accountID); }

    // Delivered by another connection, as another client of the account would; its UID in `path`.
    std::int64_t deliver(const std::string& path, const std::string& subject) {
        const auto bytes = rawMessage(subject, "<" + subject + "@x.org>");
        auto uid = run(otherConnection->withWriterValue<std::optional<std::int64_t>>(
            path, [&](imap::MailServerWriter& writer) -> boost::asio::awaitable<std::optional<std::int64_t>> {
                const MessageFlags unflagged;
                co_return co_await writer.append(bytes, path, unflagged, recently);
            }));
        return uid.value();
    }

    std::map<std::string, FolderRecord> storedFolders(std::int64_t account) {
        std::map<std::string, FolderRecord> folders;
        for (auto& folder : run(store.folders(account)))
            folders.emplace(folder.path, folder);
        return folders;
    }
    std::map<std::string, FolderRecord> storedFolders() { return storedFolders(accountID); }
    std::set<std::int64_t> storedUIDs(const FolderRecord& folder) {
        std::set<std::int64_t> uids;
        for (const auto& [uid, flags] : run(store.storedFlags(*folder.id)))
            uids.insert(uid);
        return uids;
    }

    // The store against the server after a pass: the same folders, and in each selectable one the same
    // UIDs with the same flags.
    void expectStoreMatchesServer(std::int64_t account, const std::string& user) {
        std::set<std::string> paths;
        for (const auto& [path, folder] : storedFolders(account)) {
            paths.insert(path);
            if (!folder.isSelectable)
                continue;
            MailStore::FlagChanges onServer;
            for (const auto& copy : serverCopies(user, path))
                onServer[copy.uid] = copy.flags;
            EXPECT_EQ(run(store.storedFlags(*folder.id)), onServer) << path;
        }
        EXPECT_EQ(paths, serverFolders(user));
    }

    // What `user`'s folder (its path as IMAP names it) holds on the server, by doveadm; fails the test when
    // doveadm does or the server has no such folder.
    static std::vector<ServerCopy> serverCopies(const std::string& user, const std::string& path) {
        const auto listed = serverFolderNames(user);
        const auto named = listed.find(path);
        EXPECT_NE(named, listed.end()) << "no folder " << path;
        if (named == listed.end())
            return {};
        // doveadm names folders in UTF-8, and answers an unknown one with nothing rather than a failure.
        auto table = DovecotTestServer::gmailLike().doveadm("-f tab fetch -u " + shellQuoted(user) +
                                                            " 'uid flags hdr.message-id' mailbox " +
                                                            shellQuoted(named->second) + " all");
        EXPECT_TRUE(table) << "doveadm fetch of " << path;
        std::vector<ServerCopy> copies;
        for (const auto& line : rows(table.value_or(""))) {
            std::istringstream columns(line);
            std::string uid, flags, messageID;
            std::getline(columns, uid, '\t');
            std::getline(columns, flags, '\t');
            std::getline(columns, messageID);
            copies.push_back(
                {std::stoll(uid),
                 {flags.find("\\Seen") != std::string::npos, flags.find("\\Flagged") != std::string::npos,
                  flags.find("\\Answered") != std::string::npos},
                 messageID});
        }
        return copies;
    }
    // The copy of the message with `messageID` in the folder, if the server holds one.
    static std::optional<ServerCopy> serverCopy(const std::string& user, const std::string& path,
                                                const std::string& messageID) {
        for (auto& each : serverCopies(user, path))
            if (each.messageID == messageID)
                return each;
        return std::nullopt;
    }
    // Every folder the server lists for `user`, selectable or not, by its IMAP path.
    static std::set<std::string> serverFolders(const std::string& user) {
        std::set<std::string> paths;
        for (const auto& [path, name] : serverFolderNames(user))
            paths.insert(path);
        return paths;
    }

private:
    // The lines of a doveadm table after its column names.
    static std::vector<std::string> rows(const std::string& table) {
        std::vector<std::string> lines;
        std::istringstream input(table);
        std::string line;
        std::getline(input, line);
        while (std::getline(input, line))
            lines.push_back(line);
        return lines;
    }
    // From each folder's IMAP path (modified UTF-7) to its name in UTF-8; both listings come in one order.
    static std::map<std::string, std::string> serverFolderNames(const std::string& user) {
        const auto& server = DovecotTestServer::gmailLike();
        auto paths = server.doveadm("-f tab mailbox list -7 -u " + shellQuoted(user));
        auto names = server.doveadm("-f tab mailbox list -u " + shellQuoted(user));
        EXPECT_TRUE(paths && names) << "doveadm mailbox list";
        const auto pathRows = rows(paths.value_or("")), nameRows = rows(names.value_or(""));
        EXPECT_EQ(pathRows.size(), nameRows.size());
        std::map<std::string, std::string> folders;
        for (std::size_t index = 0; index < std::min(pathRows.size(), nameRows.size()); ++index)
            folders.emplace(pathRows[index], nameRows[index]);
        return folders;
    }
};

} // namespace tolmo::testing
