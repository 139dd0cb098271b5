#pragma once

// The sync engine over a real store and the real Dovecot laid out like Gmail, signed in as the application
// signs in: XOAUTH2 over TLS, each sign-in with an access token that Google access refreshes at a fake of
// Google's token endpoint on loopback. Every command the engine's connections send is recorded. Every test
// of a process shares the one server, so what a test expects of a shared folder it reads from the server
// itself; a test that changes folders makes folders of its own.

#include "EngineFixture.h"
#include "TolmoFakeHTTPServer/FakeHTTPServer.h"
#include "TolmoGoogle/GoogleAccess.h"
#include "TolmoIMAPTests/Server/GmailLikeDovecot.h"
#include "TolmoMail/Engine/MailServers.h"
#include "TolmoMail/Engine/MailSyncEngine.h"
#include "TolmoPlatform/CurlHTTPTransport.h"
#include "TolmoPlatform/SecretStore.h"
#include "TolmoShared/AppIdentity.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

namespace tolmo::testing {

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
        run(servers->closeAll());
        if (otherConnection)
            run(otherConnection->close());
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
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    GoogleAccess google{context.get_executor(),
                        clientFile,
                        tokens,
                        std::make_shared<CurlHTTPTransport>(CurlHTTPTransport::Options{
                            .allowLoopbackHTTP = true, .trustAnchorsFile = {}, .nameResolver = {}}),
                        [] { return std::chrono::system_clock::now(); },
                        clock,
                        {.allowLoopbackHTTP = true}};

    std::shared_ptr<MailServers> servers = MailServers::oauth(
        [this](std::string who) { return google.accessToken(std::move(who)); },
        [this](const AccountRecord& account, MailServers::Credential credential) {
            imap::IMAPConnector connector{
                account.imapHost, std::uint16_t(account.imapPort), account.imapSecurity,
                std::move(credential),
                imap::IMAPPipeline(ChannelOpener::network(),
                                   TLSClient::trusting(TestCertificates::shared().authority), clock,
                                   [this](std::string_view command) { record(command); })};
            connector.tokenHosts = {"127.0.0.1"};
            return std::make_shared<imap::IMAPMailServer>(std::move(connector), clock);
        });
    std::int64_t accountID = addDovecotAccount();
    std::shared_ptr<MailSyncEngine> engine = std::make_shared<MailSyncEngine>(
        context.get_executor(), store,
        [this](const AccountRecord& account) { return servers->server(account); }, depth,
        [this] { return now; });
    // Another client of the account, signed in with the password.
    std::shared_ptr<imap::IMAPMailServer> otherConnection;
    const std::chrono::system_clock::time_point recently = now - 48h;

    // The pool keeps its connections reading on the loop between leases, so the loop never runs dry: each
    // operation runs it until that operation ends.
    template <typename T> T run(boost::asio::awaitable<T> operation) {
        return runBlocking(context, [&operation] { return std::move(operation); });
    }
    AccountRecord storedAccount() { return *run(store.account(accountID)); }
    void sync() { run(engine->sync(storedAccount())); }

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

    std::map<std::string, FolderRecord> storedFolders() {
        std::map<std::string, FolderRecord> folders;
        for (auto& folder : run(store.folders(accountID)))
            folders.emplace(folder.path, folder);
        return folders;
    }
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

private:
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
