#pragma once

#include "TolmoIMAP/Server/BodySink.h"
#include "TolmoStore/IncomingMessageFile.h"
#include "TolmoStore/MailStore.h"

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolmo {

// A body fetch's message as it streams in: written into a file of the store's tree without a name, so the
// message costs a read buffer rather than its size, then named as its copies' file by the store. Where the
// tree's file system has no unnamed files, the message is held in memory instead. The first body kept is
// the message; later ones of the same fetch are passed over. Used by one task at a time.
class ReceivedMessage final : public imap::BodySink {
public:
    explicit ReceivedMessage(const MailTree& tree);

    void begin() override;
    void append(std::span<const std::uint8_t> bytes) override;
    void keep(std::int64_t uid) override;

    // What the store records besides the bytes, read from a skeleton of the message (MIMESkeleton) so a
    // large one is never held whole.
    struct Summary {
        std::string preview;
        bool hasAttachments = false;
    };
    Summary summary() const;
    // Stores the kept message as the whole message `messageID`, with its summary; a failure to write it as it
    // came is thrown here.
    boost::asio::awaitable<void> store(const MailStore& store, std::int64_t messageID) const;
    // The kept message's bytes.
    std::vector<std::uint8_t> bytes() const;

private:
    std::optional<IncomingMessageFile> file_; // none: in `held_`
    std::vector<std::uint8_t> held_;
    bool isKept_ = false;
    bool passesOver_ = false; // a body after the kept one
    std::exception_ptr failure_; // of a write; nothing more is written after it

    template <typename Write> void writing(Write write);
};

} // namespace tolmo
