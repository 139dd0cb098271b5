#include "TolmoPlatform/NameLookup.h"

#include "TolmoPlatform/Suspension.h"

#include <cstring>
#include <memory>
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
        try {
            std::thread([outcome, resumption, resolver = std::move(resolver), host = std::move(host), port] {
                try {
                    outcome->endpoints = resolver(host, port);
                } catch (...) {
                    outcome->error = std::current_exception();
                }
                // Written before the hand-over that resumes the caller, which reads it only then; a caller
                // that was cancelled meanwhile is not resumed again and never reads it.
                resumption->resume();
            }).detach();
        } catch (...) {
            resumption->resume(std::current_exception()); // no thread could be started
        }
    });
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(outcome->endpoints);
}

} // namespace tolmo
