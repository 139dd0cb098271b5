/*
 * Runs one composer window as coroutines on the main queue, handing parsing, file reading and
 * message building to the work executor through offload. What load() fills in goes through
 * publish, which tells observers; what the user changes goes through edit, which also marks the
 * message as edited. A send passes from send() to sendNow(), which checks account and recipients
 * and turns exceptions into sentences, and on to submit(), which takes the editor's text, builds
 * the message and submits it. isSending_ keeps a second send out until failed() or the end of
 * submit() clears it.
 */
#include "TolmoCompose/ComposerModel.h"

#include "TolmoCompose/ComposeCommands.h"
#include "TolmoCompose/FileType.h"
#include "TolmoCompose/ReplyDraft.h"
#include "TolmoMIME/AddressList.h"
#include "TolmoMIME/Building/MessageBuilder.h"
#include "TolmoMIME/MIMEMessage.h"
#include "TolmoMIME/UnicodeText.h"
#include "TolmoPlatform/BlockingWork.h"
#include "TolmoPlatform/MainQueue.h"
#include "TolmoPlatform/Task.h"
#include "TolmoSMTP/NetworkSMTPTransport.h"
#include "TolmoSMTP/SMTPClient.h"
#include "TolmoSMTP/SubmissionServer.h"
#include "TolmoShared/TextPieces.h"
#include "TolmoStore/RandomUUID.h"

#include <chrono>
#include <fstream>
#include <iterator>

namespace tolmo {
namespace {

// Text that is still empty marks the first address, so A and B give "A, B" with no leading comma.
// submit() later parses the field's text back into addresses.
std::string joinedShown(const std::vector<MailAddress>& addresses) {
    std::string text;
    for (const auto& address : addresses)
        text += (text.empty() ? "" : ", ") + address.shown();
    return text;
}

// The domain of the sender's address for the Message-ID: the last piece after "@", the whole address when it
// has none, "tolmo.local" when nothing is left.
std::string messageIDDomain(std::string_view address) {
    auto pieces = nonEmptyPieces(address, '@');
    return pieces.empty() ? std::string("tolmo.local") : std::string(pieces.back());
}

// A file's bytes, read in one go, or why not: a file past `room` is never read into memory.
struct FileRead {
    enum class Outcome { read, unreadable, tooLarge };
    Outcome outcome = Outcome::unreadable;
    Bytes bytes;
};

// Never throws for a missing file: the error_code form of file_size reports it, and a default
// FileRead already means unreadable. A size equal to `room` is still accepted.
FileRead readFile(const std::filesystem::path& path, std::size_t room) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return {};
    if (size > room)
        return {FileRead::Outcome::tooLarge, {}};
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    Bytes bytes(static_cast<std::size_t>(size));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank after its size was taken gives a short read, and is refused so that no
    // half-empty attachment goes out.
    if (file.gcount() != static_cast<std::streamsize>(bytes.size()))
        return {};
    return {FileRead::Outcome::read, std::move(bytes)};
}

// Shifting by 20 bits divides by 1048576 and rounds down: the limit, 25u << 20 or 26214400 bytes,
// reads "25 MB".
std::string megabytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

} // namespace

const Log ComposerModel::logger{"ComposerModel"};

ComposerModel::ComposerModel(Parts parts)
    : request_(std::move(parts.request)), library_(std::move(parts.library)),
      toasts_(std::move(parts.toasts)), main_(MainQueue::shared()->executor()), work_(std::move(parts.work)),
      openTransport_(std::move(parts.openTransport)) {}

const std::vector<AccountRecord>& ComposerModel::accounts() const {
    return library_->accounts();
}

// An empty display name counts as none, so the address carries no blank name.
MailAddress ComposerModel::sender(const AccountRecord& account) {
    std::optional<std::string> name = account.displayName;
    if (name && name->empty())
        name.reset();
    return MailAddress(std::move(name), account.address);
}

boost::asio::awaitable<void> ComposerModel::load() {
    // Holds the model through every suspension below; the lambda's bare `this` relies on it.
    auto self = shared_from_this();
    auto stored = library_->storedAccounts();
    // The first stored account is only a default: a reply replaces it below with the account whose
    // folder holds the original. With no accounts it stays absent, and sendNow() will ask for one.
    publish(fromAccountID_, stored.empty() ? std::nullopt : std::optional(stored.front().id));
    // The reason is published before the markup, because the markup's presence tells observers
    // that loading has ended.
    auto startEmpty = [this](std::optional<std::string> why) {
        if (why)
            publish(failure_, std::move(why));
        publish(initialHTML_, std::optional<std::string>(ReplyDraft::emptyHTML));
    };
    if (!request_.messageID) {
        startEmpty(std::nullopt);
        co_return;
    }

    std::optional<Bytes> bytes;
    std::optional<MessageEntry> entry;
    try {
        entry = co_await library_->store().entry(*request_.messageID);
        if (entry)
            bytes = co_await library_->rawMessage(*entry);
    } catch (const std::exception& error) {
        logger.warning(LogMessage::failure("message to answer not loaded: ", error));
        startEmpty("Could not load the message to answer: " + std::string(error.what()));
        co_return;
    }
    // Nothing threw, but the store had no such entry or the library no bytes for it; this is told
    // apart from a failed load and is not logged.
    if (!entry || !bytes) {
        startEmpty("The message to answer is no longer here, so this message starts empty.");
        co_return;
    }

    if (auto folder = library_->folder(entry->placement.folderID))
        publish(fromAccountID_, std::optional(folder->accountID));
    std::string ownAddress;
    if (fromAccountID_)
        if (auto account = library_->account(*fromAccountID_))
            ownAddress = account->address;

    // The job owns copies of all it needs, so the work thread never touches the model's fields.
    auto draft = [kind = request_.kind, raw = std::move(*bytes), ownAddress] {
        return ReplyDraft(kind, MIMEMessage(raw), ownAddress);
    };
    auto made = co_await offload(work_, std::move(draft));
    // publish and not edit: text filled in from the original must not make hasEdits() true, or
    // closing an untouched reply would seem to lose something.
    publish(to_, joinedShown(made.to));
    publish(cc_, joinedShown(made.cc));
    publish(subject_, std::move(made.subject));
    publish(attachments_, std::move(made.attachments));
    inReplyTo_ = std::move(made.inReplyTo);
    references_ = std::move(made.references);
    // Last on purpose: whoever sees the markup appear finds the recipients, subject, attachments
    // and reply headers already in place.
    publish(initialHTML_, std::optional(std::move(made.html)));
}

// Files are taken one after another, so each is measured against what the earlier ones left. The
// list is passed by value because it must outlive the suspensions.
boost::asio::awaitable<void> ComposerModel::attach(std::vector<std::filesystem::path> files) {
    auto self = shared_from_this();
    for (const auto& path : files) {
        const auto name = path.filename().string();
        std::size_t carried = 0;
        for (const auto& attachment : attachments_)
            carried += attachment.data.size();
        // With 20 MB already attached, 5 MB of room is left. The comparison keeps the unsigned
        // subtraction from wrapping to a huge number when the limit is reached.
        const auto room = carried < attachmentLimit ? attachmentLimit - carried : 0;
        auto read = [path, room] { return readFile(path, room); };
        auto contents = co_await offload(work_, std::move(read));
        if (contents.outcome == FileRead::Outcome::unreadable) {
            publish(failure_, std::optional("Could not read " + name + "."));
            continue;
        }
        if (contents.outcome == FileRead::Outcome::tooLarge) {
            publish(failure_, std::optional(name + " is too large: a message carries at most " +
                                            megabytes(attachmentLimit) + " of attachments."));
            continue;
        }
        // Borrowing `contents` works because this coroutine waits for the job and moves the bytes
        // out only afterwards.
        auto type = [&contents] { return FileType::mimeType(contents.bytes); };
        auto mimeType = co_await offload(work_, std::move(type));
        // Copied after the last suspension, so an attachment removed while the file was being read
        // stays removed. edit needs a separate new list to compare with the old one.
        auto added = attachments_;
        added.push_back({name, std::move(mimeType), std::move(contents.bytes)});
        edit(attachments_, std::move(added));
    }
}

void ComposerModel::removeAttachment(std::size_t position) {
    if (position >= attachments_.size())
        return;
    auto kept = attachments_;
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(position));
    edit(attachments_, std::move(kept));
}

void ComposerModel::send() {
    if (isSending_)
        return;
    publish(failure_, std::optional<std::string>());
    // Set before isSending_ is published, so observers told of the new send already find
    // isReadingEditor() true and keep the editor.
    bodyTaken_ = false;
    publish(isSending_, true);
    // A weak pointer lets a model dropped before the task starts go away; once locked, `self`
    // keeps it alive until the send ends, even if the window closes.
    Task<void>::start(main_, [weak = weak_from_this()]() -> boost::asio::awaitable<void> {
        auto self = weak.lock();
        if (!self)
            co_return;
        co_await self->sendNow();
    });
}

// The single way a send ends badly. The sentence is stored before isSending_ drops, so observers
// who see the send end can already read why; bodyTaken_ releases the editor even if its text was
// never read.
void ComposerModel::failed(std::string sentence) {
    bodyTaken_ = true;
    if (windowClosed_)
        toasts_->show(sentence);
    publish(failure_, std::optional(std::move(sentence)));
    publish(isSending_, false);
}

boost::asio::awaitable<void> ComposerModel::sendNow() {
    auto self = shared_from_this();
    std::optional<AccountRecord> account;
    if (fromAccountID_)
        account = library_->account(*fromAccountID_);
    if (!account) {
        failed("Choose the account to send from.");
        co_return;
    }
    // Tests the parsed lists and not the text. One address in any of the three fields is enough,
    // so a message with only Bcc recipients may go.
    if (AddressList::parse(to_).empty() && AddressList::parse(cc_).empty() &&
        AddressList::parse(bcc_).empty()) {
        failed("Add at least one recipient.");
        co_return;
    }
    // Exceptions from every step of submit() end here, so isSending_ cannot stay set. The SMTP
    // handler comes first to name the step and the server's reply.
    try {
        co_await submit(std::move(*account));
    } catch (const SMTPClient::SMTPError& error) {
        failed("Sending stopped at " + UnicodeText::lowercased(error.step()) + ": " + error.reply());
    } catch (const std::exception& error) {
        logger.error(LogMessage::failure("send failed: ", error));
        failed("The message was not sent: " + std::string(error.what()));
    }
}

boost::asio::awaitable<void> ComposerModel::submit(AccountRecord account) {
    std::optional<std::string> html;
    // A missing editor and one that throws both leave `html` absent and end in the same sentence.
    // An empty body that was handed over still counts as text.
    if (editor_) {
        try {
            html = co_await editor_->html();
        } catch (const std::exception&) {
        }
    }
    if (!html) {
        failed("The editor did not hand over the text. Try again.");
        co_return;
    }
    // Assigned without publish, so observers are told by hand: isReadingEditor() is now false and
    // the editor may go while the send continues.
    bodyTaken_ = true;
    changes_.notify();

    // Filled without suspending, so it is a snapshot: fields changed during the submission do not
    // alter what goes out.
    OutgoingMessage message;
    message.from = sender(account);
    message.to = AddressList::parse(to_);
    message.cc = AddressList::parse(cc_);
    message.bcc = AddressList::parse(bcc_);
    message.subject = subject_;
    message.html = std::move(*html);
    message.attachments = attachments_;
    message.inReplyTo = inReplyTo_;
    message.references = references_;
    message.date = std::chrono::system_clock::now();
    message.messageID = "<" + randomUUID() + "@" + messageIDDomain(account.address) + ">";
    // Must be taken before `message` is moved into the build job below.
    const auto recipients = message.envelopeRecipients();

    // The builder refuses a value that would change the header (a line break in a subject taken from
    // the original, a malformed message id) before anything goes out.
    auto build = [message = std::move(message)] { return MessageBuilder::build(message, randomUUID()); };
    auto bytes = co_await offload(work_, std::move(build));
    auto token = co_await library_->accessToken(account);
    std::unique_ptr<SMTPTransport> transport;
    if (openTransport_) {
        transport = co_await openTransport_();
    } else {
        // Named: a braced default argument inside the co_await is one of g++ 12's faults (Actor.h).
        NetworkSMTPTransport::Options options;
        transport = co_await NetworkSMTPTransport::open(std::string(SubmissionServer::host),
                                                        SubmissionServer::port, options);
    }
    co_await SMTPClient::send(bytes, account.address, recipients, token, *transport,
                              std::string(SubmissionServer::helloName));

    // isSent_ is published before isSending_ drops, so no observer sees a send that is neither
    // running nor done.
    publish(isSent_, true);
    toasts_->show("Sent.");
    library_->sync(account);
    publish(isSending_, false);
}

ShortcutScope ComposerModel::shortcutScopes() const {
    return ShortcutScope::global | ShortcutScope::composeOpen;
}

bool ComposerModel::declares(const CommandID& id) const {
    return ComposeCommands::composerCommands().contains(id);
}

// Send is unavailable while one runs; choosing files stays possible throughout, and any other
// command is refused.
bool ComposerModel::canRun(const CommandID& id) const {
    if (id == ComposeCommands::send)
        return !isSending_;
    return id == ComposeCommands::attach;
}

bool ComposerModel::run(const CommandID& id, const CommandArguments&) {
    if (id == ComposeCommands::send) {
        if (isSending_)
            return false;
        send();
        return true;
    }
    if (id == ComposeCommands::attach) {
        // Only raises the flag. The chosen files come back through attach(), and
        // setChoosingFiles() lowers it.
        publish(isChoosingFiles_, true);
        return true;
    }
    return false;
}

} // namespace tolmo
