// From the process's start to the first painted rows of the inbox: tolmo itself on the offscreen platform,
// over a data folder holding one account whose inbox has 100,000 messages. The figure is the one the
// application logs, measured from the kernel's record of the process's start; each run then quits.

#include "AppLogs.h"
#include "StoredAccount.h"
#include "TolmoShared/DataFolder.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoTestSupport/BenchmarkSize.h"
#include "TolmoTestSupport/ChildProcess.h"
#include "TolmoTestSupport/RunAwaitable.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tolmo;

const int mailboxSize = testing::benchmarkSize(100'000);
constexpr const char* painted = "first inbox rows painted after ";

// The account's server is a closed loopback port: its sync fails at once and touches nothing.
void fillDataFolder(const fs::path& home) {
    testing::StoredAccount stored(home, "me@x.org", 9);
    MailStore store(stored.database, MailTree(DataFolder::mailTree(stored.dataFolder)));
    const auto account = stored.accountID;
    const auto inbox = *testing::runAwaitable(
                            store.storeFolders({FolderRecord(account, "INBOX", "INBOX", "/", FolderRole::inbox, true)},
                                               account))
                            .front()
                            .id;
    stored.database.writer().writeNow([&](Connection& db) {
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)\n"
                   "INSERT INTO message (accountID, identity, subject, senderName, senderAddress, recipients, "
                   "copyRecipients, sentAt, size, byteState)\n"
                   "SELECT ?, 'mid:' || i, 'Quarterly numbers, draft ' || i, 'Ann Example', 'ann@x.org', "
                   "'me@x.org', '', 1773826200.0 - i * 60.0, 4000, 'headers' FROM n",
                   std::int64_t(mailboxSize), account);
        db.execute("INSERT INTO placement (messageID, folderID, uid, isSeen, isFlagged, isAnswered, isLeaving)\n"
                   "SELECT id, ?, id, id % 3 = 0, 0, 0, 0 FROM message",
                   inbox);
    });
}

// The milliseconds of the last such line.
std::optional<double> paintedAfter(const fs::path& home) {
    const std::string logged = testing::loggedText(home);
    const auto at = logged.rfind(painted);
    if (at == std::string::npos)
        return std::nullopt;
    return std::stod(logged.substr(at + std::string(painted).size()));
}

void BM_StartToFirstPaintedInboxRows(benchmark::State& state) {
    testing::TemporaryHome home;
    fillDataFolder(home.path());
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (auto _ : state) {
        fs::remove_all(home.path() / ".local/state/app.tolmo.client/logs");
        testing::ChildProcess app(TOLMO_APP_PATH, {}, home.path() / "output.txt");
        const bool shown = testing::eventually([&] { return paintedAfter(home.path()).has_value(); }, 60s);
        app.signal(SIGTERM);
        app.waitForExit(30s);
        if (!shown) {
            const std::string logged = testing::loggedText(home.path());
            std::fprintf(stderr, "%s\n", logged.substr(logged.size() > 3000 ? logged.size() - 3000 : 0).c_str());
            state.SkipWithError("no rows were painted within 60 s");
            break;
        }
        state.SetIterationTime(*paintedAfter(home.path()) / 1000.0);
    }
    state.counters["messages"] = mailboxSize;
}
BENCHMARK(BM_StartToFirstPaintedInboxRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
