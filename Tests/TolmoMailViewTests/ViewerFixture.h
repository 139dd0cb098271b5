#pragma once

// A mail viewer over the real library and store, the in-memory server behind a scripted one (held or
// failing writes, moves that name no UID) and a paced one (slow or late-failing fetches), all on one loop
// with a manual clock, so the library's schedule and backfill wait until a test moves the clock.

#include "PacedMailServer.h"
#include "TolmoCommon/InvitationAnswering.h"
#include "TolmoMail/Viewer/MailViewer.h"
#include "TolmoMailEngineTests/MainQueueBinding.h"
#include "TolmoMailEngineTests/ScriptedFolderWatch.h"
#include "TolmoMailEngineTests/ScriptedMailServer.h"
#include "TolmoMailEngineTests/TimedEngineFixture.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolmo::testing {

// The calendar's stored answers, by event UID.
struct StoredInvitations final : InvitationAnswering {
    std::map<std::string, std::string> statuses;
    std::vector<std::string> lookedUp;
    bool fails = false;

    boost::asio::awaitable<std::optional<std::string>> response(std::string uid, std::int64_t) override {
        lookedUp.push_back(uid);
        const auto found = statuses.find(uid);
        co_return found == statuses.end() ? std::nullopt : std::optional(found->second);
    }
    boost::asio::awaitable<void> answer(std::string status, std::string uid, std::int64_t) override {
        if (fails)
            throw std::runtime_error("The calendar could not be reached.");
        statuses[uid] = status;
        co_return;
    }
};

struct ViewerFixture : TimedEngineFixture {
    MainQueueBinding mainQueue{context};
    std::shared_ptr<AccountHealth> health = std::make_shared<AccountHealth>(context.get_executor());
    std::shared_ptr<ScriptedMailServer> scripted = std::make_shared<ScriptedMailServer>(server);
    std::shared_ptr<PacedMailServer> paced = std::make_shared<PacedMailServer>(scripted, clock);
    std::shared_ptr<MailServers> servers =
        std::make_shared<MailServers>([paced = paced](const AccountRecord&) { return paced; });
    ScriptedWatches watches;
    std::pair<MailLibrary::Wakes, MailLibrary::Wakes::Continuation> wakes = MailLibrary::Wakes::make();
    std::shared_ptr<MailLibrary> library = std::make_shared<MailLibrary>(MailLibrary::Parts{
        store, servers, [](std::string) -> boost::asio::awaitable<std::string> { co_return "token"; },
        settings, health, std::move(wakes.first), clock, [&now = now] { return now; }, watches.maker(),
        context.get_executor()});
    std::shared_ptr<Toasts> toasts = std::make_shared<Toasts>(clock, context.get_executor());
    Confirmations confirmations;
    std::shared_ptr<MailViewer> viewer = makeViewer();

    // The library ends its work while the watches and servers it calls are still here.
    ~ViewerFixture() override {
        viewer.reset();
        run(library->close());
    }

    std::shared_ptr<MailViewer> makeViewer() {
        return std::make_shared<MailViewer>(
            MailViewer::Parts{library, toasts, confirmations, settings, context.get_executor()});
    }

    // Started, and run until every account's first sync has ended and its folders are known.
    void startAndSettle() {
        library->start();
        runUntil([&] { return library->accountsRead(); });
        runUntil([&] {
            if (!library->syncing().empty() || library->folders().size() != library->storedAccounts().size())
                return false;
            for (const auto& stored : library->storedAccounts())
                if (!library->health().contains(stored.id) ||
                    library->health().at(stored.id).reach.kind() == AccountReach::Kind::notTried)
                    return false;
            return true;
        });
    }
    // An account with an inbox, a Trash, an Archive and a folder of its own, and `count` messages in the
    // inbox (Message 1 the oldest), synced and on show in the viewer.
    std::int64_t accountOnShow(int count) {
        const std::int64_t id = addAccount();
        addServerFolder("INBOX", 7, FolderRole::inbox);
        addServerFolder("Trash", 8, FolderRole::trash);
        addServerFolder("Archive", 9, FolderRole::archive);
        addServerFolder("Work", 10);
        for (int index = 1; index <= count; ++index)
            addDatedMessage("INBOX", index);
        startAndSettle();
        viewer->chooseAccount(AccountScope::account(id));
        listed(std::min(count, MailViewer::listLimit));
        return id;
    }
    // As the library knows it (the base's folderAt runs the loop until it runs dry, which it never does).
    FolderRecord folderAt(std::int64_t accountID, const std::string& path) const {
        for (const auto& summary : library->sidebarFolders(accountID))
            if (summary.folder.path == path)
                return summary.folder;
        throw std::out_of_range("no folder " + path);
    }
    std::int64_t folderID(std::int64_t accountID, const std::string& path) const {
        return *folderAt(accountID, path).id;
    }

    // The base's addAccount runs the loop until it runs dry, which it never does once the library runs.
    std::int64_t addAccount(const std::string& address = "me@x.org") {
        return *run(store.addAccount(AccountRecord::gmail(address, 0))).id;
    }
    // Runs until the list holds `count` entries.
    void listed(std::size_t count) {
        runUntil([&] { return viewer->messages().size() == count; });
    }
    std::vector<std::string> subjects() const {
        std::vector<std::string> out;
        for (const auto& entry : viewer->messages())
            out.push_back(entry.message.subject);
        return out;
    }
    // The placement id of the listed message with the subject.
    std::int64_t listedID(const std::string& subject) const {
        for (const auto& entry : viewer->messages())
            if (entry.message.subject == subject)
                return *entry.placement.id;
        throw std::out_of_range("not listed: " + subject);
    }
    void select(const std::string& subject) { viewer->setSelectedMessageID(listedID(subject)); }
    void shown(const std::string& subject) {
        runUntil([&] {
            const auto& reading = viewer->reading();
            return reading.kind() == ReadingState::Kind::showing &&
                   reading.entry()->message.subject == subject;
        });
    }
    std::string toast() const { return toasts->current() ? toasts->current()->message : ""; }
    // Runs until the toast says `text`.
    void toasted(const std::string& text) {
        runUntil([&] { return toast() == text; });
    }
    // Answers the question that waits, once one does.
    void answer(ConfirmationAnswer answer, bool stopsAsking) {
        runUntil([&] { return confirmations.question().has_value(); });
        confirmations.answer(confirmations.question()->id, answer, stopsAsking);
    }
};

} // namespace tolmo::testing
