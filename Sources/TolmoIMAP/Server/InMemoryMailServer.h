#pragma once

// A mail server held in memory, for tests of what programs against MailServer: folders with UIDVALIDITY,
// UIDNEXT and HIGHESTMODSEQ, messages with flags, internal dates, bytes and Gmail ids, answers shaped as the
// IMAP implementation gives them, injected failures, and a record of every operation asked. Like one pooled
// connection, it remembers the folder last examined, which statuses then leave out. Used from one event loop
// thread.

#include "TolmoIMAP/Server/MailServer.h"

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolmo::imap {

class InMemoryMailServer : public MailServer, public std::enable_shared_from_this<InMemoryMailServer> {
public:
    enum class Operation {
        lend, // withSession and withWriter getting a connection
        listFolders,
        statuses,
        examine,
        searchUIDs,
        fetchHeaders,
        fetchFlagsChangedSince,
        fetchFlagsIn,
        fetchIdentities,
        fetchArrivals,
        fetchBody,
        select,
        heldUIDs,
        setFlag,
        move,
        append,
        openIdleChannel,
    };

    struct Message {
        Bytes bytes; // the whole message; its header block is what header fetches give
        MessageFlags flags;
        std::chrono::system_clock::time_point internalDate;
        std::optional<std::uint64_t> gmailMessageID;
        std::optional<std::uint64_t> gmailThreadID;
        std::optional<PartShape> shape;
    };

    // One operation as asked: the folders it named and the UIDs it was given.
    struct Call {
        Operation operation;
        std::vector<std::string> paths;
        std::vector<std::int64_t> uids;
    };

    // `executor` runs the waits of IDLE channels.
    explicit InMemoryMailServer(boost::asio::any_io_executor executor) : executor_(std::move(executor)) {}

    // What the server announces; set before use.
    bool condStore = true;
    bool gmailExtensions = false;
    bool idle = true;

    void addFolder(ListedFolder folder, std::int64_t uidValidity);
    void removeFolder(const std::string& path);
    // Gives the message's UID.
    std::int64_t addMessage(const std::string& path, Message message);
    // Changes made by another client: each moves the folder's HIGHESTMODSEQ and wakes its IDLE channels.
    void setFlags(const std::string& path, std::int64_t uid, MessageFlags flags);
    void expunge(const std::string& path, std::int64_t uid);
    // A new UIDVALIDITY, and new UIDs for every message.
    void renumber(const std::string& path, std::int64_t uidValidity);
    // The UIDs the folder holds, ascending.
    std::vector<std::int64_t> uids(const std::string& path) const;
    const Message& message(const std::string& path, std::int64_t uid) const;

    // The `occurrence`-th next call of `operation` throws `error`; a connection loss also fails every later
    // call on the same lent session, and the next lending gets a fresh connection.
    void inject(Operation operation, std::exception_ptr error, int occurrence = 1);

    const std::vector<Call>& calls() const { return calls_; }
    int count(Operation operation) const;
    void clearCalls() { calls_.clear(); }

    boost::asio::awaitable<void> withSession(SessionBody body) override;
    boost::asio::awaitable<void> withWriter(std::string path, WriterBody body) override;
    boost::asio::awaitable<std::unique_ptr<IdleChannel>> openIdleChannel() override;
    boost::asio::awaitable<void> close() override;

private:
    class Session;
    class Writer;
    class Idle;
    struct Folder {
        ListedFolder listing;
        std::int64_t uidValidity = 1;
        std::int64_t uidNext = 1;
        std::int64_t highestModSeq = 1;
        std::map<std::int64_t, Message> messages;
        std::map<std::int64_t, std::int64_t> modSeqs; // by UID
    };
    struct Fault {
        int callsLeft;
        std::exception_ptr error;
    };

    // Records the call and throws what is injected for it, or the loss of the connection.
    void ask(Operation operation, std::vector<std::string> paths = {}, std::vector<std::int64_t> uids = {});
    Folder& folder(const std::string& path);
    Folder& selectedFolder();
    FolderStatus status(const Folder& folder) const;
    std::int64_t insert(Folder& folder, Message message);
    void changed(Folder& folder, std::int64_t uid);

    boost::asio::any_io_executor executor_;
    std::vector<Folder> folders_;
    std::optional<std::string> selected_;
    std::optional<FolderStatus> selectedAnswer_; // what the selection of `selected_` answered
    bool broken_ = false;
    bool closed_ = false;
    std::map<Operation, std::vector<Fault>> faults_;
    std::vector<Call> calls_;
    std::vector<std::weak_ptr<Idle>> watchers_;
};

} // namespace tolmo::imap
