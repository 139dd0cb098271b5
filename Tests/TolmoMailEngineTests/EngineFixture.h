/*
 * Lets engine tests drive coroutines from plain test code, against a scratch store and an
 * in-memory mail server that share one event loop. Tests fill the two sides separately, with some
 * helpers writing to the store and others to the server, and afterwards read back the stored rows,
 * the log texts and the calls the server received. Store operations go through run(), which turns
 * the loop until it has no work left, while rows are read directly from the database. Time comes
 * from a member that tests can set, so cache windows do not depend on the day of the run.
 */
#pragma once

#include "TolmoCommon/SettingsKey.h"
#include "TolmoIMAP/Server/InMemoryMailServer.h"
#include "TolmoMail/Engine/CacheDepth.h"
#include "TolmoMail/Engine/MailPruner.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemLog.h"
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoTestSupport/ScratchStore.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tolmo::testing {

using namespace std::chrono_literals;
using imap::InMemoryMailServer;
using Operation = InMemoryMailServer::Operation;

// Without a time of day the result is midnight UTC; 2026/3/15 with 10h is ten o'clock UTC on that
// day.
inline std::chrono::system_clock::time_point utc(std::chrono::year_month_day day,
                                                 std::chrono::system_clock::duration time = {}) {
    return std::chrono::sys_days(day) + time;
}

// A message as a server holds it: a header block of realistic fields, and a body when asked for.
inline imap::Bytes rawMessage(const std::string& subject, const std::string& messageID = "",
                              const std::string& date = "Mon, 2 Mar 2026 10:00:00 +0000",
                              const std::string& body = "Hello.\r\n") {
    std::string text = "From: Ann Example <ann@x.org>\r\nTo: me@x.org\r\nSubject: " + subject + "\r\n";
    // An empty date or message ID leaves the whole field out instead of writing an empty one,
    // which gives tests messages that lack it.
    if (!date.empty())
        text += "Date: " + date + "\r\n";
    if (!messageID.empty())
        text += "Message-ID: " + messageID + "\r\n";
    // The blank line is written even for an empty body, so the header block is always closed.
    text += "\r\n" + body;
    return imap::Bytes(text.begin(), text.end());
}

// A store in a temporary folder, the settings beside it, and an in-memory server, all run on one event loop
// whose clock of record is `now`.
struct EngineFixture : ::testing::Test, ScratchStore {
    // The cache depth reads this through a callback each time it asks for the time, so assigning a
    // new value in a test moves its window at once.
    std::chrono::system_clock::time_point now = utc(std::chrono::year(2026) / 3 / 15, 10h);
    CacheDepth depth{settings, [this] { return now; }};
    MailPruner pruner{store, depth};
    // Declared before the server, which takes its executor, and therefore destroyed after it.
    boost::asio::io_context context;
    std::shared_ptr<InMemoryMailServer> server = std::make_shared<InMemoryMailServer>(context.get_executor());
    SystemLogCapture systemLog;

    // A pass may go on after its callers have their answer; the store's threads hand its last results back
    // to the loop, so the loop goes only once they have.
    ~EngineFixture() override { detail::settleBeforeDestruction(context); }

    // Returns the operation's result or rethrows its exception through the future. The loop runs
    // until it is out of work, not just until this operation ends, so work it left on the loop is
    // carried on as well. The restart is needed because a loop that ran dry stays stopped, and the
    // next run() would return at once with the operation untouched.
    template <typename T> T run(boost::asio::awaitable<T> operation) {
        auto result = boost::asio::co_spawn(context, std::move(operation), boost::asio::use_future);
        context.restart();
        context.run();
        return result.get();
    }

    std::int64_t addAccount(const std::string& address = "me@x.org") {
        return *run(store.addAccount(AccountRecord::gmail(address, 0))).id;
    }
    // The result is dereferenced unchecked, here and in folder(), so the id must be one the store
    // holds; folderAt() is the one to use where absence is possible.
    AccountRecord account(std::int64_t id) { return *run(store.account(id)); }
    FolderRecord folder(std::int64_t id) { return *run(store.folder(id)); }
    std::optional<FolderRecord> folderAt(std::int64_t accountID, const std::string& path) {
        for (auto& each : run(store.folders(accountID)))
            if (each.path == path)
                return each;
        return std::nullopt;
    }
    // Stores the folder as a pass would before its first sync.
    std::int64_t addFolder(std::int64_t accountID, const std::string& path,
                           std::optional<FolderRole> role = std::nullopt) {
        FolderRecord record(accountID, path, path, "/", role, true);
        // One record goes in, so the first one returned is that folder with the id the store gave
        // it.
        return *run(store.storeFolders({record}, accountID)).front().id;
    }

    // Adds the folder to the server alone; the store has no record of it until a pass or
    // addFolder() puts one there.
    void addServerFolder(const std::string& path, std::int64_t uidValidity = 7,
                         std::optional<FolderRole> role = std::nullopt) {
        server->addFolder({path, path, "/", role, true}, uidValidity);
    }
    std::int64_t addServerMessage(const std::string& path, const std::string& subject,
                                  std::chrono::system_clock::time_point arrived, MessageFlags flags = {},
                                  std::optional<std::uint64_t> gmailID = std::nullopt) {
        InMemoryMailServer::Message message;
        // The message ID is made from the subject, so two messages with the same subject also
        // share their ID. The Date field keeps its default whatever the arrival time, which goes
        // into the internal date only.
        message.bytes = rawMessage(subject, "<" + subject + "@x.org>");
        message.flags = flags;
        message.internalDate = arrived;
        message.gmailMessageID = gmailID;
        // The one number serves as message and thread ID, so messages given different numbers are
        // also in different threads.
        message.gmailThreadID = gmailID;
        return server->addMessage(path, std::move(message));
    }

    std::vector<PlacementRecord> placements(std::int64_t folderID) {
        return database->writer().readNow([folderID](Connection& db) {
            return RecordRows::fetchAll<PlacementRecord>(db, "WHERE folderID = ? ORDER BY uid", {folderID});
        });
    }
    // In ascending order, as placements() sorts by UID, so a test can compare with a plain sorted
    // list.
    std::vector<std::int64_t> heldUIDs(std::int64_t folderID) {
        std::vector<std::int64_t> uids;
        for (const auto& placement : placements(folderID))
            uids.push_back(placement.uid);
        return uids;
    }
    std::vector<MessageRecord> messages() {
        return database->writer().readNow(
            [](Connection& db) { return RecordRows::fetchAll<MessageRecord>(db, "ORDER BY id"); });
    }

    // The redacted texts the category wrote to the system log.
    std::vector<std::string> logged(const std::string& category) const {
        std::vector<std::string> texts;
        for (const auto& message : systemLog.messages())
            if (message.category == category)
                texts.push_back(message.text);
        return texts;
    }
    // Keeps one inner list for each call, so tests can check how UIDs were batched: calls for 4
    // and 5 and then for 3 give {{4, 5}, {3}}.
    std::vector<std::vector<std::int64_t>> uidsAsked(Operation operation) const {
        std::vector<std::vector<std::int64_t>> asked;
        for (const auto& call : server->calls())
            if (call.operation == operation)
                asked.push_back(call.uids);
        return asked;
    }
    // Joins the paths of the matching calls into one list in call order and keeps repeats: a call
    // for A and B followed by one for A gives A, B, A.
    std::vector<std::string> pathsAsked(Operation operation) const {
        std::vector<std::string> asked;
        for (const auto& call : server->calls())
            if (call.operation == operation)
                asked.insert(asked.end(), call.paths.begin(), call.paths.end());
        return asked;
    }
};

} // namespace tolmo::testing
