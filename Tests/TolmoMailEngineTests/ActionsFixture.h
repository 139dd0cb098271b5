/*
 * Builds the setting for tests of the message actions: a store filled by real sync passes, and
 * scripted wrappers through which a test can hold up or fail a server's work. A call goes from the
 * actions or the engine through the lookup to the scripted server, then the pool, then the
 * in-memory server. Members are initialised in the order they are declared, so the clock, servers
 * and accounts must stay above what is built from them.
 */
#pragma once

#include "EngineFixture.h"
#include "LoopWaiting.h"
#include "PooledMailServer.h"
#include "ScriptedMailServer.h"
#include "StoredOrFetchedBytes.h"
#include "TolmoMail/Engine/Actions/MailActions.h"
#include "TolmoMail/Engine/MailSyncEngine.h"
#include "TolmoPlatform/ManualClock.h"

#include <functional>

namespace tolmo::testing {

// Two accounts over in-memory servers, each lent through a pool of two, synced into the store by the sync
// engine, with the message actions over both; the actions' bounds and the engine's run on one manual clock.
// Mine has an inbox with two messages, a plain folder, an archive and a Trash; theirs an inbox and a Trash.
struct ActionsFixture : EngineFixture {
    const std::chrono::system_clock::time_point recently = utc(std::chrono::year(2026) / 3 / 1, 9h);

    ManualClock clock;
    std::shared_ptr<InMemoryMailServer> otherServer =
        std::make_shared<InMemoryMailServer>(context.get_executor());
    std::shared_ptr<PooledMailServer> myPool = std::make_shared<PooledMailServer>(server, borrowedClock());
    std::shared_ptr<PooledMailServer> theirPool =
        std::make_shared<PooledMailServer>(otherServer, borrowedClock());
    std::shared_ptr<ScriptedMailServer> mine = std::make_shared<ScriptedMailServer>(myPool);
    std::shared_ptr<ScriptedMailServer> theirs = std::make_shared<ScriptedMailServer>(theirPool);
    std::int64_t myAccount = addAccount("me@x.org");
    std::int64_t theirAccount = addAccount("you@y.org");
    // Any account other than theirs gets my server, so a third account added by a test would share
    // it.
    MailSyncEngine::ServerLookup lookup =
        [this](const AccountRecord& account) -> std::shared_ptr<imap::MailServer> {
        if (account.id == theirAccount)
            return theirs;
        return mine;
    };
    std::shared_ptr<MailSyncEngine> engine = std::make_shared<MailSyncEngine>(
        context.get_executor(), store, lookup, depth, [this] { return now; }, borrowedClock());
    TransferWriter::RawReader raw = storedOrFetchedBytes(store, engine);
    // The lambda looks up the raw member each time it is called, so a test that replaces raw after
    // construction changes what the actions read.
    std::shared_ptr<MailActions> actions = std::make_shared<MailActions>(
        context.get_executor(), store, lookup, [this](MessageEntry entry) { return raw(std::move(entry)); },
        clock);

    ActionsFixture() {
        addServerFolder("INBOX", 7, FolderRole::inbox);
        addServerFolder("Work");
        addServerFolder("Archive", 7, FolderRole::archive);
        addServerFolder("Trash", 7, FolderRole::trash);
        // Both messages carry the same arrival time, so a test can't tell them apart by date.
        addServerMessage("INBOX", "hello", recently);
        addServerMessage("INBOX", "again", recently, {true, false, false});
        otherServer->addFolder({"INBOX", "Inbox", "/", FolderRole::inbox, true}, 40);
        otherServer->addFolder({"Trash", "Trash", "/", FolderRole::trash, true}, 41);
        // The passes put folders and placements into the store; before them, folderID would throw
        // for each path.
        sync(myAccount);
        sync(theirAccount);
        // Forgets the calls the two passes made, so that a test counts only those of its own
        // gestures.
        server->clearCalls();
        otherServer->clearCalls();
    }

    // The fixture's clock, which outlives everything that is handed it.
    std::shared_ptr<Clock> borrowedClock() {
        // The aliasing constructor with an empty owner gives a pointer that owns nothing and never
        // deletes the clock, which is a plain member here.
        return std::shared_ptr<Clock>(std::shared_ptr<Clock>(), &clock);
    }
    void sync(std::int64_t accountID) { run(engine->sync(account(accountID))); }
    std::int64_t folderID(std::int64_t accountID, const std::string& path) {
        for (const auto& each : settle(store.folders(accountID)))
            if (each.path == path)
                return *each.id;
        throw std::out_of_range("no folder " + path);
    }
    FolderRecord folderRecord(std::int64_t id) { return *settle(store.folder(id)); }
    std::int64_t mineIn(const std::string& path) { return folderID(myAccount, path); }
    std::int64_t theirsIn(const std::string& path) { return folderID(theirAccount, path); }
    MessageEntry entry(std::int64_t folderID, std::int64_t uid) {
        // A UID is unique only within its folder, so the search goes through that folder's
        // placements. A missing copy throws; placementAt answers nullopt instead, for tests that
        // expect a copy to be gone.
        for (const auto& placement : placements(folderID))
            if (placement.uid == uid)
                return *settle(store.entry(*placement.id));
        throw std::out_of_range("no copy at UID " + std::to_string(uid));
    }
    std::optional<PlacementRecord> placementAt(std::int64_t folderID, std::int64_t uid) {
        for (const auto& placement : placements(folderID))
            if (placement.uid == uid)
                return placement;
        return std::nullopt;
    }
    std::vector<std::string> subjectsOnServer(InMemoryMailServer& holder, const std::string& path) {
        std::vector<std::string> subjects;
        for (std::int64_t uid : holder.uids(path)) {
            const auto& bytes = holder.message(path, uid).bytes;
            std::string text(bytes.begin(), bytes.end());
            // The 9 is the length of "Subject: ", so "Subject: hello" followed by CRLF gives
            // "hello". Each message read here must have that header, ended by CRLF.
            auto start = text.find("Subject: ") + 9;
            subjects.push_back(text.substr(start, text.find("\r\n", start) - start));
        }
        return subjects;
    }
    std::vector<std::string> subjectsInStore(std::int64_t folderID) {
        std::vector<std::string> subjects;
        for (const auto& placement : placements(folderID))
            subjects.push_back(settle(store.entry(*placement.id))->message.subject);
        return subjects;
    }

    void runUntil(const std::function<bool()>& done) { testing::runUntil(context, done); }
    template <class T> T settle(boost::asio::awaitable<T> operation) {
        return testing::settle(context, std::move(operation));
    }
    // Returns the task's value; for a gesture that is expected to fail, failure gives its
    // ActionError.
    template <class T> T wait(Task<T> task) { return settle(task.value()); }
    template <class T> std::optional<ActionError> failure(Task<T> task) {
        return testing::failure(context, std::move(task));
    }
};

} // namespace tolmo::testing
