#pragma once

// The IDLE watch of one folder as the coordinator drives it: started once, stopped once, reporting from its
// own task. The IMAP client's IDLE session is one; the maker is how the coordinator gets them, so tests and
// the start-up can hand in theirs.

#include "TolmoIMAP/Server/MailServer.h"
#include "TolmoPlatform/Clock.h"

#include <boost/asio/awaitable.hpp>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace tolmo {

struct IdleReport {
    enum class Kind {
        ended,    // the loop is over: `error` says why, none when stopped or cancelled
        watching, // the folder is examined and IDLE is about to start
        moved,    // the folder changed on the server
    };
    // A constructor, not an aggregate: g++ 12 destroys a braced temporary awaited in place twice.
    explicit IdleReport(Kind kind, std::exception_ptr error = nullptr)
        : kind(kind), error(std::move(error)) {}

    static IdleReport ended(std::exception_ptr error = nullptr) {
        return IdleReport(Kind::ended, std::move(error));
    }
    static IdleReport watching() { return IdleReport(Kind::watching); }
    static IdleReport moved() { return IdleReport(Kind::moved); }

    Kind kind;
    std::exception_ptr error;
};

class FolderWatch {
public:
    using OpenChannel = std::function<boost::asio::awaitable<std::unique_ptr<imap::IdleChannel>>()>;
    // Awaited before the watch goes on, so after a change it idles again only once the handler is done.
    using Report = std::function<boost::asio::awaitable<void>(IdleReport)>;
    using Maker = std::function<std::shared_ptr<FolderWatch>(std::string path, OpenChannel open, Clock& clock,
                                                             Report report)>;

    virtual ~FolderWatch() = default;

    // Starts the loop in a task of its own; does nothing once started.
    virtual void start() = 0;
    // Ends the loop, waiting a bounded time; false when it did not end in time.
    virtual boost::asio::awaitable<bool> stop() = 0;
};

} // namespace tolmo
