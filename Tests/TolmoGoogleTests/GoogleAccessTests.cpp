/*
 * Drives client file installation, browser sign-in, token serving and forgetting through a
 * GoogleAccess object against a fake Google. A test installs a client file first, since nothing
 * starts without one, then signs in or seeds the store with a refresh token and asks for access
 * tokens on the harness's loop. The browser's part is played by a thread that requests the
 * loopback redirect address, started with the address handed to the open callback. The harness's
 * clock decides when tokens expire, while a separate manual clock decides how long a sign-in waits
 * for its answer.
 */
#include "TokenHarness.h"
#include "TolmoGoogle/GoogleAccess.h"
#include "TolmoGoogle/LoopbackRedirect.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace tolmo {
namespace {

namespace fs = std::filesystem;
using testing::FakeGoogle;
using testing::TestBrowser;

class Access : public testing::TokenHarness {
protected:
    // Declared before installed and access because the path is built from it and access is built
    // from the path; members are initialised in this order.
    testing::TemporaryDirectory folder;
    fs::path installed = folder.path() / std::string(GoogleClient::fileName);
    // Kept apart from now, so a test can run out the sign-in's time limit without ageing any
    // token, and the other way round.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    GoogleAccess access{loop.get_executor(),
                        installed,
                        store,
                        transport,
                        now,
                        clock,
                        GoogleSignIn::Options{.allowLoopbackHTTP = true,
                                              .answerTimeLimit = LoopbackRedirect::answerTimeLimit}};

    // The same name is overwritten on each call, so a test that installs twice reads both files
    // from one path unless it passes another name.
    fs::path chosen(const std::string& bytes, const std::string& name = "client.json") {
        fs::path path = folder.path() / name;
        testing::writeFile(path, bytes);
        return path;
    }
    void install(const std::string& bytes) {
        run([&] { return access.install(chosen(bytes)); });
    }
    bool hasClient() {
        return run([&] { return access.hasClient(); });
    }
    std::string token(const std::string& address) {
        return run([&] { return access.accessToken(address); });
    }
    // The callback runs while the sign-in is still under way, so browser has to outlive this call.
    std::string signIn(TestBrowser& browser) {
        return run([&] { return access.signIn([&](const std::string& address) { browser.open(address); }); });
    }
};

TEST_F(Access, SignsInThroughTheBrowserWithPKCEThenServesTheTokenFromMemory) {
    install(google.clientFile());
    TestBrowser browser;
    EXPECT_EQ(signIn(browser), "ada@example.com");
    // The page is written by the browser's thread, so the thread has to end before the page is
    // read.
    browser.join();

    // The fake redeemed the code only with the verifier of the challenge it was sent.
    ASSERT_TRUE(browser.page);
    EXPECT_EQ(browser.page->status, 200);
    EXPECT_NE(browser.page->body.find("You are signed in."), std::string::npos);
    auto requests = google.requests();
    // One authorization request and one code exchange. Asserted because both are indexed below.
    ASSERT_EQ(requests.size(), 2u);
    const std::string& target = requests[0].target;
    const char* order[] = {
        "?client_id=",
        "&redirect_uri=http://127.0.0.1:",
        "&response_type=code",
        ("&scope=https://mail.google.com/%20openid%20email%20https://www.googleapis.com/auth/"
         "calendar%20https://www.googleapis.com/auth/tasks"),
        "&code_challenge=",
        "&code_challenge_method=S256",
        "&state=",
        "&access_type=offline",
        "&prompt=consent"};
    // Each search starts where the previous piece was found, so the loop passes only if the pieces
    // come in this order. The equals sign keeps "&code_challenge=" from matching
    // "&code_challenge_method=".
    std::size_t at = 0;
    for (const char* piece : order) {
        auto found = target.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " in " << target;
        at = found;
    }
    auto query = google.lastAuthorization();
    // Nine pieces were looked for above, so this rules out any further parameter.
    EXPECT_EQ(query.size(), 9u);
    EXPECT_EQ(query["state"].size(), 32u);
    // A SHA-256 digest has 32 bytes, or 256 bits. At 6 bits a character, unpadded base64url needs
    // 43 characters.
    EXPECT_EQ(query["code_challenge"].size(), 43u);
    auto form = FakeGoogle::form(requests[1].body);
    // OAuth requires the exchange to repeat the redirect address of the authorization request,
    // including the port chosen for this sign-in.
    EXPECT_EQ(form["redirect_uri"], query["redirect_uri"]);
    EXPECT_EQ(form["code_verifier"].size(), 64u);
    EXPECT_EQ(PKCE(form["code_verifier"]).challenge(), query["code_challenge"]);

    // The refresh token went to the keyring; the sign-in's access token serves without a request.
    auto refreshToken = store.token("ada@example.com");
    ASSERT_TRUE(refreshToken);
    EXPECT_EQ(refreshToken->rfind("1//refresh-", 0), 0u);
    std::string first = token("ada@example.com");
    EXPECT_EQ(first.rfind("ya29.access-", 0), 0u);
    // The one request is the code exchange of the sign-in itself; serving the token added none.
    EXPECT_EQ(google.tokenRequests(), 1u);

    // Close to expiry it is refreshed with the stored refresh token.
    seconds += 3599 - 60;
    std::string second = token("ada@example.com");
    EXPECT_NE(second, first);
    EXPECT_EQ(google.tokenRequests(), 2u);
    EXPECT_EQ(FakeGoogle::form(google.requests().back().body)["refresh_token"], *refreshToken);
}

TEST_F(Access, WithoutAClientFileNothingStarts) {
    EXPECT_FALSE(hasClient());
    EXPECT_THROW(token("ada@example.com"), AccessError);
    // Shows that the sign-in fails before the browser is opened, not merely that it fails.
    bool opened = false;
    EXPECT_THROW(run([&] { return access.signIn([&](const std::string&) { opened = true; }); }), AccessError);
    EXPECT_FALSE(opened);
    EXPECT_EQ(google.requests().size(), 0u);
}

TEST_F(Access, AnInstalledFileThatIsNotADesktopClientIsNotUsed) {
    std::string web = google.clientFile();
    // Eleven is the length of "installed" with its two quotes. Only the key changes, so the file
    // stays valid JSON with all its fields.
    web.replace(web.find("\"installed\""), 11, "\"web\"");
    testing::writeFile(installed, web);
    // Asking whether there is a client gives a plain no, while asking for a token reports why the
    // file cannot be used.
    EXPECT_FALSE(hasClient());
    try {
        token("ada@example.com");
        FAIL() << "no error";
    } catch (const ClientReadError& error) {
        EXPECT_EQ(error, ClientReadError::notADesktopClient());
    }
}

// As shipped (no loopback allowance), a client file that sends the token endpoint elsewhere is refused
// when it is installed and when an installed copy is read, and not one request goes out.
TEST_F(Access, AClientFileNamingAnotherTokenHostIsRefusedAndNothingIsSent) {
    // Takes the place of the network for this test. It counts what is sent through it, so the zero
    // at the end covers the install, the client check and the token request together.
    struct Counting final : HTTPTransport {
        int sent = 0;
        boost::asio::awaitable<HTTPResponse> send(HTTPRequest) override {
            ++sent;
            co_return HTTPResponse{{}, 500};
        }
    };
    auto counting = std::make_shared<Counting>();
    const GoogleSignIn::Options shippedOptions; // no loopback allowance
    GoogleAccess shipped{loop.get_executor(), installed, store, counting, now, clock, shippedOptions};
    auto file = nlohmann::json::parse(google.clientFile());
    // A genuine Google address, so the token endpoint is the only foreign one and the error has to
    // name it.
    file["installed"]["auth_uri"] = "https://accounts.google.com/o/oauth2/auth";
    file["installed"]["token_uri"] = "https://tokens.example.net/token";
    const auto refused = ClientReadError::foreignEndpoint("token_uri", "tokens.example.net");

    try {
        run([&] { return shipped.install(chosen(file.dump())); });
        ADD_FAILURE() << "installed";
    } catch (const ClientReadError& error) {
        EXPECT_EQ(error, refused);
        EXPECT_EQ(error.userMessage(), refused.userMessage());
    }
    // The file is checked before anything is put in place, so a refused install leaves no copy.
    EXPECT_FALSE(fs::exists(installed));

    testing::writeFile(installed, file.dump()); // a copy that got there another way
    // With a refresh token in the store, a missing sign-in cannot be the reason why no request
    // goes out.
    store.save("1//earlier", "ada@example.com");
    EXPECT_FALSE(run([&] { return shipped.hasClient(); }));
    try {
        run([&] { return shipped.accessToken("ada@example.com"); });
        ADD_FAILURE() << "a token was got";
    } catch (const ClientReadError& error) {
        EXPECT_EQ(error, refused);
    }
    EXPECT_EQ(counting->sent, 0);
}

TEST_F(Access, InstallCopiesTheBytesPrivatelyAndRefusesABadFile) {
    // The extra newline would be lost if the install parsed the file and wrote it out again, so it
    // proves a byte for byte copy.
    std::string bytes = google.clientFile() + "\n";
    install(bytes);
    EXPECT_EQ(testing::contents(installed), bytes);
    struct stat info {};
    ASSERT_EQ(::stat(installed.c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type. What remains must be read and
    // write for the owner and nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(installed.string() + ".incoming"));

    // This is readable JSON without any client fields, and the next file does not exist. Neither
    // failure may touch the copy installed before.
    EXPECT_THROW(install("{\"installed\":{}}"), ClientReadError);
    EXPECT_THROW(run([&] { return access.install(folder.path() / "absent.json"); }), fs::filesystem_error);
    EXPECT_EQ(testing::contents(installed), bytes);
    EXPECT_TRUE(hasClient());

    // A cached client outlives its file until the process ends.
    fs::remove(installed);
    EXPECT_TRUE(hasClient());
}

// The secret goes only into a file the install made itself, and only a bounded regular file is read.
TEST_F(Access, InstallNeverFollowsALinkNorReadsWhatIsNoClientFile) {
    fs::path elsewhere = folder.path() / "elsewhere";
    testing::writeFile(elsewhere, "untouched");
    // Occupies the name the install uses for its unfinished copy. Writing through the link would
    // put the client secret into elsewhere.
    fs::create_symlink(elsewhere, installed.string() + ".incoming");
    install(google.clientFile());
    EXPECT_EQ(testing::contents(elsewhere), "untouched");
    EXPECT_EQ(testing::contents(installed), google.clientFile());
    // symlink_status looks at the name itself, so a link left behind would be noticed even if its
    // target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(installed.string() + ".incoming")));

    // Leading spaces are legal in JSON, so the 71680 bytes of padding leave size as the only
    // ground for refusal.
    EXPECT_THROW(install(std::string(70 * 1024, ' ') + google.clientFile()), ClientReadError);
    fs::path pipe = folder.path() / "pipe.json";
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so an
    // install that did so would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_THROW(run([&] { return access.install(pipe); }), fs::filesystem_error);
    EXPECT_EQ(testing::contents(installed), google.clientFile());
}

TEST_F(Access, InstallingANewClientDropsCachedAccessTokens) {
    install(google.clientFile());
    store.save(google.issueRefreshToken(), "ada@example.com");
    std::string first = token("ada@example.com");
    // The same token twice shows that it is cached, which the rest of the test depends on.
    EXPECT_EQ(token("ada@example.com"), first);

    // A second fake with its own endpoint and its own request count, so it can be told which
    // client a request was made for.
    FakeGoogle replacement;
    install(replacement.clientFile());
    // The new client's endpoint is asked, with the stored refresh token (which it never issued).
    EXPECT_THROW(token("ada@example.com"), TokenError);
    EXPECT_EQ(replacement.tokenRequests(), 1u);
    // Still the one request from before the change; the old endpoint is not asked again.
    EXPECT_EQ(google.tokenRequests(), 1u);
}

TEST_F(Access, ForgetRemovesTheRefreshToken) {
    // Forgetting an address that has nothing stored succeeds quietly.
    run([&] { return access.forget("nobody@example.com"); });
    store.save("1//r", "ada@example.com");
    run([&] { return access.forget("ada@example.com"); });
    EXPECT_EQ(store.token("ada@example.com"), std::nullopt);
    // The item is already gone, yet a keyring that refuses is still reported and not taken for a
    // successful removal.
    secrets->failWith(SecretStore::refused);
    EXPECT_THROW(run([&] { return access.forget("ada@example.com"); }), KeychainError);
}

// A browser that answers the listener itself with the given query (the state placeholder filled in).
struct ScriptedBrowser {
    std::string query;
    std::thread thread;
    std::optional<testing::FakeReply> page;

    // Takes the redirect address and the state from the authorization address, fills the state
    // into the query and requests the result. For "error=access_denied&state=STATE" only the last
    // five letters are replaced; a query without the placeholder is sent as it stands.
    void open(const std::string& address) {
        auto parameters = LoopbackRedirect::queryParameters(address.substr(address.find('?')));
        std::string redirect = parameters["redirect_uri"];
        std::string filled = query;
        if (auto at = filled.find("STATE"); at != std::string::npos)
            filled.replace(at, 5, parameters["state"]);
        // Runs on its own thread so that open returns and the sign-in can go on to answer. The
        // strings are captured by copy because the locals end with this call.
        thread = std::thread([this, redirect, filled] { page = testing::httpGet(redirect + "/?" + filled); });
    }
    // The thread writes to page through this object, so it must end first. Destroying a thread
    // that is still joinable would also terminate the process.
    ~ScriptedBrowser() {
        if (thread.joinable())
            thread.join();
    }
};

TEST_F(Access, SignInFailuresLeaveNothingBehind) {
    install(google.clientFile());
    struct Case {
        std::string query;
        std::string error;
    };
    // Each query carries the right state, so none is set aside as a mismatch and the error comes
    // from the rest of the query.
    const Case cases[] = {
        {"error=access_denied&state=STATE", "Google did not grant the sign-in (access_denied)."},
        {"state=STATE", "Google did not grant the sign-in (no code)."},
        // A code with an error still goes to the exchange, where the fake does not know the code.
        {"code=unknown&error=odd&state=STATE", "Google refused the saved sign-in."},
    };
    for (const auto& c : cases) {
        // A new browser for each case; its destructor joins the thread before the next sign-in
        // starts.
        ScriptedBrowser browser{c.query, {}, {}};
        try {
            run([&] { return access.signIn([&](const std::string& address) { browser.open(address); }); });
            ADD_FAILURE() << c.query;
        } catch (const Error& error) {
            EXPECT_EQ(error.userMessage(), c.error) << c.query;
        }
    }
    EXPECT_EQ(secrets->itemCount(), 0u);
}

TEST_F(Access, AnswerWithAnotherStateIsAMismatchOnceTheTimeIsUp) {
    install(google.clientFile());
    // Has no placeholder, so the foreign state goes out exactly as written.
    ScriptedBrowser browser{"code=c&state=not-ours", {}, {}};
    std::thread timer([&] {
        while (!browser.page)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The clock is moved only once something sleeps on it, so that the advance falls within
        // the wait it is meant to end.
        while (clock->sleeperCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        clock->advance(LoopbackRedirect::answerTimeLimit);
    });
    try {
        run([&] { return access.signIn([&](const std::string& address) { browser.open(address); }); });
        // Does not return from the test as FAIL would, so the join below is reached and the timer
        // thread is not destroyed while joinable.
        ADD_FAILURE() << "signed in";
    } catch (const SignInError& error) {
        EXPECT_EQ(error, SignInError::stateMismatch());
    }
    timer.join();
    ASSERT_TRUE(browser.page);
    // The browser does get a page for the foreign state, but not the one that reports success.
    EXPECT_EQ(browser.page->body.find("You are signed in."), std::string::npos);
}

TEST_F(Access, AnswerWithoutARefreshTokenIsIncomplete) {
    install(google.clientFile());
    google.leaveOutRefreshToken(true);
    TestBrowser browser;
    // Without a refresh token the sign-in could not outlast its access token, so it counts as
    // failed and nothing is stored.
    EXPECT_THROW(signIn(browser), SignInError);
    EXPECT_EQ(secrets->itemCount(), 0u);
}

TEST_F(Access, KeyringThatRefusesEndsTheSignIn) {
    install(google.clientFile());
    secrets->failWith(SecretStore::notAvailable);
    TestBrowser browser;
    // A sign-in whose refresh token cannot be kept must end with the keyring's error and not
    // report an address.
    EXPECT_THROW(signIn(browser), KeychainError);
    secrets->failWith(std::nullopt);
    EXPECT_EQ(secrets->itemCount(), 0u);
}

TEST_F(Access, WaitingSignInDoesNotHoldUpTokenRequests) {
    install(google.clientFile());
    store.save(google.issueRefreshToken(), "bob@example.com");
    std::string address;
    std::string served = run([&]() -> boost::asio::awaitable<std::string> {
        std::string opened;
        // Started as a task of its own so that it can wait for the browser while this coroutine
        // goes on. Its callback refers to opened, so the task has to be awaited before this
        // coroutine ends.
        auto signIn = Task<std::string>::start(loop.get_executor(), [&] {
            return access.signIn([&](const std::string& authorization) { opened = authorization; });
        });
        // While the browser has not answered, another account's token is served.
        std::string token = co_await access.accessToken("bob@example.com");
        // The address is already there, so the sign-in had reached the browser by the time the
        // other account's token was served.
        EXPECT_FALSE(opened.empty());
        TestBrowser browser;
        // Only now does anyone answer, which proves that the sign-in was still waiting while the
        // token was fetched.
        browser.open(opened);
        address = co_await signIn.value();
        co_return token;
    });
    EXPECT_EQ(served.rfind("ya29.access-", 0), 0u);
    EXPECT_EQ(address, "ada@example.com");
}

} // namespace
} // namespace tolmo
