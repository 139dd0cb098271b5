/*
 * Answers mail operations from a vector of folders and records what was asked. Session and Writer
 * are thin views that hold a reference to the server, so the selection, the connection state and
 * the messages outlive each lent body. Their operations pass through ask, which may throw before
 * anything is read or changed, and then work on a Folder found by path. Arrivals go through insert
 * and other edits through changed, which raises the folder's modification sequence and tells the
 * idle channels. Folder references point into the vector, so no method keeps one across a
 * suspension.
 */
#include "TolmoIMAP/Server/InMemoryMailServer.h"

#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoMIME/MIMEPart.h"
#include "TolmoPlatform/Promise.h"
#include "TolmoPlatform/Task.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace tolmo::imap {

namespace asio = boost::asio;

namespace {

// IMAP UIDs are nonzero unsigned 32-bit numbers, so this is the top of the range, held in 64 bits
// to let callers pass values outside it.
constexpr std::int64_t largestWireUID = 4294967295;

bool isWireUID(std::int64_t uid) {
    return uid >= 1 && uid <= largestWireUID;
}

// The UID set a command would carry: valid UIDs, each once, ascending.
std::set<std::int64_t> wireSet(const std::vector<std::int64_t>& uids) {
    std::set<std::int64_t> set;
    // Invalid values are dropped without an error: {7, 3, 7, 0} gives {3, 7}.
    for (std::int64_t uid : uids)
        if (isWireUID(uid))
            set.insert(uid);
    return set;
}

// floor rounds towards the past, so times before 1970 also land on their own day: 1969-12-31 23:00
// stays on 31 December, where a truncating cast would give 1 January 1970.
std::chrono::sys_days utcDay(std::chrono::system_clock::time_point date) {
    return std::chrono::floor<std::chrono::days>(date);
}

} // namespace

// Keeps nothing of its own between calls. The selected folder lives in the server, so one examined
// in an earlier session is still selected in the next unless the connection was lost or the folder
// was renumbered.
class InMemoryMailServer::Session final : public MailServerSession {
public:
    explicit Session(InMemoryMailServer& server) : server_(server) {}

    asio::awaitable<std::vector<ListedFolder>> listFolders() override {
        server_.ask(Operation::listFolders);
        std::vector<ListedFolder> listed;
        for (const auto& folder : server_.folders_)
            listed.push_back(folder.listing);
        co_return listed;
    }

    asio::awaitable<std::map<std::string, FolderStatus>> statuses(std::vector<std::string> paths) override {
        server_.ask(Operation::statuses, paths);
        std::map<std::string, FolderStatus> answered;
        for (const auto& folder : server_.folders_) {
            // Asked paths that match no folder simply get no entry. When nothing is selected, the
            // comparison with the empty optional below is unequal for every path, so no folder is
            // left out on that account.
            bool asked = std::find(paths.begin(), paths.end(), folder.listing.path) != paths.end();
            if (asked && folder.listing.isSelectable && folder.listing.path != server_.selected_)
                answered[folder.listing.path] = server_.status(folder);
        }
        co_return answered;
    }

    asio::awaitable<FolderStatus> examine(std::string path) override {
        server_.ask(Operation::examine, {path});
        // Cleared before the lookup, which throws for an unknown folder: a failed EXAMINE leaves
        // nothing selected rather than the previous folder.
        server_.selected_.reset();
        FolderStatus status = server_.status(server_.folder(path));
        server_.selected_ = path;
        status.unseenCount.reset(); // EXAMINE names no unseen count
        // A snapshot: later changes to the folder do not update it, and openAnswer keeps giving
        // the values from the moment of selection.
        server_.selectedAnswer_ = status;
        co_return status;
    }

    // Bypasses ask, so it is not recorded, meets no injected failure and works on a broken
    // connection. The path check also hides an answer left over from a selection that has since
    // been reset.
    std::optional<FolderStatus> openAnswer(const std::string& path) const override {
        if (server_.selected_ != path)
            return std::nullopt;
        return server_.selectedAnswer_;
    }

    asio::awaitable<std::vector<std::int64_t>>
    searchUIDs(std::optional<std::chrono::system_clock::time_point> since) override {
        server_.ask(Operation::searchUIDs);
        std::vector<std::int64_t> found;
        // Compares whole days, not instants: with a date of 3 May 18:00 UTC, a message from 3 May
        // 01:00 UTC is found. The map's order makes the UIDs ascending.
        for (const auto& [uid, message] : server_.selectedFolder().messages)
            if (!since || utcDay(message.internalDate) >= utcDay(*since))
                found.push_back(uid);
        co_return found;
    }

    asio::awaitable<std::vector<FetchedMessage>> fetchHeaders(std::vector<std::int64_t> uids) override {
        server_.ask(Operation::fetchHeaders, {}, uids);
        std::vector<FetchedMessage> fetched;
        // UIDs the folder does not hold are left out, so the result can be shorter than the list
        // and follows UID order, not the order asked.
        for (const auto& [uid, message] : held(uids)) {
            FetchedMessage value(uid);
            value.header = MIMEPart::headerBlock(message->bytes);
            value.shape = message->shape;
            value.receivedAt = message->internalDate;
            value.size = std::int64_t(message->bytes.size());
            value.flags = message->flags;
            if (server_.gmailExtensions) {
                value.gmailMessageID = message->gmailMessageID;
                value.gmailThreadID = message->gmailThreadID;
            }
            fetched.push_back(std::move(value));
        }
        co_return fetched;
    }

    asio::awaitable<std::map<std::int64_t, MessageFlags>>
    fetchFlagsChangedSince(std::int64_t modSeq) override {
        // Returns ahead of ask, so a negative value is neither recorded as a call nor counted
        // towards an injected failure.
        if (modSeq < 0)
            co_return std::map<std::int64_t, MessageFlags>{};
        server_.ask(Operation::fetchFlagsChangedSince);
        if (!server_.condStore)
            throw IMAPSessionError::commandFailed("BAD CHANGEDSINCE without CONDSTORE");
        std::map<std::int64_t, MessageFlags> flags;
        const Folder& folder = server_.selectedFolder();
        for (const auto& [uid, message] : folder.messages)
            if (folder.modSeqs.at(uid) > modSeq)
                flags[uid] = message.flags;
        co_return flags;
    }

    asio::awaitable<std::map<std::int64_t, MessageFlags>> fetchFlagsIn(std::int64_t first,
                                                                       std::int64_t last) override {
        // As with a negative modification sequence, an invalid end returns before the call is
        // recorded.
        if (!isWireUID(first) || !isWireUID(last))
            co_return std::map<std::int64_t, MessageFlags>{};
        server_.ask(Operation::fetchFlagsIn, {}, {first, last});
        std::map<std::int64_t, MessageFlags> flags;
        // The ends may come in either order, as in an IMAP range: 9 and 4 cover the same UIDs as 4
        // and 9.
        for (const auto& [uid, message] : server_.selectedFolder().messages)
            if (uid >= std::min(first, last) && uid <= std::max(first, last))
                flags[uid] = message.flags;
        co_return flags;
    }

    asio::awaitable<std::vector<FetchedIdentity>> fetchIdentities(std::vector<std::int64_t> uids) override {
        server_.ask(Operation::fetchIdentities, {}, uids);
        std::vector<FetchedIdentity> identities;
        for (const auto& [uid, message] : held(uids)) {
            FetchedIdentity identity{uid, message->flags, std::nullopt, std::nullopt};
            if (server_.gmailExtensions) {
                identity.gmailMessageID = message->gmailMessageID;
                identity.gmailThreadID = message->gmailThreadID;
            }
            identities.push_back(identity);
        }
        co_return identities;
    }

    asio::awaitable<std::map<std::int64_t, std::chrono::system_clock::time_point>>
    fetchArrivals(std::vector<std::int64_t> uids) override {
        server_.ask(Operation::fetchArrivals, {}, uids);
        std::map<std::int64_t, std::chrono::system_clock::time_point> arrivals;
        for (const auto& [uid, message] : held(uids))
            arrivals.emplace(uid, message->internalDate);
        co_return arrivals;
    }

    asio::awaitable<bool> fetchBody(std::int64_t uid, BodySink& sink) override {
        server_.ask(Operation::fetchBody, {}, {uid});
        auto found = held({uid});
        // The sink is left untouched when the message is missing; otherwise it gets begin, the
        // whole message in one append, then keep with the UID.
        if (found.empty())
            co_return false;
        sink.begin();
        sink.append(found.front().second->bytes);
        sink.keep(uid);
        co_return true;
    }
    using MailServerSession::fetchBody;

private:
    // The selected folder's messages at those UIDs, in UID order, as a server answers a UID set.
    std::vector<std::pair<std::int64_t, const Message*>> held(const std::vector<std::int64_t>& uids) {
        std::vector<std::pair<std::int64_t, const Message*>> found;
        // Checked before selectedFolder, which throws when nothing is selected: a list without a
        // valid UID gives an empty answer even then.
        if (wireSet(uids).empty())
            return found;
        const Folder& folder = server_.selectedFolder();
        for (std::int64_t uid : wireSet(uids))
            if (auto message = folder.messages.find(uid); message != folder.messages.end())
                found.emplace_back(uid, &message->second);
        return found;
    }

    InMemoryMailServer& server_;
};

// Works on the folder it was opened for, looked up by path on each call, and not on the server's
// current selection. The UIDVALIDITY is the one read at selection.
class InMemoryMailServer::Writer final : public MailServerWriter {
public:
    Writer(InMemoryMailServer& server, std::string path, std::int64_t uidValidity)
        : server_(server), path_(std::move(path)), uidValidity_(uidValidity) {}

    std::optional<std::int64_t> uidValidity() const override { return uidValidity_; }

    asio::awaitable<std::vector<std::int64_t>> heldUIDs(std::vector<std::int64_t> uids) override {
        server_.ask(Operation::heldUIDs, {path_}, uids);
        std::vector<std::int64_t> held;
        const Folder& folder = server_.folder(path_);
        for (std::int64_t uid : wireSet(uids))
            if (folder.messages.contains(uid))
                held.push_back(uid);
        co_return held;
    }

    asio::awaitable<void> setFlag(MessageFlag flag, bool state, std::vector<std::int64_t> uids,
                                  std::string path) override {
        server_.ask(Operation::setFlag, {path}, uids);
        // The path argument is only recorded; the folder changed is the writer's own. Each held
        // message gets a new modification sequence even when the flag already had that value.
        Folder& folder = server_.folder(path_);
        for (std::int64_t uid : wireSet(uids)) {
            auto message = folder.messages.find(uid);
            if (message == folder.messages.end())
                continue;
            (flag == MessageFlag::seen ? message->second.flags.isSeen : message->second.flags.isFlagged) =
                state;
            server_.changed(folder, uid);
        }
        co_return;
    }

    asio::awaitable<std::map<std::int64_t, std::int64_t>>
    move(std::vector<std::int64_t> uids, std::string source, std::string destination) override {
        server_.ask(Operation::move, {source, destination}, uids);
        std::map<std::int64_t, std::int64_t> moved;
        Folder& from = server_.folder(path_);
        // Both folders are looked up before the loop, so an unknown destination throws while all
        // messages are still in place.
        Folder& to = server_.folder(destination);
        for (std::int64_t uid : wireSet(uids)) {
            auto message = from.messages.find(uid);
            if (message == from.messages.end())
                continue;
            // Inserting first is sound because adding to a std::map keeps other iterators valid,
            // even when both folders are the same. With the destination's uidNext at 8, moving
            // UIDs 3 and 5 gives {3: 8, 5: 9}.
            moved[uid] = server_.insert(to, std::move(message->second));
            from.messages.erase(message);
            from.modSeqs.erase(uid);
            // The 0 stands for a removal: the source's sequence rises, but no message is left to
            // carry it.
            server_.changed(from, 0);
        }
        co_return moved;
    }

    asio::awaitable<std::optional<std::int64_t>> append(Bytes bytes, std::string destination,
                                                        MessageFlags flags,
                                                        std::chrono::system_clock::time_point date) override {
        server_.ask(Operation::append, {destination});
        // The stored message has no Gmail ids and no shape, and it goes to the named destination,
        // which need not be the writer's folder.
        Message message{std::move(bytes), flags, date, std::nullopt, std::nullopt, std::nullopt};
        co_return server_.insert(server_.folder(destination), std::move(message));
    }

private:
    InMemoryMailServer& server_;
    std::string path_;
    std::int64_t uidValidity_;
};

// Owns the server through a shared pointer while the server holds it only weakly, so the two do
// not keep each other alive.
class InMemoryMailServer::Idle final : public IdleChannel {
public:
    explicit Idle(std::shared_ptr<InMemoryMailServer> server) : server_(std::move(server)) {}

    asio::awaitable<void> examine(std::string path) override {
        // Called only for its exception: an unknown or unselectable folder fails here, before the
        // watched path is replaced.
        server_->folder(path);
        path_ = std::move(path);
        co_return;
    }

    asio::awaitable<IdleEnd> idle(std::function<asio::awaitable<void>()> wake) override {
        Promise<IdleEnd> end;
        // Set before the waker starts, so a change made while wake runs can already end the
        // period. Outside a period it is empty, and changes arriving then are dropped, not saved
        // for the next idle.
        ending_ = end;
        auto waker =
            Task<void>::start(server_->executor_, [wake = std::move(wake), end]() -> asio::awaitable<void> {
                co_await wake();
                end.resolve(IdleEnd::woken);
            });
        IdleEnd how = co_await end.value();
        // When a change ended the period, wake may still be waiting, so its task is cancelled
        // before the result is handed back.
        waker.cancel();
        ending_.reset();
        co_return how;
    }

    asio::awaitable<void> close() override {
        // Removes this channel and also the handles of channels already destroyed. It does not go
        // through ask, so it works after the server is closed, and a second call finds nothing of
        // its own left.
        std::erase_if(server_->watchers_, [this](const auto& watcher) {
            auto held = watcher.lock();
            return !held || held.get() == this;
        });
        co_return;
    }

    void changed(const std::string& path) {
        if (ending_ && path == path_)
            ending_->resolve(IdleEnd::moved);
    }

private:
    std::shared_ptr<InMemoryMailServer> server_;
    std::string path_;
    std::optional<Promise<IdleEnd>> ending_;
};

// The folder starts empty with the defaults of Folder, so its first message gets UID 1. Growing
// the vector can move the folders, which invalidates Folder references held elsewhere.
void InMemoryMailServer::addFolder(ListedFolder listing, std::int64_t uidValidity) {
    Folder added;
    added.listing = std::move(listing);
    added.uidValidity = uidValidity;
    folders_.push_back(std::move(added));
}

void InMemoryMailServer::removeFolder(const std::string& path) {
    std::erase_if(folders_, [&path](const Folder& each) { return each.listing.path == path; });
}

std::int64_t InMemoryMailServer::addMessage(const std::string& path, Message message) {
    return insert(folder(path), std::move(message));
}

void InMemoryMailServer::setFlags(const std::string& path, std::int64_t uid, MessageFlags flags) {
    Folder& changedFolder = folder(path);
    // at() throws std::out_of_range for a UID the folder does not hold, before any sequence is
    // raised.
    changedFolder.messages.at(uid).flags = flags;
    changed(changedFolder, uid);
}

void InMemoryMailServer::expunge(const std::string& path, std::int64_t uid) {
    Folder& changedFolder = folder(path);
    changedFolder.messages.erase(uid);
    // Erased along with the message to keep both maps on the same UIDs.
    changedFolder.modSeqs.erase(uid);
    changed(changedFolder, 0);
}

void InMemoryMailServer::renumber(const std::string& path, std::int64_t uidValidity) {
    Folder& renumbered = folder(path);
    // Taken out first so that the loop below does not insert into the map it walks. uidNext is not
    // reset: messages 1, 2 and 3 with uidNext 4 become 4, 5 and 6, in the same order.
    auto messages = std::move(renumbered.messages);
    renumbered.messages.clear();
    renumbered.modSeqs.clear();
    renumbered.uidValidity = uidValidity;
    if (selected_ == path)
        selected_.reset(); // a server ends the connection that has the folder selected
    for (auto& [uid, message] : messages)
        insert(renumbered, std::move(message));
}

// Searches the folders directly instead of through folder(), so an unknown path gives an empty
// list and an unselectable folder can be read too. Nothing is recorded.
std::vector<std::int64_t> InMemoryMailServer::uids(const std::string& path) const {
    std::vector<std::int64_t> held;
    for (const auto& each : folders_)
        if (each.listing.path == path)
            for (const auto& [uid, message] : each.messages)
                held.push_back(uid);
    return held;
}

const InMemoryMailServer::Message& InMemoryMailServer::message(const std::string& path,
                                                               std::int64_t uid) const {
    // Throws std::out_of_range for an unknown UID as well as for an unknown folder. The reference
    // lasts only while the message stays in that folder.
    for (const auto& each : folders_)
        if (each.listing.path == path)
            return each.messages.at(uid);
    throw std::out_of_range("no folder " + path);
}

void InMemoryMailServer::inject(Operation operation, std::exception_ptr error, int occurrence) {
    faults_[operation].push_back({occurrence, std::move(error)});
}

// Counts failed calls too, since ask records before it throws, but only those since the last
// clearCalls.
int InMemoryMailServer::count(Operation operation) const {
    return int(std::count_if(calls_.begin(), calls_.end(),
                             [operation](const Call& call) { return call.operation == operation; }));
}

asio::awaitable<void> InMemoryMailServer::withSession(SessionBody body) {
    ask(Operation::lend);
    Session session(*this);
    co_await body(session);
}

asio::awaitable<void> InMemoryMailServer::withWriter(std::string path, WriterBody body) {
    // Lending and selecting are asked separately, so a failure can be injected into either. One at
    // the second leaves the earlier selection in place, because the reset comes after it.
    ask(Operation::lend);
    ask(Operation::select, {path});
    selected_.reset();
    std::int64_t uidValidity = folder(path).uidValidity;
    selected_ = path;
    selectedAnswer_ = status(folder(path));
    selectedAnswer_->unseenCount.reset();
    Writer writer(*this, path, uidValidity);
    co_await body(writer);
}

asio::awaitable<std::unique_ptr<IdleChannel>> InMemoryMailServer::openIdleChannel() {
    ask(Operation::openIdleChannel);
    if (!idle)
        throw IMAPSessionError::idleUnavailable();
    // shared_from_this needs the server to be owned by a shared_ptr already; otherwise it throws
    // std::bad_weak_ptr.
    auto channel = std::make_shared<Idle>(shared_from_this());
    watchers_.push_back(channel);
    // The server keeps a weak handle to wake the channel; the caller owns it through this wrapper.
    class Owned final : public IdleChannel {
    public:
        explicit Owned(std::shared_ptr<Idle> channel) : channel_(std::move(channel)) {}
        asio::awaitable<void> examine(std::string path) override {
            // Passes on the inner awaitable without a coroutine of its own. That one runs on the
            // Idle object, so this wrapper must live until it finishes.
            return channel_->examine(std::move(path));
        }
        asio::awaitable<IdleEnd> idle(std::function<asio::awaitable<void>()> wake) override {
            return channel_->idle(std::move(wake));
        }
        asio::awaitable<void> close() override { return channel_->close(); }

    private:
        std::shared_ptr<Idle> channel_;
    };
    co_return std::make_unique<Owned>(channel);
}

asio::awaitable<void> InMemoryMailServer::close() {
    // Nothing sets this back, so each later ask throws closed. The stored folders stay readable
    // through uids and message.
    closed_ = true;
    co_return;
}

// The order matters: a closed server throws without recording, a lend replaces a broken
// connection, the call is recorded, and only then can it fail. On a broken connection, calls throw
// before the injected failures are counted down.
void InMemoryMailServer::ask(Operation operation, std::vector<std::string> paths,
                             std::vector<std::int64_t> uids) {
    if (closed_)
        throw IMAPSessionError::closed();
    if (operation == Operation::lend) {
        if (broken_)
            selected_.reset(); // a new connection has nothing selected
        broken_ = false;
    }
    calls_.push_back({operation, std::move(paths), std::move(uids)});
    if (broken_)
        throw IMAPConnectionFailure::closed();
    auto& waiting = faults_[operation];
    for (auto fault = waiting.begin(); fault != waiting.end(); ++fault) {
        // Counts down the failures waiting for this operation until one fires; those behind it are
        // not counted for that call. Occurrences 1 and 2 injected together make the first call
        // throw, the second pass and the third throw. An occurrence of 0 or less fires at the next
        // call.
        if (--fault->callsLeft > 0)
            continue;
        // Copied out because the erase destroys the entry. The erase also invalidates the loop's
        // iterator, which does no harm as the throw leaves the loop.
        auto error = fault->error;
        waiting.erase(fault);
        if (isConnectionLoss(error))
            broken_ = true;
        std::rethrow_exception(error);
    }
}

InMemoryMailServer::Folder& InMemoryMailServer::folder(const std::string& path) {
    for (auto& each : folders_)
        if (each.listing.path == path && each.listing.isSelectable)
            return each;
    throw IMAPSessionError::commandFailed("NO Mailbox doesn't exist: " + path);
}

InMemoryMailServer::Folder& InMemoryMailServer::selectedFolder() {
    if (!selected_)
        throw IMAPSessionError::commandFailed("BAD No mailbox selected");
    return folder(*selected_);
}

FolderStatus InMemoryMailServer::status(const Folder& folder) const {
    FolderStatus status;
    // Computed afresh from the messages on each call, unseen count included; the two callers that
    // select a folder clear that count themselves.
    status.uidValidity = folder.uidValidity;
    status.messageCount = std::int64_t(folder.messages.size());
    status.unseenCount = std::count_if(folder.messages.begin(), folder.messages.end(),
                                       [](const auto& each) { return !each.second.flags.isSeen; });
    status.uidNext = folder.uidNext;
    if (condStore)
        status.highestModSeq = folder.highestModSeq;
    return status;
}

std::int64_t InMemoryMailServer::insert(Folder& folder, Message message) {
    // uidNext only grows, so a UID is not given again after its message is gone: if 5 is expunged
    // with uidNext 6, the next arrival is 6.
    std::int64_t uid = folder.uidNext++;
    folder.messages.emplace(uid, std::move(message));
    changed(folder, uid);
    return uid;
}

void InMemoryMailServer::changed(Folder& folder, std::int64_t uid) {
    // From a highest value of 7, a change to UID 3 makes it 8 and stores 8 for that UID, so asking
    // for changes since 7 gives UID 3. A uid of 0 raises only the folder's value; real UIDs start
    // at 1.
    ++folder.highestModSeq;
    if (uid != 0)
        folder.modSeqs[uid] = folder.highestModSeq;
    for (const auto& watcher : watchers_)
        if (auto channel = watcher.lock())
            channel->changed(folder.listing.path);
}

} // namespace tolmo::imap
