#pragma once

// A server (in memory, or a real one) with the faults a real one seldom shows on cue: answers without
// APPENDUID or COPYUID, a selection that names another UIDVALIDITY or none, and a write that hangs, before
// or after the server carried it out, and a read that does the same, until the test releases it or the
// caller gives up.

#include "TolmoIMAP/Server/InMemoryMailServer.h"
#include "TolmoPlatform/Promise.h"

#include <memory>
#include <optional>

namespace tolmo::testing {

class ScriptedMailServer final : public imap::MailServer {
public:
    using Operation = imap::InMemoryMailServer::Operation;
    enum class When { beforeDoing, afterDoing };

    explicit ScriptedMailServer(std::shared_ptr<imap::MailServer> inner) : inner_(std::move(inner)) {}

    bool appendNamesUID = true;
    bool moveNamesUIDs = true;
    // What the selection reports in place of the folder's UIDVALIDITY.
    std::optional<std::optional<std::int64_t>> selectionUIDValidity;

    // The next call of `operation` waits at `when` until release() or its cancellation.
    void hang(Operation operation, When when) { hanging_ = {operation, when, false, {}}; }
    bool isHanging() const { return hanging_ && hanging_->reached; }
    void release() {
        if (hanging_)
            hanging_->gate.resolve();
    }

    boost::asio::awaitable<void> withSession(SessionBody body) override;
    boost::asio::awaitable<void> withWriter(std::string path, WriterBody body) override;
    boost::asio::awaitable<std::unique_ptr<imap::IdleChannel>> openIdleChannel() override {
        return inner_->openIdleChannel();
    }
    boost::asio::awaitable<void> close() override { return inner_->close(); }

private:
    class Session;
    class Writer;
    struct Hang {
        Operation operation;
        When when;
        bool reached;
        Promise<void> gate;
    };

    boost::asio::awaitable<void> pass(Operation operation, When when);

    std::shared_ptr<imap::MailServer> inner_;
    std::optional<Hang> hanging_;
};

} // namespace tolmo::testing
