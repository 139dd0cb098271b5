/*
 * Fills the engine's two factory seams, mail servers and folder watches, with objects that fail
 * without touching the network. A server throws one and the same session error from each lending
 * and IDLE request, and a watch tries the channel opener it was given once, then hands the outcome
 * to its report callback.
 */
#include "MissingIMAPClient.h"

#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/Task.h"

namespace tolmo::MissingIMAPClient {

namespace asio = boost::asio;

namespace {

imap::IMAPSessionError missing() {
    return imap::IMAPSessionError::commandFailed("this build has no IMAP client");
}

class UnavailableServer final : public imap::MailServer {
public:
    // Without co_await or co_return these three are ordinary functions: the error leaves the call
    // itself, before there is an awaitable to wait on.
    asio::awaitable<void> withSession(SessionBody) override { throw missing(); }
    asio::awaitable<void> withWriter(std::string, WriterBody) override { throw missing(); }
    asio::awaitable<std::unique_ptr<imap::IdleChannel>> openIdleChannel() override { throw missing(); }
    asio::awaitable<void> close() override { co_return; }
};

// Tries its channel once and reports how that ended.
class UnavailableWatch final : public FolderWatch {
public:
    UnavailableWatch(asio::any_io_executor executor, OpenChannel open, Report report)
        : executor_(std::move(executor)), open_(std::move(open)), report_(std::move(report)) {}

    void start() override {
        // loop_ is never reset, so a second start does nothing, even after the first attempt has
        // ended.
        if (loop_)
            return;
        // The task gets copies of the callbacks and does not reach back into the watch.
        loop_ = Task<void>::start(executor_, [open = open_, report = report_]() -> asio::awaitable<void> {
            std::exception_ptr failure;
            try {
                auto channel = co_await open();
                co_await channel->close();
            } catch (const CancellationError&) {
            } catch (...) {
                // co_await is not allowed inside a catch block, so the failure is kept for the
                // report below. It stays null after a cancellation or a channel that opened and
                // closed normally.
                failure = std::current_exception();
            }
            co_await report(IdleReport::ended(failure));
        });
    }
    asio::awaitable<bool> stop() override {
        if (loop_) {
            loop_->cancel();
            try {
                // cancel() only asks; awaiting the value lets the loop end first, and the
                // cancellation it may throw is expected.
                co_await loop_->value();
            } catch (const CancellationError&) {
            }
        }
        co_return true;
    }

private:
    asio::any_io_executor executor_;
    OpenChannel open_;
    Report report_;
    std::optional<Task<void>> loop_;
};

} // namespace

MailServers::MakeSignedIn servers() {
    return
        [](const AccountRecord&, MailServers::Credential) { return std::make_shared<UnavailableServer>(); };
}

FolderWatch::Maker watches(asio::any_io_executor executor) {
    return [executor](std::string, FolderWatch::OpenChannel open, Clock&, FolderWatch::Report report) {
        return std::make_shared<UnavailableWatch>(executor, std::move(open), std::move(report));
    };
}

} // namespace tolmo::MissingIMAPClient
