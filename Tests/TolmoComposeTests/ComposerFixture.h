#pragma once

// A composer over the real library, store and viewer (an in-memory IMAP server behind them) that submits to
// the real submission server of the tests, with the account's token checked there.

#include "ComposerParts.h"
#include "TolmoMIME/Bytes.h"
#include "TolmoMailViewTests/ViewerFixture.h"
#include "TolmoSMTPTests/SMTPTestServer.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <fstream>

namespace tolmo::testing {

struct ComposerFixture : ViewerFixture {
    static constexpr const char* ownAddress = "me@x.org";
    SMTPTestServer smtp{TestCertificates::shared().server, TestCertificates::shared().serverKey, ownAddress,
                        "token"};
    std::uint16_t smtpPort = smtp.port();
    TemporaryDirectory files;

    std::shared_ptr<ComposerModel> composer(ReplyDraft::Kind kind = ReplyDraft::Kind::newMessage,
                                            std::optional<std::int64_t> messageID = std::nullopt,
                                            std::optional<std::string> typed = "<p>Hello</p>",
                                            ComposerModel::OpenTransport open = {}) {
        // By default the submission server whose token the library gives.
        auto model = std::make_shared<ComposerModel>(
            ComposerModel::Parts{ComposeRequest(kind, messageID), library, toasts, context.get_executor(),
                                 open ? std::move(open) : toServer(smtpPort)});
        model->setEditor(std::make_shared<TypedEditor>(std::move(typed)));
        return model;
    }
    // An account whose inbox holds the given messages, synced and on show.
    std::int64_t inboxHolding(const std::vector<std::string>& messages) {
        const auto id = addAccount(ownAddress);
        addServerFolder("INBOX", 7, FolderRole::inbox);
        for (const auto& raw : messages)
            server->addMessage("INBOX", {toBytes(raw), {}, now});
        startAndSettle();
        viewer->chooseAccount(AccountScope::account(id));
        listed(messages.size());
        return id;
    }
    std::filesystem::path file(const std::string& name, const std::string& contents) {
        auto path = files.path() / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    // Sends and runs until the send has ended.
    void sendAndSettle(ComposerModel& model) {
        model.send();
        runUntil([&] { return !model.isSending(); });
    }
};

} // namespace tolmo::testing
