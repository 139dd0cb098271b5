/*
 * Puts a scripted layer over another mail server, so that a test can halt a chosen call at a
 * chosen moment or withhold parts of an answer. withSession() and withWriter() hand the caller's
 * body a wrapper around the inner server's session or writer. The wrappers forward each call, and
 * the gated ones go through pass() once before and once after the inner call. The wrappers refer
 * back to the script instead of copying its settings, so a field changed during a session counts
 * from the next time it is read.
 */
#include "ScriptedMailServer.h"

namespace tolmo::testing {

namespace asio = boost::asio;

// Of the calls here, listFolders, statuses, fetchHeaders and fetchBody go through pass(). The
// others forward directly, so a hang armed for one of them would never be reached and isHanging()
// would stay false.
class ScriptedMailServer::Session final : public imap::MailServerSession {
public:
    Session(ScriptedMailServer& script, imap::MailServerSession& inner) : script_(script), inner_(inner) {}

    asio::awaitable<std::vector<imap::ListedFolder>> listFolders() override {
        co_await script_.pass(Operation::listFolders, When::beforeDoing);
        auto listed = co_await inner_.listFolders();
        // The inner answer is already in `listed` when this wait begins. If the wait ends in an
        // exception, the server has done its work but the caller gets nothing.
        co_await script_.pass(Operation::listFolders, When::afterDoing);
        co_return listed;
    }
    asio::awaitable<std::map<std::string, imap::FolderStatus>>
    statuses(std::vector<std::string> paths) override {
        co_await script_.pass(Operation::statuses, When::beforeDoing);
        auto answered = co_await inner_.statuses(std::move(paths));
        co_await script_.pass(Operation::statuses, When::afterDoing);
        co_return answered;
    }
    asio::awaitable<imap::FolderStatus> examine(std::string path) override {
        co_return co_await inner_.examine(std::move(path));
    }
    // An ordinary function, not a coroutine, so it has no way to wait at a gate.
    std::optional<imap::FolderStatus> openAnswer(const std::string& path) const override {
        return inner_.openAnswer(path);
    }
    asio::awaitable<std::vector<std::int64_t>>
    searchUIDs(std::optional<std::chrono::system_clock::time_point> since) override {
        co_return co_await inner_.searchUIDs(since);
    }
    asio::awaitable<std::vector<imap::FetchedMessage>> fetchHeaders(std::vector<std::int64_t> uids) override {
        co_await script_.pass(Operation::fetchHeaders, When::beforeDoing);
        auto messages = co_await inner_.fetchHeaders(std::move(uids));
        co_await script_.pass(Operation::fetchHeaders, When::afterDoing);
        co_return messages;
    }
    asio::awaitable<std::map<std::int64_t, MessageFlags>>
    fetchFlagsChangedSince(std::int64_t modSeq) override {
        co_return co_await inner_.fetchFlagsChangedSince(modSeq);
    }
    asio::awaitable<std::map<std::int64_t, MessageFlags>> fetchFlagsIn(std::int64_t first,
                                                                       std::int64_t last) override {
        co_return co_await inner_.fetchFlagsIn(first, last);
    }
    asio::awaitable<std::vector<imap::FetchedIdentity>>
    fetchIdentities(std::vector<std::int64_t> uids) override {
        co_return co_await inner_.fetchIdentities(std::move(uids));
    }
    asio::awaitable<std::map<std::int64_t, std::chrono::system_clock::time_point>>
    fetchArrivals(std::vector<std::int64_t> uids) override {
        co_return co_await inner_.fetchArrivals(std::move(uids));
    }
    // The sink goes straight to the inner session, so what that call writes has reached the sink
    // before the afterDoing wait. The using-declaration below keeps the base's other fetchBody
    // overloads visible, which this override would hide.
    asio::awaitable<bool> fetchBody(std::int64_t uid, imap::BodySink& sink) override {
        co_await script_.pass(Operation::fetchBody, When::beforeDoing);
        const bool fetched = co_await inner_.fetchBody(uid, sink);
        co_await script_.pass(Operation::fetchBody, When::afterDoing);
        co_return fetched;
    }
    using imap::MailServerSession::fetchBody;

private:
    ScriptedMailServer& script_;
    imap::MailServerSession& inner_;
};

class ScriptedMailServer::Writer final : public imap::MailServerWriter {
public:
    Writer(ScriptedMailServer& script, imap::MailServerWriter& inner) : script_(script), inner_(inner) {}

    std::optional<std::int64_t> uidValidity() const override {
        // The outer optional says whether to override, the inner one what to report. Unset gives
        // the inner writer's answer, a set but empty value reports no UIDVALIDITY, and a set 7
        // reports 7.
        return script_.selectionUIDValidity ? *script_.selectionUIDValidity : inner_.uidValidity();
    }

    asio::awaitable<std::vector<std::int64_t>> heldUIDs(std::vector<std::int64_t> uids) override {
        co_await script_.pass(Operation::heldUIDs, When::beforeDoing);
        auto held = co_await inner_.heldUIDs(std::move(uids));
        co_await script_.pass(Operation::heldUIDs, When::afterDoing);
        co_return held;
    }

    asio::awaitable<void> setFlag(imap::MessageFlag flag, bool state, std::vector<std::int64_t> uids,
                                  std::string path) override {
        // A call given up at this wait leaves the flag untouched on the inner server; one given up
        // at the afterDoing wait has already changed it.
        co_await script_.pass(Operation::setFlag, When::beforeDoing);
        co_await inner_.setFlag(flag, state, std::move(uids), std::move(path));
        co_await script_.pass(Operation::setFlag, When::afterDoing);
    }

    asio::awaitable<std::map<std::int64_t, std::int64_t>>
    move(std::vector<std::int64_t> uids, std::string source, std::string destination) override {
        co_await script_.pass(Operation::move, When::beforeDoing);
        auto moved = co_await inner_.move(std::move(uids), std::move(source), std::move(destination));
        co_await script_.pass(Operation::move, When::afterDoing);
        // The messages have moved by now; only the mapping of UIDs is withheld, so {1: 5} becomes
        // {}. The setting is read after the afterDoing wait, so a test can still change it while
        // the call hangs.
        if (!script_.moveNamesUIDs)
            moved.clear();
        co_return moved;
    }

    asio::awaitable<std::optional<std::int64_t>> append(imap::Bytes message, std::string destination,
                                                        MessageFlags flags,
                                                        std::chrono::system_clock::time_point date) override {
        co_await script_.pass(Operation::append, When::beforeDoing);
        auto uid = co_await inner_.append(std::move(message), std::move(destination), flags, date);
        co_await script_.pass(Operation::append, When::afterDoing);
        // The message is stored at the destination all the same; the caller merely isn't told
        // under which UID.
        if (!script_.appendNamesUID)
            uid.reset();
        co_return uid;
    }

private:
    ScriptedMailServer& script_;
    imap::MailServerWriter& inner_;
};

asio::awaitable<void> ScriptedMailServer::withSession(SessionBody body) {
    // `body` is captured by reference because it lives in this coroutine's frame, which lasts
    // until the inner withSession() ends. The inner server must therefore not run the wrapped body
    // after that.
    SessionBody scripted = [this, &body](imap::MailServerSession& session) -> asio::awaitable<void> {
        // The wrapper lives only as long as this call of the body, so the body must not keep a
        // reference to its session.
        Session wrapped(*this, session);
        co_await body(wrapped);
    };
    co_await inner_->withSession(std::move(scripted));
}

asio::awaitable<void> ScriptedMailServer::withWriter(std::string path, WriterBody body) {
    WriterBody scripted = [this, &body](imap::MailServerWriter& writer) -> asio::awaitable<void> {
        Writer wrapped(*this, writer);
        co_await body(wrapped);
    };
    co_await inner_->withWriter(std::move(path), std::move(scripted));
}

// Waits only if the operation and the moment both match an armed hang that nobody has reached yet.
// After hang(setFlag, beforeDoing), the first setFlag waits before the inner call and passes
// freely after it, and a second setFlag does not wait at all.
asio::awaitable<void> ScriptedMailServer::pass(Operation operation, When when) {
    if (!hanging_ || hanging_->operation != operation || hanging_->when != when || hanging_->reached)
        co_return;
    // Set before the wait, so that isHanging() is true once the call is suspended. It is not reset
    // by release(); only a new hang() clears it.
    hanging_->reached = true;
    // A local copy, because a new hang() replaces the member while this call may still be
    // suspended. release() resolves the member's gate, so release one hang before arming the next.
    Promise<void> gate = hanging_->gate;
    co_await gate.value();
}

} // namespace tolmo::testing
