/*
 * Drives the add-account model from choosing a client file to a stored account, and through the
 * ways that road can end early. Each test starts a step on the model, runs the harness's loop
 * until the step changes, then checks what was left in the store, the keyring and the installed
 * client file. The browser callback is where the tests differ: it opens the page, only records it,
 * or sends back a forged answer. Time limits pass by moving the manual clock, not by waiting.
 */
#include "AddAccountHarness.h"
#include "TolmoFakeHTTPServer/FakeHTTPServer.h"
#include "TolmoGoogle/LoopbackRedirect.h"

#include <atomic>
#include <sqlite3.h>
#include <sys/stat.h>

namespace tolmo {
namespace {

namespace fs = std::filesystem;
using Step = AddAccountStep;
using testing::FakeResponse;

class AddAccount : public testing::AddAccountHarness {};

TEST_F(AddAccount, FromNoClientFileToAStoredAccount) {
    EXPECT_EQ(model->step(), Step::checking());
    model->appear();
    runUntilStep(Step::needsClientFile());

    const std::string bytes = google.clientFile();
    model->chooseClientFile(chosen(bytes));
    runUntilStep(Step::readyToSignIn());
    EXPECT_EQ(testing::contents(installed), bytes);
    struct stat info {};
    ASSERT_EQ(::stat(installed.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode, leaving the permissions: only the owner may
    // read or write the installed client file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Showing the sheet again finds the client and changes nothing.
    int before = changes;
    model->appear();
    // An io_context that has run out of work stays stopped, and run_for would return at once
    // without this restart. The 50 ms then give the check begun by appear time to answer, so an
    // unwanted change would show up in the two expectations below.
    loop.restart();
    loop.run_for(std::chrono::milliseconds(50));
    EXPECT_EQ(model->step(), Step::readyToSignIn());
    EXPECT_EQ(changes, before);

    model->signIn();
    EXPECT_EQ(model->step(), Step::signingIn());
    runWhile(Step::Kind::signingIn);
    EXPECT_EQ(model->step(), Step::added(address));
    EXPECT_EQ(model->unopenedAddress(), std::nullopt);

    ASSERT_EQ(openedPages().size(), 1u);
    // rfind with position 0 matches at the very start or not at all, so this tests a prefix: the
    // page must begin with the authorization endpoint followed by its query.
    EXPECT_EQ(openedPages()[0].rfind(google.client().authorizationEndpoint + "?", 0), 0u);
    auto accounts = storedAccounts();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].address, address);
    EXPECT_EQ(accounts[0].kind, AccountKind::gmail);
    EXPECT_EQ(accounts[0].imapHost, AccountRecord::gmailIMAPHost);
    // The harness's fixed signedInAt, 1'800'000'000 seconds after the epoch, comes back as the
    // account's creation time.
    EXPECT_EQ(accounts[0].createdAt, 1'800'000'000.0);
    EXPECT_TRUE(TokenStore("app.tolmo.client", secrets).token(address));
}

// The check begun by appear and the user's own action can finish in either order. The rule tested
// is that a late answer of the check must not take the step back from signing in or added.
TEST_F(AddAccount, ALateCheckNeverUndoesASignInOrARefusedFile) {
    installClient();
    // Shown again and signed in before the check of the client file answers.
    model->appear();
    model->signIn();
    runWhile(Step::Kind::signingIn);
    EXPECT_EQ(model->step(), Step::added(address));
    model->appear();
    loop.restart();
    loop.run_for(std::chrono::milliseconds(50));
    EXPECT_EQ(model->step(), Step::added(address));

    // The loop does not run between these two calls, so the refused file and the check are both
    // pending at once. Whichever answers last, the sheet must end ready to sign in, since the
    // earlier client is still installed.
    auto fresh = makeModel();
    fresh->chooseClientFile(chosen("not json", "bad.json"));
    fresh->appear();
    runUntil([&] { return fresh->step().kind != Step::Kind::checking; });
    loop.restart();
    loop.run_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fresh->step(), Step::readyToSignIn()) << "a client is installed: the sheet can sign in";
}

// The second round starts from the added step of the first and signs in the same address, so the
// store must recognise it instead of adding a second row.
TEST_F(AddAccount, SigningInAgainKeepsTheOneStoredAccount) {
    installClient();
    for (int round = 0; round < 2; ++round) {
        model->signIn();
        runWhile(Step::Kind::signingIn);
        EXPECT_EQ(model->step(), Step::added(address));
        browser.join();
    }
    EXPECT_EQ(storedAccounts().size(), 1u);
}

TEST_F(AddAccount, ARefusedClientFileSaysWhyAndKeepsTheInstalledOne) {
    installClient();
    const std::string good = testing::contents(installed);
    std::string web = google.clientFile();
    // The 11 characters replaced are the nine letters of installed and its two quotes, which turns
    // a valid desktop client file into a web one.
    web.replace(web.find("\"installed\""), 11, "\"web\"");
    std::string foreign = google.clientFile();
    // Finds the first address after the token_uri key and replaces it up to its closing quote, so
    // the file differs from an accepted one in the token host alone.
    const auto tokenAddress = foreign.find("http", foreign.find("\"token_uri\""));
    foreign.replace(tokenAddress, foreign.find('"', tokenAddress) - tokenAddress,
                    "https://tokens.example.net/token");
    fs::create_directory(scratch.directory.path() / "folder");
    struct Case {
        const char* what;
        fs::path file;
        std::string problem;
    };
    // The files are written while this array is built, except absent.json, which must not exist.
    // The large file puts 102,400 spaces before a valid client. JSON allows leading white space,
    // so its size is the only reason left to refuse it.
    const Case cases[] = {
        {"not JSON", chosen("client_id=1", "a.txt"), AddAccountModel::notADesktopClient},
        {"a web client", chosen(web, "web.json"), AddAccountModel::notADesktopClient},
        {"another token host", chosen(foreign, "foreign.json"),
         "The Google client file sends its \"token_uri\" to tokens.example.net, which is not Google's, so it "
         "is "
         "not used: sign-ins and tokens go to Google only."},
        {"far too large", chosen(std::string(100 * 1024, ' ') + google.clientFile(), "big.json"),
         AddAccountModel::notADesktopClient},
        {"missing", scratch.directory.path() / "absent.json",
         "Could not use this file: No such file or directory."},
        {"a folder", scratch.directory.path() / "folder", "Could not use this file: Is a directory."},
    };
    // Each case has to begin at readyToSignIn, because runWhile waits for that step to be left.
    // The installClient at the end of the round restores it after the refusal.
    for (const auto& c : cases) {
        model->chooseClientFile(c.file);
        runWhile(Step::Kind::readyToSignIn);
        EXPECT_EQ(model->step(), Step::needsClientFile(c.problem)) << c.what;
        EXPECT_EQ(testing::contents(installed), good) << c.what;
        installClient();
    }
}

// A browser that answers the listener itself, as a page of another sign-in (or a forged one) would.
struct ForgedAnswer {
    std::thread thread;
    // Set on the request's thread and read by the test's wait, hence atomic.
    std::atomic<bool> answered = false;
    void open(const std::string& page) {
        auto redirect = LoopbackRedirect::queryParameters(page.substr(page.find('?')))["redirect_uri"];
        // The request goes out on a thread of its own, so that open returns at once and the test
        // can keep running the loop in the meantime.
        thread = std::thread([this, redirect] {
            testing::httpGet(redirect + "/?code=c&state=not-this-one");
            answered = true;
        });
    }
    // Destroying a std::thread that is still joinable ends the program, so the request is waited
    // for here. If open was never called there is nothing to join.
    ~ForgedAnswer() {
        if (thread.joinable())
            thread.join();
    }
};

TEST_F(AddAccount, EachFailedSignInShowsItsSentenceAndStoresNothing) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string sentence;
    };
    const Case cases[] = {
        {"consent refused", [&] { google.refuseConsent(true); },
         "Google did not grant access. Try again and allow access to mail."},
        {"token endpoint refusing",
         [&] {
             google.answerExchangesWith(FakeResponse::json(
                 400, R"({"error":"invalid_client","error_description":"The OAuth client was deleted."})"));
         },
         "Google refused the sign-in: The OAuth client was deleted."},
        {"no refresh token", [&] { google.leaveOutRefreshToken(true); },
         "The sign-in did not finish: " + SignInError::incompleteAnswer().userMessage()},
    };
    // One installed client serves all the cases. From the second case on, signIn starts from the
    // failed step of the one before.
    installClient();
    for (const auto& c : cases) {
        c.arrange();
        model->signIn();
        EXPECT_EQ(model->step(), Step::signingIn()) << c.what;
        runWhile(Step::Kind::signingIn);
        EXPECT_EQ(model->step(), Step::failed(c.sentence)) << c.what;
        browser.join();
        // All three settings are put back whichever the case changed, so that the next case meets
        // its own failure only and the retry after the loop meets none.
        google.refuseConsent(false);
        google.answerExchangesWith(std::nullopt);
        google.leaveOutRefreshToken(false);
    }
    EXPECT_TRUE(storedAccounts().empty());
    // Covers the last case too, where the exchange is answered but holds no refresh token: nothing
    // may reach the keyring.
    EXPECT_EQ(secrets->itemCount(), 0u);

    // Trying again from a failure shows the sign-in at once, and this time it goes through.
    model->signIn();
    EXPECT_EQ(model->step(), Step::signingIn());
    runWhile(Step::Kind::signingIn);
    EXPECT_EQ(model->step(), Step::added(address));
}

TEST_F(AddAccount, AnAnswerOfAnotherSignInIsAMismatchOnceTheListenerTimesOut) {
    installClient();
    // Declared before the model so that it is destroyed after it, since the model's browser
    // callback holds it by reference.
    ForgedAnswer forged;
    auto forging = std::make_shared<AddAccountModel>(
        loop.get_executor(), access, scratch.store,
        [&](const std::string& page) {
            forged.open(page);
            return true;
        },
        [this] { return signedInAt; });
    forging->signIn();
    // Both conditions must hold before the clock moves: a sleeper shows that the time limit is
    // being waited on, and the answered flag that the forged request has come and gone. The forged
    // state alone does not end the sign-in, which fails once the limit has passed.
    runUntil([&] { return clock->sleeperCount() > 0 && forged.answered; });
    clock->advance(LoopbackRedirect::answerTimeLimit);
    runUntil([&] { return forging->step().kind != Step::Kind::signingIn; });
    EXPECT_EQ(forging->step(),
              Step::failed("The answer from the browser did not belong to this sign-in. Try again."));
    EXPECT_TRUE(storedAccounts().empty());
}

TEST_F(AddAccount, ABrowserThatCannotStartLeavesTheAddressToCopyAndTheWaitGoesOn) {
    installClient();
    browserStarts = false;
    model->signIn();
    runUntil([&] { return model->unopenedAddress().has_value(); });
    ASSERT_EQ(openedPages().size(), 1u);
    // The address offered for copying has to be the very page the browser was handed, since it
    // belongs to the listener already waiting.
    EXPECT_EQ(model->unopenedAddress(), openedPages()[0]);
    EXPECT_EQ(model->step(), Step::signingIn());

    // Opened by hand, the address still completes this sign-in.
    browser.open(openedPages()[0]);
    runWhile(Step::Kind::signingIn);
    EXPECT_EQ(model->step(), Step::added(address));
    EXPECT_EQ(model->unopenedAddress(), std::nullopt);
}

TEST_F(AddAccount, ASignInNobodyAnswersEndsAtTheListenersTimeLimit) {
    installClient();
    browserStarts = false;
    model->signIn();
    // The manual clock is moved only once something sleeps on it, so the advance falls within the
    // wait it is meant to end.
    runUntil([&] { return clock->sleeperCount() > 0; });
    clock->advance(LoopbackRedirect::answerTimeLimit);
    runWhile(Step::Kind::signingIn);
    EXPECT_EQ(model->step().kind, Step::Kind::failed);
    EXPECT_TRUE(storedAccounts().empty());
}

// The port the sign-in's listener waits on, from the address handed to the browser.
std::string redirectOf(const std::string& page) {
    // Gives the whole redirect address, not just its port. The page must contain a question mark,
    // because substr throws when find returns npos.
    return LoopbackRedirect::queryParameters(page.substr(page.find('?')))["redirect_uri"];
}

TEST_F(AddAccount, CancellingOrDroppingTheModelClosesTheListener) {
    installClient();
    browserStarts = false;

    model->signIn();
    runUntil([&] { return clock->sleeperCount() > 0; });
    const std::string cancelledRedirect = redirectOf(openedPages().back());
    model->cancel();
    // The wait reports the cancellation itself, so the sheet is back where the sign-in began.
    runWhile(Step::Kind::signingIn);
    EXPECT_EQ(model->step(), Step::readyToSignIn());
    // No answer at all means that nothing listens on the cancelled sign-in's port any more.
    EXPECT_EQ(testing::httpGet(cancelledRedirect + "/?code=c&state=s"), std::nullopt);

    // Cancelling with nothing under way changes nothing.
    int before = changes;
    model->cancel();
    EXPECT_EQ(changes, before);

    // A sheet closed (or replaced by a new one) mid-sign-in drops its model, which ends the wait.
    auto dropped = makeModel();
    dropped->signIn();
    // The cancelled sign-in above already opened one page, so the second page is the dropped
    // model's and back() below picks the right one.
    runUntil([&] { return openedPages().size() == 2 && clock->sleeperCount() > 0; });
    const std::string droppedRedirect = redirectOf(openedPages().back());
    dropped.reset();
    // The time limit's sleeper going away shows that dropping the model ended the wait, as the
    // clock is never advanced in this test.
    runUntil([&] { return clock->sleeperCount() == 0; });
    loop.restart();
    loop.run_for(std::chrono::milliseconds(50));
    EXPECT_EQ(testing::httpGet(droppedRedirect + "/?code=c&state=s"), std::nullopt);
    EXPECT_TRUE(storedAccounts().empty());
}

TEST_F(AddAccount, AnAccountThatCannotBeStoredLeavesNoRefreshTokenBehind) {
    installClient();
    sqlite3* connection = nullptr;
    // A trigger is part of the database file, so one added over this separate connection also
    // applies to the store's own inserts. It lets the sign-in itself succeed and makes only the
    // storing of the account fail.
    ASSERT_EQ(sqlite3_open((scratch.directory.path() / "mail.sqlite").c_str(), &connection), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(connection,
                           "CREATE TRIGGER refuse BEFORE INSERT ON account "
                           "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(connection);

    model->signIn();
    runWhile(Step::Kind::signingIn);
    ASSERT_EQ(model->step().kind, Step::Kind::failed);
    EXPECT_EQ(model->step().text->rfind("The sign-in did not finish: ", 0), 0u) << *model->step().text;
    // The tokens had been granted by the time the insert was refused, so an empty keyring shows
    // that no refresh token outlives an account that was not stored.
    EXPECT_EQ(secrets->itemCount(), 0u);
}

} // namespace
} // namespace tolmo
