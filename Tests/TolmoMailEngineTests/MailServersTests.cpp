/*
 * Checks how MailServers hands out mail servers: one per stored account, kept until it is removed
 * or everything is closed, and made anew at the next lookup. The fixture's factory counts its
 * calls and returns a separate in-memory server each time, so comparing pointers tells a kept
 * server from a new one. The OAuth tests go one step further and follow the credential callback
 * that the factory receives, to see when a token is asked for and what a refusal does.
 */
#include "EngineFixture.h"
#include "TolmoGoogle/GoogleErrors.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMail/Engine/IMAPClient.h"
#include "TolmoMail/Engine/MailServers.h"
#include "TolmoPlatform/SystemClock.h"

#include <thread>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

struct MailServersTest : EngineFixture {
    int made = 0;
    MailServers servers{[this](const AccountRecord&) {
        ++made;
        return std::make_shared<InMemoryMailServer>(context.get_executor());
    }};

    static AccountRecord stored(std::int64_t id) {
        auto account = AccountRecord::gmail("me@x.org", 0);
        account.id = id;
        return account;
    }
    // Whether the server still lends sessions.
    bool isOpen(const std::shared_ptr<imap::MailServer>& server) {
        try {
            run(server->withSession(
                [](imap::MailServerSession&) -> boost::asio::awaitable<void> { co_return; }));
            return true;
        } catch (const imap::IMAPSessionError&) {
            return false;
        }
    }
};

} // namespace

TEST_F(MailServersTest, LookupsFromAnyThreadShareOneServerPerAccount) {
    std::shared_ptr<imap::MailServer> first, second;
    // Either thread may come first, and the factory must still run once. Each thread writes its
    // own pointer, and neither is read before both have been joined.
    std::thread one([&] { first = servers.server(stored(1)); });
    std::thread two([&] { second = servers.server(stored(1)); });
    one.join();
    two.join();
    EXPECT_EQ(first, second);
    EXPECT_EQ(made, 1);
    EXPECT_NE(servers.server(stored(2)), first);
    EXPECT_EQ(made, 2);
}

TEST_F(MailServersTest, AnAccountWithoutAnIdGetsAServerOfItsOwnThatIsNotKept) {
    const auto unstored = AccountRecord::gmail("new@x.org", 0);
    auto first = servers.server(unstored);
    // The record has no id to keep a server under, so even the same record gets a different one
    // the second time.
    auto second = servers.server(unstored);
    EXPECT_NE(first, second);
    run(servers.closeAll());
    EXPECT_TRUE(isOpen(first)) << "closeAll reaches only the servers it keeps";
}

TEST_F(MailServersTest, RemovingClosesTheServerAndTheNextLookupMakesANewOne) {
    auto kept = servers.server(stored(1));
    auto other = servers.server(stored(2));
    // Closes the server of account 1 and forgets it, leaving account 2 alone. A second removal
    // finds nothing and must do no harm.
    run(servers.remove(1));
    EXPECT_FALSE(isOpen(kept));
    EXPECT_TRUE(isOpen(other));
    run(servers.remove(1)); // nothing left to close
    EXPECT_NE(servers.server(stored(1)), kept);

    run(servers.closeAll());
    EXPECT_FALSE(isOpen(other));
    const int before = made;
    // closeAll forgets the servers as well as closing them, so this lookup has to call the factory
    // once more and not return the closed one.
    servers.server(stored(2));
    EXPECT_EQ(made, before + 1);
}

TEST_F(MailServersTest, OAuthServersAskForAFreshTokenAtEverySignIn) {
    std::vector<std::string> asked;
    MailServers::Credential credential;
    auto oauth = MailServers::oauth(
        [&](std::string address) -> boost::asio::awaitable<std::string> {
            asked.push_back(address);
            // The first two requests give token-1 and token-2 and the third fails, so each sign-in
            // can be told from the others.
            if (asked.size() == 3)
                throw TokenError::signInRequired(address);
            co_return "token-" + std::to_string(asked.size());
        },
        [&](const AccountRecord&, MailServers::Credential signIn) {
            // The factory keeps the callback instead of using it, which lets the test play the
            // part of a server signing in.
            credential = std::move(signIn);
            return std::make_shared<InMemoryMailServer>(context.get_executor());
        });
    auto account = stored(1);
    account.address = "ann@x.org";
    oauth->server(account);
    ASSERT_TRUE(credential);
    EXPECT_TRUE(asked.empty()) << "making the server asks for nothing";
    EXPECT_EQ(run(credential()), MailCredential(OAuthCredential{"ann@x.org", "token-1"}));
    EXPECT_EQ(run(credential()), MailCredential(OAuthCredential{"ann@x.org", "token-2"}));
    // The third request throws, and the error comes out of the credential callback with its type
    // unchanged.
    EXPECT_THROW(run(credential()), TokenError) << "a failed token request fails the sign-in";
}

// The application's servers sign in with access tokens: an account whose stored host may not have one is
// refused before a token is asked for, so none is fetched or refreshed on its behalf.
TEST_F(MailServersTest, AnAccountOnAnotherHostIsRefusedWithoutAskingForAToken) {
    int asked = 0;
    auto oauth = MailServers::oauth(
        [&](std::string) -> boost::asio::awaitable<std::string> {
            ++asked;
            // Uses the real client in place of the in-memory server, because the check of the host
            // is made there.
            co_return "token";
        },
        IMAPClient::servers(IMAPClient::ServerTrust::system(), std::make_shared<SystemClock>()));
    auto account = stored(1);
    account.imapHost = "imap.example.org";
    // Making the server succeeds even for this host. The refusal comes when a session is first
    // asked for, and it names the host.
    auto server = oauth->server(account);
    try {
        run(server->withSession([](imap::MailServerSession&) -> boost::asio::awaitable<void> { co_return; }));
        ADD_FAILURE() << "signed in";
    } catch (const imap::IMAPSessionError& error) {
        EXPECT_EQ(error, imap::IMAPSessionError::tokenHostRefused("imap.example.org"));
    }
    EXPECT_EQ(asked, 0);
    run(oauth->closeAll());
}
