#pragma once

#include "TolmoMail/Engine/Actions/TransferWriter.h"
#include "TolmoMail/Engine/MailSyncEngine.h"

#include <memory>

namespace tolmo::testing {

// As the mail library reads a message: what the store holds whole, else the server's bytes, stored.
inline TransferWriter::RawReader storedOrFetchedBytes(MailStore store,
                                                      std::shared_ptr<MailSyncEngine> engine) {
    return [store, engine](MessageEntry entry) -> boost::asio::awaitable<std::optional<imap::Bytes>> {
        if (auto held = co_await store.rawMessage(*entry.message.id))
            co_return held;
        auto folder = co_await store.folder(entry.placement.folderID);
        auto owner = co_await store.account(folder->accountID);
        co_return co_await engine->fetchBody(entry, *folder, *owner);
    };
}

} // namespace tolmo::testing
