#pragma once

// The state of one composer window and the work behind it: filling the message from the window's request,
// reading attached files, and sending through the message builder and the submission server with the
// account's access token. It is the window's shortcut target for "mail.send" and "mail.attach". Lives on
// the main queue: every member is called there, and observers hear of a change there. Made with
// std::make_shared.

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/Keyboard/ShortcutTarget.h"
#include "TolmoCommon/Log.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoCompose/ComposeRequest.h"
#include "TolmoCompose/EditorBridge.h"
#include "TolmoMIME/Building/OutgoingAttachment.h"
#include "TolmoMail/Engine/MailLibrary.h"
#include "TolmoSMTP/SMTPTransport.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

class ComposerModel final : public ShortcutTarget, public std::enable_shared_from_this<ComposerModel> {
public:
    // Opens the connection a message is submitted over.
    using OpenTransport = std::function<boost::asio::awaitable<std::unique_ptr<SMTPTransport>>()>;

    struct Parts {
        ComposeRequest request;
        std::shared_ptr<MailLibrary> library;
        std::shared_ptr<Toasts> toasts;
        boost::asio::any_io_executor
            work; // parses, quotes, reads files and builds messages off the main thread
        // None: Google's submission server with TLS from the first byte.
        OpenTransport openTransport;
    };

    // What a message may carry in attachments, all together, as the submission server counts them.
    static constexpr std::size_t attachmentLimit = 25u << 20;

    explicit ComposerModel(Parts parts);

    // Observed state.
    std::optional<std::int64_t> fromAccountID() const { return fromAccountID_; }
    const std::string& to() const { return to_; }
    const std::string& cc() const { return cc_; }
    const std::string& bcc() const { return bcc_; }
    const std::string& subject() const { return subject_; }
    const std::vector<OutgoingAttachment>& attachments() const { return attachments_; }
    // Absent until load() has ended.
    const std::optional<std::string>& initialHTML() const { return initialHTML_; }
    bool isSending() const { return isSending_; }
    // A send has started and has not yet taken the body from the editor: the editor must stay until then.
    bool isReadingEditor() const { return isSending_ && !bodyTaken_; }
    const std::optional<std::string>& failure() const { return failure_; }
    bool isSent() const { return isSent_; }
    bool isChoosingFiles() const { return isChoosingFiles_; }
    // Told after each change of the state above; an equal value stored again tells nobody.
    ChangeSignal& changes() { return changes_; }

    void setFromAccountID(std::optional<std::int64_t> id) { publish(fromAccountID_, id); }
    void setTo(std::string text) { edit(to_, std::move(text)); }
    void setCc(std::string text) { edit(cc_, std::move(text)); }
    void setBcc(std::string text) { edit(bcc_, std::move(text)); }
    void setSubject(std::string text) { edit(subject_, std::move(text)); }
    // The user changed a field or the attachments since the window opened (the body is the editor's to
    // tell): closing now would lose something.
    bool hasEdits() const { return hasEdits_; }
    void setChoosingFiles(bool choosing) { publish(isChoosingFiles_, choosing); }

    const ComposeRequest& request() const { return request_; }
    const std::optional<std::string>& inReplyTo() const { return inReplyTo_; }
    const std::vector<std::string>& references() const { return references_; }
    void setEditor(std::shared_ptr<EditorBridge> editor) { editor_ = std::move(editor); }
    // The window went: a send still running reports its failure as a toast, since no window shows it.
    void windowClosed() { windowClosed_ = true; }

    // The library's accounts, read afresh: what the From picker offers.
    const std::vector<AccountRecord>& accounts() const;
    // The account's display name and address.
    static MailAddress sender(const AccountRecord& account);

    // Fills the fields from the request. A reply whose message cannot be loaded opens empty and says why.
    boost::asio::awaitable<void> load();
    // Reads each file off the main thread and appends it; a file that cannot be read, or would take the
    // attachments past the limit, is left out with a sentence and the others still come.
    boost::asio::awaitable<void> attach(std::vector<std::filesystem::path> files);
    // Does nothing for a position past the end.
    void removeAttachment(std::size_t position);
    // Starts a send unless one runs. A model gone before it starts sends nothing.
    void send();

    ShortcutScope shortcutScopes() const override;
    bool hasCommandBar() const override { return false; }
    bool declares(const CommandID& id) const override;
    bool canRun(const CommandID& id) const override;
    bool fits(const CommandID& id) const override { return declares(id); }
    bool run(const CommandID& id, const CommandArguments& arguments) override;
    bool openBarSeeding(const CommandID&, const std::vector<std::string>&) override { return false; }
    bool openBarTyping(std::string_view) override { return false; }

    static const Log logger;

private:
    boost::asio::awaitable<void> sendNow();
    boost::asio::awaitable<void> submit(AccountRecord account);
    void failed(std::string sentence);
    template <class T> void edit(T& field, T value) {
        if (field == value)
            return;
        hasEdits_ = true;
        publish(field, std::move(value));
    }
    template <class T> void publish(T& field, T value) {
        if (field == value)
            return;
        field = std::move(value);
        changes_.notify();
    }

    ComposeRequest request_;
    std::shared_ptr<MailLibrary> library_;
    std::shared_ptr<Toasts> toasts_;
    boost::asio::any_io_executor main_;
    boost::asio::any_io_executor work_;
    OpenTransport openTransport_;
    std::shared_ptr<EditorBridge> editor_;

    std::optional<std::int64_t> fromAccountID_;
    std::string to_;
    std::string cc_;
    std::string bcc_;
    std::string subject_;
    std::vector<OutgoingAttachment> attachments_;
    std::optional<std::string> initialHTML_;
    bool isSending_ = false;
    std::optional<std::string> failure_;
    bool isSent_ = false;
    bool isChoosingFiles_ = false;
    std::optional<std::string> inReplyTo_;
    std::vector<std::string> references_;
    bool windowClosed_ = false;
    bool hasEdits_ = false;
    bool bodyTaken_ = true;
    ChangeSignal changes_;
};

} // namespace tolmo
