#pragma once

// The sync engine over a real store and the real Dovecot laid out like Gmail, signed in as the application
// signs in: XOAUTH2 over TLS, each sign-in with an access token that Google access refreshes at a fake of
// Google's token endpoint on loopback. Every command the engine's connections send is recorded. Every test
// of a process shares the one server, so what a test expects of a shared folder it reads from the server
// itself (through doveadm, not our client, where the server's word is checked); a test that changes
// folders makes folders of its own. Stand-ins replace an account's server where a test needs one: a
// scripted wrapper that holds writes back, another user's server.

#include "EngineFixture.h"
#include "TolmoFakeHTTPServer/FakeHTTPServer.h"
#include "TolmoGoogle/GoogleAccess.h"
#include "TolmoIMAPTests/Server/GmailLikeDovecot.h"
#include "TolmoMail/Engine/MailServers.h"
#include "TolmoMail/Engine/MailSyncEngine.h"
#include "TolmoPlatform/CurlHTTPTransport.h"
#include "TolmoPlatform/SecretStore.h"
#include "TolmoShared/AppIdentity.h"
#include "TolmoTestSupport/ShellQuoted.h"

#include <iostream>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace tolmo::testing {

// One message as doveadm reports it in one folder.
struct ServerCopy {
    std::int64_t uid = 0;
    MessageFlags flags;
    std::string messageID;
};

struct DovecotEngineFixture : EngineFixture {
    static constexpr const char* accessToken = "tolmo-test-token";
    static constexpr const char* refreshToken = "tolmo-refresh";
    // The OAuth user name the server's token check knows.
    const std::string address = "tolmo";

    void SetUp() override {
        if (imap::test::gmailLikeDovecotPort() == 0)
            GTEST_SKIP() << "scripts/dovecot-test-server did not start";
        otherConnection = imap::test::gmailLikeMailServer();
    }
    void TearDown() override {
        for (auto& [id, each] : servers)
            run(each->close());
        run(signedIn->closeAll());
        if (otherConnection)
            run(otherConnection->close());
        // The server's side of a failure, such as why it refused a sign-in.
        if (HasFailure())
            std::cerr << "what the server logged:\n" << dovecot().log();
    }

    // Google's token endpoint: every refresh of the stored refresh token gets the test token, valid for
    // less than the minute the provider wants left, so every sign-in asks for a fresh one.
    FakeHTTPServer tokenEndpoint{[](const FakeRequest& request) {
        if (request.path() != "/token" ||
            request.body.find(std::string("refresh_token=") + refreshToken) == std::string::npos)
            return FakeResponse::json(400, R"({"error":"invalid_request"})");
        return FakeResponse::json(200, std::string(R"({"access_token":")") + accessToken +
                                           R"(","expires_in":30,"token_type":"Bearer"})");
    }};
    std::filesystem::path clientFile = installedClient();
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    TokenStore tokens = savedRefreshToken();
    std::shared_ptr<SystemClock> systemClock = std::make_shared<SystemClock>();
    GoogleAccess google{context.get_executor(),
                        clientFile,
                        tokens,
                        std::make_shared<CurlHTTPTransport>(CurlHTTPTransport::Options{
                            .allowLoopbackHTTP = true, .trustAnchorsFile = {}, .nameResolver = {}}),
                        [] { return std::chrono::system_clock::now(); },
                        systemClock,
                        {.allowLoopbackHTTP = true}};

    std::shared_ptr<MailServers> signedIn = MailServers::oauth(
        [this](std::string who) { return google.accessToken(std::move(who)); },
        [this](const AccountRecord& account, MailServers::Credential credential) {
            imap::IMAPConnector connector{
                account.imapHost, std::uint16_t(account.imapPort), account.imapSecurity,
                std::move(credential),
                imap::IMAPPipeline(ChannelOpener::network(),
                                   TLSClient::trusting(TestCertificates::shared().authority), systemClock,
                                   [this](std::string_view command) { record(command); })};
            connector.tokenHosts = {"127.0.0.1"};
            return std::make_shared<imap::IMAPMailServer>(std::move(connector), systemClock);
        });
    std::int64_t accountID = addDovecotAccount();
    std::map<std::int64_t, std::shared_ptr<imap::MailServer>> servers; // stand-ins by account id
    MailSyncEngine::ServerLookup lookup =
        [this](const AccountRecord& account) -> std::shared_ptr<imap::MailServer> {
        if (auto standIn = servers.find(account.id.value_or(0)); standIn != servers.end())
            return standIn->second;
        return signedIn->server(account);
    };
    std::shared_ptr<MailSyncEngine> engine = std::make_shared<MailSyncEngine>(
        context.get_executor(), store, lookup, depth, [this] { return now; });
    // Another client of the account, signed in with the password.
    std::shared_ptr<imap::IMAPMailServer> otherConnection;
    const std::chrono::system_clock::time_point recently = now - 48h;

    // The pool keeps its connections reading on the loop between leases, so the loop never runs dry: each
    // operation runs it until that operation ends.
    template <typename T> T run(boost::asio::awaitable<T> operation) {
        return runBlocking(context, [&operation] { return std::move(operation); });
    }
    AccountRecord storedAccount() { return *run(store.account(accountID)); }
    void sync(std::int64_t account) { run(engine->sync(*run(store.account(account)))); }
    void sync() { sync(accountID); }

    // The commands the engine's connections sent since the last call, in order.
    std::vector<std::string> takeCommands() {
        std::lock_guard lock(commandsMutex);
        return std::exchange(commands, {});
    }
    static std::size_t countStarting(const std::vector<std::string>& commands, std::string_view start) {
        return std::count_if(commands.begin(), commands.end(),
                             [start](const std::string& command) { return command.starts_with(start); });
    }

    // Delivered by another connection, as another client of the account would; its UID in `path`.
    std::int64_t deliver(const std::string& path, const std::string& subject,
                         std::optional<std::chrono::system_clock::time_point> arrived = std::nullopt,
                         const std::string& date = "Mon, 2 Mar 2026 10:00:00 +0000") {
        const auto bytes = rawMessage(subject, "<" + subject + "@x.org>", date);
        const auto arrival = arrived.value_or(recently);
        auto uid = run(otherConnection->withWriterValue<std::optional<std::int64_t>>(
            path, [&](imap::MailServerWriter& writer) -> boost::asio::awaitable<std::optional<std::int64_t>> {
                const MessageFlags unflagged;
                co_return co_await writer.append(bytes, path, unflagged, arrival);
            }));
        return uid.value();
    }
    // A new top-level folder of the account on the server; a name unique to the test.
    void createFolder(const std::string& path) {
        ASSERT_TRUE(dovecot().doveadm("mailbox create -u tolmo '" + path + "'")) << path;
    }
    static const DovecotTestServer& dovecot() { return DovecotTestServer::gmailLike(); }

    // Every selectable folder the server lists, with the UIDs it holds.
    std::map<std::string, std::set<std::int64_t>> serverContents() {
        using Contents = std::map<std::string, std::set<std::int64_t>>;
        return run(otherConnection->withSessionValue<Contents>(
            [](imap::MailServerSession& session) -> boost::asio::awaitable<Contents> {
                Contents contents;
                auto folders = co_await session.listFolders();
                for (const auto& folder : folders) {
                    if (!folder.isSelectable)
                        continue;
                    co_await session.examine(folder.path);
                    auto uids = co_await session.searchUIDs(std::nullopt);
                    contents[folder.path] = {uids.begin(), uids.end()};
                }
                co_return contents;
            }));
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
    std::filesystem::path headerBlockFile(const FolderRecord& folder, std::int64_t uid) const {
        return tree.fileURL({{address, *folder.directory}, uid}, true);
    }
    std::string engineSummary() const {
        auto lines = logged("MailSyncEngine");
        auto found = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) {
            return line.find(" folders unchanged") != std::string::npos;
        });
        return found == lines.rend() ? "" : *found;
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
    std::filesystem::path installedClient() const {
        const auto path = directory.path() / std::string(GoogleClient::fileName);
        std::ofstream(path)
            << R"({"installed":{"client_id":"client-1.apps.example","project_id":"tolmo-test",)"
            << R"("auth_uri":")" << tokenEndpoint.address("/auth") << R"(","token_uri":")"
            << tokenEndpoint.address("/token")
            << R"(","client_secret":"secret-1","redirect_uris":["http://localhost"]}})";
        return path;
    }
    TokenStore savedRefreshToken() const {
        TokenStore saved(std::string(AppIdentity::bundleIdentifier), secrets);
        saved.save(refreshToken, address);
        return saved;
    }
    std::int64_t addDovecotAccount() {
        auto account = AccountRecord::gmail(address, 0);
        account.imapHost = "127.0.0.1";
        account.imapPort = imap::test::gmailLikeDovecotPort();
        return *run(store.addAccount(std::move(account))).id;
    }
    void record(std::string_view command) {
        std::lock_guard lock(commandsMutex);
        commands.emplace_back(command);
    }

    std::mutex commandsMutex;
    std::vector<std::string> commands;
};

} // namespace tolmo::testing
