// The application's own composition, run by the loopback harness, against a real Dovecot over TLS that
// checks XOAUTH2 tokens, and a fake of Google whose token endpoint turns the account's refresh token into
// the token Dovecot accepts and which keeps a calendar and a task list: the first sync, the backfill of
// whole messages, a delivery seen over IDLE, and a quit that logs every connection out.

#include "AppLogs.h"
#include "StoredAccount.h"
#include "WindowSystemVariables.h"
#include "TolmoFakeGoogle/FakeCalendarService.h"
#include "TolmoFakeGoogle/FakeTasksService.h"
#include "TolmoFakeHTTPServer/FakeHTTPServer.h"
#include "TolmoGoogle/GoogleClient.h"
#include "TolmoShared/DataFolder.h"
#include "TolmoStore/Database/Connection.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoTestSupport/ChildProcess.h"
#include "TolmoTestSupport/DovecotTestServer.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/RunAwaitable.h"
#include "TolmoTestSupport/TemporaryDirectory.h"
#include "TolmoTestSupport/TestCertificates.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace tolmo::testing {
namespace {

// Dovecot's token stub takes this token as the user "tolmo".
constexpr const char* accessToken = "tolmo-test-token";
constexpr const char* refreshToken = "1//tolmo-refresh";
constexpr const char* address = "tolmo";

// Google's token endpoint as far as a refresh goes: the one refresh token known, anything else refused.
FakeResponse tokenEndpoint(const FakeRequest& request) {
    if (request.path() != "/token" || request.method != "POST")
        return FakeResponse::json(404, R"({"error":"not_found"})");
    if (request.body.find("grant_type=refresh_token") == std::string::npos ||
        request.body.find("refresh_token=1%2F%2Ftolmo-refresh") == std::string::npos)
        return FakeResponse::json(400, R"({"error":"invalid_grant","error_description":"Bad Request"})");
    return FakeResponse::json(
        200,
        nlohmann::json{{"access_token", accessToken}, {"expires_in", 3599}, {"token_type", "Bearer"}}.dump());
}

// The moment in UTC, as strftime writes it with `format`.
std::string utcText(std::chrono::system_clock::time_point moment, const char* format) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

std::string rfc3339(std::chrono::system_clock::time_point moment) {
    return utcText(moment, "%Y-%m-%dT%H:%M:%SZ");
}

// Google as the application meets it: the token endpoint, a calendar with a meeting now, a task list.
struct GoogleEndpoints {
    GoogleEndpoints() {
        const auto now = std::chrono::system_clock::now();
        calendar.addCalendar({{"id", "tolmo"}, {"summary", "tolmo"}, {"primary", true}},
                             {{{"id", "standup"},
                               {"summary", "Stand-up"},
                               {"start", {{"dateTime", rfc3339(now - 10min)}}},
                               {"end", {{"dateTime", rfc3339(now + 20min)}}}}});
        tasks.addList("errands", "Errands",
                      {{{"id", "milk"}, {"title", "Buy milk"}, {"status", "needsAction"}}});
    }

    FakeCalendarService calendar;
    FakeTasksService tasks;
    FakeHTTPServer server{[this](const FakeRequest& request) {
        if (request.path().starts_with("/calendar/v3/"))
            return calendar.answer(request);
        if (request.path().starts_with("/tasks/v1/"))
            return tasks.answer(request);
        return tokenEndpoint(request);
    }};
};

std::string clientFile(const FakeHTTPServer& google) {
    return nlohmann::json{{"installed",
                           {{"client_id", "tolmo-test.apps.example"},
                            {"client_secret", "test-client-secret"},
                            {"auth_uri", google.address("/o/oauth2/auth")},
                            {"token_uri", google.address("/token")},
                            {"redirect_uris", {"http://localhost"}}}}}
        .dump();
}

std::string rfc5322Now() {
    return utcText(std::chrono::system_clock::now(), "%a, %d %b %Y %H:%M:%S +0000");
}

// The data folder of `home` holding one account on the Dovecot's TLS port, and the client file naming the
// fake token endpoint.
fs::path prepareDataFolder(const fs::path& home, std::uint16_t port, const FakeHTTPServer& google) {
    const fs::path dataFolder = StoredAccount(home, address, port).dataFolder;
    std::ofstream(dataFolder / GoogleClient::fileName) << clientFile(google);
    fs::permissions(dataFolder / GoogleClient::fileName, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    return dataFolder;
}

// Reads the running application's database beside it, without migrating or writing anything.
struct StoreReader {
    fs::path database;

    std::int64_t count(const std::string& sql) const {
        Connection connection(database.string(), {.queryOnly = true});
        return connection.fetchValue<std::int64_t>(sql).value_or(-1);
    }
    std::int64_t messages(const std::string& subjectPrefix, const std::string& condition = "1") const {
        return count("SELECT count(*) FROM message WHERE subject LIKE '" + subjectPrefix + "%' AND " +
                     condition);
    }
};

struct TreeFiles {
    int whole = 0;
    int partial = 0;
};

TreeFiles treeFiles(const fs::path& tree) {
    TreeFiles files;
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !name.ends_with(".eml"))
            continue;
        (name.ends_with(".partial.eml") ? files.partial : files.whole) += 1;
    }
    return files;
}

int occurrences(const std::string& text, const std::string& piece) {
    int found = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++found;
    return found;
}

// Sessions of the user that ended any other way than by LOGOUT.
int droppedConnections(const std::string& log) {
    int dropped = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        dropped += line.find("imap(tolmo)") != std::string::npos &&
                   line.find("Disconnected: ") != std::string::npos &&
                   line.find("Disconnected: Logged out ") == std::string::npos;
    return dropped;
}

struct EndToEndTest : ::testing::Test {
    explicit EndToEndTest(const DovecotTestServer& server = DovecotTestServer::shared()) : dovecot(server) {}

    void SetUp() override {
        if (!dovecot.started())
            GTEST_SKIP() << "scripts/dovecot-test-server did not start";
    }

    // Delivered into the inbox by Dovecot itself, as mail from outside arrives.
    void deliver(const std::string& subject) {
        const fs::path file = scratch.path() / "delivery.eml";
        std::ofstream(file) << "From: Ann <ann@example.com>\r\nTo: tolmo <tolmo@example.com>\r\nSubject: "
                            << subject << "\r\nDate: " << rfc5322Now() << "\r\nMessage-ID: <"
                            << subject.size() << "." << std::hash<std::string>()(subject)
                            << "@example.com>\r\nMIME-Version: 1.0\r\n"
                            << "Content-Type: text/plain; charset=utf-8\r\n\r\nThe body of " << subject
                            << ".\r\n";
        ASSERT_TRUE(dovecot.doveadm("save -u tolmo -m INBOX < '" + file.string() + "'"))
            << "doveadm save failed";
    }
    // What Dovecot logged since the test began.
    std::string serverLog() const { return dovecot.log().substr(logStart); }
    // Every connection that signed in logged out; none was dropped.
    void expectEveryConnectionLoggedOut() const {
        const std::string signIn = "Login: user=<tolmo>, method=XOAUTH2";
        const std::string logOut = ": Logged out ";
        EXPECT_TRUE(eventually(
            [&] {
                const std::string log = serverLog();
                return occurrences(log, signIn) > 0 && occurrences(log, signIn) == occurrences(log, logOut);
            },
            10s))
            << serverLog();
        EXPECT_EQ(droppedConnections(serverLog()), 0) << serverLog();
    }

    const DovecotTestServer& dovecot;
    std::size_t logStart = dovecot.started() ? dovecot.log().size() : 0;
    TemporaryDirectory scratch;
};

TEST_F(EndToEndTest, SyncsBackfillsFollowsIdleAndLogsEveryConnectionOutOnQuit) {
    constexpr int delivered = 4;
    const std::string prefix = "End to end " + std::to_string(std::time(nullptr)) + " ";
    for (int number = 1; number <= delivered; ++number)
        deliver(prefix + std::to_string(number));

    TemporaryHome home;
    GoogleEndpoints google;
    const fs::path dataFolder = prepareDataFolder(home.path(), dovecot.tls, google.server);
    const StoreReader store{dataFolder / MailDatabase::fileName};

    ChildProcess app(
        TOLMO_LOOPBACK_APP_PATH,
        {TestCertificates::shared().authority.string(), address, refreshToken, google.server.address()},
        home.path() / "errors.txt");
    ASSERT_TRUE(app.started());

    // The first sync stores every header block.
    ASSERT_TRUE(eventually([&] { return store.messages(prefix) == delivered; }, 60s))
        << "not synced; " << loggedText(home.path());
    EXPECT_GE(google.server.requestCount(), 1u) << "the token came from the fake endpoint";
    // The account's calendar and task list are read from Google beside its mail.
    EXPECT_TRUE(eventually([&] { return store.count("SELECT count(*) FROM event") == 1; }, 30s))
        << loggedText(home.path());
    EXPECT_TRUE(eventually([&] { return store.count("SELECT count(*) FROM task") == 1; }, 30s))
        << loggedText(home.path());

    // The backfill, which found nothing before the sync, fetches every body after its pause when idle.
    ASSERT_TRUE(eventually([&] { return store.messages(prefix, "byteState = 'full'") == delivered; }, 90s))
        << "not backfilled; " << loggedText(home.path());
    const TreeFiles files = treeFiles(DataFolder::mailTree(dataFolder));
    EXPECT_EQ(files.whole, store.count("SELECT count(*) FROM placement JOIN message ON message.id = "
                                       "placement.messageID WHERE byteState = 'full'"));
    EXPECT_EQ(files.partial, 0) << "every header block gave way to its whole message";

    // A message delivered while the inbox is watched is in the store within 2 s.
    ASSERT_TRUE(waitForLogged(home.path(), "watching INBOX over IDLE", 30s)) << loggedText(home.path());
    const auto deliveredAt = std::chrono::steady_clock::now();
    deliver(prefix + "over IDLE");
    ASSERT_TRUE(eventually([&] { return store.messages(prefix + "over IDLE") == 1; }, 10s))
        << "the delivery never reached the store; " << loggedText(home.path());
    EXPECT_LE(std::chrono::steady_clock::now() - deliveredAt, 2s);

    app.signal(SIGTERM);
    const auto status = app.waitForExit(20s);
    ASSERT_TRUE(status) << "no quit within 20 s";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

    expectEveryConnectionLoggedOut();
    const std::string logged = loggedText(home.path());
    EXPECT_EQ(logged.find("sync failed"), std::string::npos) << logged;
}

// The window, driven by keys from inside the real application (tolmo-driven) on the offscreen platform,
// against a server whose account has an archive folder.
struct WindowsEndToEndTest : EndToEndTest {
    WindowsEndToEndTest() : EndToEndTest(DovecotTestServer::withArchive()) {}

    bool holds(const std::string& mailbox, const std::string& subject) const {
        const auto found =
            dovecot.doveadm("search -u tolmo mailbox '" + mailbox + "' header Subject '" + subject + "'");
        return found && !found->empty();
    }
    // The line of the driver's that begins with `start`, once it wrote it.
    std::optional<std::string> driverSaid(const std::string& start, std::chrono::milliseconds limit) const {
        std::optional<std::string> said;
        eventually(
            [&] {
                std::ifstream lines(driver / "driver.txt");
                for (std::string line; std::getline(lines, line);)
                    if (line.starts_with(start))
                        said = line;
                return said.has_value();
            },
            limit);
        return said;
    }
    void letDriverGoOn(const char* step) const { std::ofstream(driver / step) << step; }
    // What the server's INBOX holds now, whatever earlier tests of this run left there.
    int inboxMessages() const {
        const auto found = dovecot.doveadm("search -u tolmo mailbox INBOX ALL");
        return found ? occurrences(*found, "\n") : 0;
    }

    // Starts tolmo-driven over a home that holds the account; `script` chooses the driver's script.
    void startDriven(int messages, const std::string& script = "") {
        prepareDataFolder(home.path(), dovecot.tls, google.server);
        fs::create_directories(driver);
        std::vector<std::string> arguments{TestCertificates::shared().authority.string(),
                                           address,
                                           refreshToken,
                                           google.server.address(),
                                           driver.string(),
                                           std::to_string(messages)};
        if (!script.empty())
            arguments.push_back(script);
        app.emplace(TOLMO_DRIVEN_APP_PATH, arguments, home.path() / "errors.txt");
    }
    // What the driver said, what the program wrote to its error output, and its log.
    std::string errors() const {
        return "driver: " + contents(driver / "driver.txt") + contents(home.path() / "errors.txt") +
               loggedText(home.path());
    }

    WindowSystemVariables offscreen{"offscreen"};
    fs::path driver = scratch.path() / "driver";
    TemporaryHome home;
    GoogleEndpoints google;
    std::optional<ChildProcess> app;
};

TEST_F(WindowsEndToEndTest, KeysReadArchiveAndTakeBackInTheWindowAndTheServerAgrees) {
    constexpr int delivered = 3;
    const std::string prefix = "Window " + std::to_string(std::time(nullptr)) + " ";
    for (int number = 1; number <= delivered; ++number)
        deliver(prefix + std::to_string(number));
    startDriven(delivered);
    ASSERT_TRUE(app->started());

    // The inbox's rows appear; j chooses the first and the reading pane shows its body; j and k step.
    const auto rows = driverSaid("rows ", 120s);
    ASSERT_TRUE(rows) << errors();
    EXPECT_EQ(*rows, "rows 3");
    const auto selected = driverSaid("selected ", 10s);
    ASSERT_TRUE(selected) << driverSaid("no", 1s).value_or("") << errors();
    const std::string first = selected->substr(std::string("selected ").size());
    EXPECT_TRUE(first.starts_with(prefix)) << first;
    EXPECT_TRUE(driverSaid("body shown", 90s)) << errors();
    const auto down = driverSaid("down to ", 10s);
    ASSERT_TRUE(down);
    EXPECT_NE(*down, "down to " + first);
    EXPECT_EQ(driverSaid("up to ", 10s).value_or(""), "up to " + first);

    // e takes the row away at once; the server moves the message to the archive.
    EXPECT_EQ(driverSaid("archived ", 10s).value_or(""), "archived " + first + ", rows 2");
    EXPECT_TRUE(eventually([&] { return holds("Archive", first) && !holds("INBOX", first); }, 20s))
        << errors();
    // Ctrl+Z brings it back, on screen and on the server.
    letDriverGoOn("undo");
    EXPECT_EQ(driverSaid("undone", 30s).value_or(""), "undone, rows 3") << errors();
    EXPECT_TRUE(eventually([&] { return holds("INBOX", first) && !holds("Archive", first); }, 20s))
        << errors();

    // The command bar, "archive" typed: the chosen message goes.
    letDriverGoOn("bar");
    const auto barred = driverSaid("bar archived ", 30s);
    ASSERT_TRUE(barred) << errors();
    const std::string chosen = barred->substr(std::string("bar archived ").size(), first.size());
    EXPECT_TRUE(barred->ends_with(", rows 2")) << *barred;
    EXPECT_TRUE(eventually([&] { return holds("Archive", chosen); }, 20s)) << errors();
    // Its "add account" opens the add-account sheet over the window; Escape closes it.
    EXPECT_TRUE(driverSaid("add account sheet shown", 10s)) << errors();
    EXPECT_TRUE(driverSaid("add account sheet closed", 10s)) << errors();
    // Its "compose" opens a composer window, which the quit question counts until it closes.
    EXPECT_EQ(driverSaid("composer shown", 10s).value_or(""), "composer shown, New Message") << errors();
    // Attach's chord typed while writing in the editor reaches the composer.
    EXPECT_TRUE(driverSaid("attach dialog from the editor", 40s)) << errors();
    EXPECT_TRUE(driverSaid("composer closed", 10s)) << errors();
    // Its "settings" shows the settings surface, whose accounts page is there to choose.
    EXPECT_TRUE(driverSaid("settings shown", 10s)) << errors();
    EXPECT_TRUE(driverSaid("accounts page shown", 10s)) << errors();
    // The calendar's week and the task list hold what Google keeps for the account.
    EXPECT_EQ(driverSaid("week ", 40s).value_or(""), "week shown, Stand-up") << errors();
    EXPECT_EQ(driverSaid("tasks ", 40s).value_or(""), "tasks shown, Buy milk") << errors();

    // Ctrl+Q with no composer open asks nothing: the run ends and every connection logged out.
    letDriverGoOn("quit");
    const auto status = app->waitForExit(30s);
    ASSERT_TRUE(status) << "no quit within 30 s; " << errors();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << errors();
    const std::string logged = loggedText(home.path());
    EXPECT_NE(logged.find("QuitRequests quit requested by key"), std::string::npos) << logged;
    expectEveryConnectionLoggedOut();
}

// A signal while the quit question is on show (a composer open, Ctrl+Q pressed) answers it Quit: the run
// still ends cleanly, every connection logged out.
TEST_F(WindowsEndToEndTest, ASignalDuringTheQuitQuestionStillQuitsCleanly) {
    deliver("Quit question " + std::to_string(std::time(nullptr)));
    startDriven(inboxMessages(), "quit-question");
    ASSERT_TRUE(app->started());
    ASSERT_TRUE(driverSaid("quit question shown", 120s)) << driverSaid("no", 1s).value_or("") << errors();

    app->signal(SIGTERM);
    const auto status = app->waitForExit(30s);
    ASSERT_TRUE(status) << "no quit within 30 s; " << errors();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << errors();
    const std::string logged = loggedText(home.path());
    EXPECT_NE(logged.find("quit requested again by a signal; the quit question is answered Quit"),
              std::string::npos)
        << logged;
    expectEveryConnectionLoggedOut();
}

} // namespace
} // namespace tolmo::testing
