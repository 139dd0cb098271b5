// Adding an account for real: signed in at the fake of Google's endpoints, whose access token the local
// Dovecot (laid out like Gmail) accepts, and then synced by the mail library, which is given every account's
// server on that Dovecot whatever host the record names.

#include "AddAccountHarness.h"
#include "TolmoIMAPTests/Server/GmailLikeDovecot.h"
#include "TolmoMail/Engine/MailLibrary.h"
#include "TolmoMailEngineTests/LoopWaiting.h"
#include "TolmoMailEngineTests/MainQueueBinding.h"
#include "TolmoMailEngineTests/ScriptedFolderWatch.h"

namespace tolmo {
namespace {

using Step = AddAccountStep;

class AddAccountDovecot : public testing::AddAccountHarness {
protected:
    // The user the Dovecot's token check knows, and the token it takes for that user.
    AddAccountDovecot() : AddAccountHarness("tolmo") { google.issueAccessToken("tolmo-test-token"); }

    void SetUp() override {
        if (imap::test::gmailLikeDovecotPort() == 0)
            GTEST_SKIP() << "scripts/dovecot-test-server did not start";
    }
    void TearDown() override { testing::settle(loop, library->close()); }

    testing::MainQueueBinding mainQueue{loop};
    std::shared_ptr<SystemClock> systemClock = std::make_shared<SystemClock>();
    std::shared_ptr<MailServers> servers = MailServers::oauth(
        [this](std::string who) { return access->accessToken(std::move(who)); },
        [this](const AccountRecord&, MailServers::Credential credential) {
            imap::IMAPConnector connector{
                "127.0.0.1", imap::test::gmailLikeDovecotPort(), TransportSecurity::tls,
                std::move(credential),
                imap::IMAPPipeline(ChannelOpener::network(),
                                   TLSClient::trusting(testing::TestCertificates::shared().authority),
                                   systemClock)};
            connector.tokenHosts = {"127.0.0.1"};
            return std::make_shared<imap::IMAPMailServer>(std::move(connector), systemClock);
        });
    ManualClock scheduleClock; // no scheduled pass: only the new account's own sync runs
    testing::ScriptedWatches watches;
    std::pair<MailLibrary::Wakes, MailLibrary::Wakes::Continuation> wakes = MailLibrary::Wakes::make();
    std::shared_ptr<MailLibrary> library = std::make_shared<MailLibrary>(MailLibrary::Parts{
        scratch.store, servers, [this](std::string who) { return access->accessToken(std::move(who)); },
        scratch.settings, std::make_shared<AccountHealth>(loop.get_executor()), std::move(wakes.first),
        scheduleClock, [] { return std::chrono::system_clock::now(); }, watches.maker(),
        loop.get_executor()});
};

TEST_F(AddAccountDovecot, TheAddedAccountsInboxIsSyncedIntoTheStore) {
    // The server's INBOX, read with the password by another client of the account.
    auto other = imap::test::gmailLikeMailServer();
    testing::settle(loop, imap::test::appendPlainMessages(*other, "INBOX", 2, 4300));
    const auto onServer = testing::settle(
        loop, other->withSessionValue<std::vector<std::int64_t>>(
                  [](imap::MailServerSession& session) -> boost::asio::awaitable<std::vector<std::int64_t>> {
                      co_await session.examine("INBOX");
                      co_return co_await session.searchUIDs(std::nullopt);
                  }));
    testing::settle(loop, other->close());

    library->start();
    testing::runUntil(loop, [&] { return library->accountsRead(); });
    EXPECT_TRUE(library->accounts().empty());

    model->appear();
    runUntilStep(Step::needsClientFile());
    installClient();
    model->signIn();
    runWhile(Step::Kind::signingIn);
    ASSERT_EQ(model->step(), Step::added("tolmo"));

    testing::runUntil(loop, [&] {
        return library->accounts().size() == 1 && library->accounts()[0].id &&
               library->folders().contains(*library->accounts()[0].id) && library->syncing().empty() &&
               !library->sidebarFolders(*library->accounts()[0].id).empty();
    });
    const std::int64_t id = *library->accounts()[0].id;
    std::optional<FolderRecord> inbox;
    for (const auto& summary : library->sidebarFolders(id))
        if (summary.folder.path == "INBOX")
            inbox = summary.folder;
    ASSERT_TRUE(inbox);
    auto stored = testing::settle(loop, scratch.store.storedFlags(*inbox->id));
    std::set<std::int64_t> storedUIDs;
    for (const auto& [uid, flags] : stored)
        storedUIDs.insert(uid);
    EXPECT_GE(onServer.size(), 2u);
    EXPECT_EQ(storedUIDs, std::set<std::int64_t>(onServer.begin(), onServer.end()));
}

} // namespace
} // namespace tolmo
