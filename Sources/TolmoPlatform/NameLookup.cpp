#include "TolmoPlatform/NameLookup.h"

#include "TolmoPlatform/Suspension.h"

#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <thread>

namespace tolmo {

NameLookupError::NameLookupError(const std::string& host, const std::string& reason)
    : Error("No address of " + host + " could be found: " + reason + ".") {}

ResolvedEndpoints lookUpNameWithSystem(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    int code = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (code != 0)
        throw NameLookupError(host, gai_strerror(code));
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owned(found, &freeaddrinfo);
    ResolvedEndpoints endpoints;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6)
            continue;
        boost::asio::ip::tcp::endpoint endpoint;
        endpoint.resize(entry->ai_addrlen);
        std::memcpy(endpoint.data(), entry->ai_addr, entry->ai_addrlen);
        endpoints.push_back(endpoint);
    }
    if (endpoints.empty())
        throw NameLookupError(host, "the name has no Internet address");
    return endpoints;
}

namespace {

// The threads that lookups may hold, at most `lookupThreadLimit` at once. A lookup abandoned by its bound
// keeps its thread until the resolver gives up (minutes with a dead name server), so without a cap every
// retry would leave one more thread behind. A lookup that finds every thread taken waits in line, within
// its caller's own bound; one whose caller left meanwhile is dropped from the line unrun.
class LookupThreads {
public:
    struct Lookup {
        std::shared_ptr<Resumption> resumption;
        std::function<void()> run; // resolves, records the outcome and resumes
    };

    static LookupThreads& shared() {
        static LookupThreads* threads = new LookupThreads; // outlives every detached thread
        return *threads;
    }

    void start(Lookup lookup) {
        {
            std::lock_guard lock(mutex_);
            if (running_ >= lookupThreadLimit) {
                waiting_.push_back(std::move(lookup));
                return;
            }
            ++running_;
        }
        try {
            std::thread([this, first = lookup]() mutable { work(std::move(first)); }).detach();
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                --running_;
            }
            lookup.resumption->resume(std::current_exception()); // no thread could be started
        }
    }

    std::size_t running() const {
        std::lock_guard lock(mutex_);
        return running_;
    }

private:
    void work(Lookup lookup) {
        for (;;) {
            lookup.run();
            std::lock_guard lock(mutex_);
            while (!waiting_.empty() && !waiting_.front().resumption->isPending())
                waiting_.pop_front();
            if (waiting_.empty()) {
                --running_;
                return;
            }
            lookup = std::move(waiting_.front());
            waiting_.pop_front();
        }
    }

    mutable std::mutex mutex_;
    std::size_t running_ = 0;
    std::deque<Lookup> waiting_;
};

} // namespace

std::size_t lookupThreadsRunning() {
    return LookupThreads::shared().running();
}

boost::asio::awaitable<ResolvedEndpoints> lookUpName(std::string host, std::uint16_t port,
                                                     NameResolver resolver) {
    if (!resolver)
        resolver = &lookUpNameWithSystem;
    // Shared with the lookup's thread, which may end long after the caller has gone.
    struct Outcome {
        ResolvedEndpoints endpoints;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    co_await suspend([&](std::shared_ptr<Resumption> resumption) {
        auto run = [outcome, resumption, resolver = std::move(resolver), host = std::move(host), port] {
            try {
                outcome->endpoints = resolver(host, port);
            } catch (...) {
                outcome->error = std::current_exception();
            }
            // Written before the hand-over that resumes the caller, which reads it only then; a caller
            // that was cancelled meanwhile is not resumed again and never reads it.
            resumption->resume();
        };
        LookupThreads::shared().start({resumption, std::move(run)});
    });
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(outcome->endpoints);
}

} // namespace tolmo
