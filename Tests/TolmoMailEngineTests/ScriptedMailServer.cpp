#include "ScriptedMailServer.h"

namespace tolmo::testing {

namespace asio = boost::asio;

class ScriptedMailServer::Writer final : public imap::MailServerWriter {
public:
    Writer(ScriptedMailServer& script, imap::MailServerWriter& inner) : script_(script), inner_(inner) {}

    std::optional<std::int64_t> uidValidity() const override {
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
        co_await script_.pass(Operation::setFlag, When::beforeDoing);
        co_await inner_.setFlag(flag, state, std::move(uids), std::move(path));
        co_await script_.pass(Operation::setFlag, When::afterDoing);
    }

    asio::awaitable<std::map<std::int64_t, std::int64_t>>
    move(std::vector<std::int64_t> uids, std::string source, std::string destination) override {
        co_await script_.pass(Operation::move, When::beforeDoing);
        auto moved = co_await inner_.move(std::move(uids), std::move(source), std::move(destination));
        co_await script_.pass(Operation::move, When::afterDoing);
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
        if (!script_.appendNamesUID)
            uid.reset();
        co_return uid;
    }

private:
    ScriptedMailServer& script_;
    imap::MailServerWriter& inner_;
};

asio::awaitable<void> ScriptedMailServer::withWriter(std::string path, WriterBody body) {
    WriterBody scripted = [this, &body](imap::MailServerWriter& writer) -> asio::awaitable<void> {
        Writer wrapped(*this, writer);
        co_await body(wrapped);
    };
    co_await inner_->withWriter(std::move(path), std::move(scripted));
}

asio::awaitable<void> ScriptedMailServer::pass(Operation operation, When when) {
    if (!hanging_ || hanging_->operation != operation || hanging_->when != when || hanging_->reached)
        co_return;
    hanging_->reached = true;
    Promise<void> gate = hanging_->gate;
    co_await gate.value();
}

} // namespace tolmo::testing
