#pragma once

#include "TolmoFakeGoogle/FakeGoogle.h"
#include "TolmoGoogle/GoogleTokens.h"
#include "TolmoGoogle/TokenStore.h"
#include "TolmoPlatform/CurlHTTPTransport.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/Task.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

namespace tolmo::testing {

// What token tests share: the fake endpoints, a transport to them, an in-memory keyring and a wall clock
// that moves only when told.
class TokenHarness : public ::testing::Test {
protected:
    FakeGoogle google;
    std::shared_ptr<HTTPTransport> transport = std::make_shared<CurlHTTPTransport>(
        CurlHTTPTransport::Options{.allowLoopbackHTTP = true, .trustAnchorsFile = {}, .nameResolver = {}});
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    TokenStore store{"app.tolmo.client", secrets};
    std::atomic<std::int64_t> seconds{1'800'000'000};
    WallClock now = [this] {
        return std::chrono::system_clock::time_point(std::chrono::seconds(seconds.load()));
    };
    boost::asio::io_context loop;

    template <class Body> auto run(Body body) { return runBlocking(loop, std::move(body)); }

    // Runs `count` calls of `call` at once and collects what each gave, or the type name of its error.
    template <class Call> std::vector<std::string> concurrently(int count, Call call) {
        return run([&]() -> boost::asio::awaitable<std::vector<std::string>> {
            std::vector<Task<std::string>> tasks;
            for (int i = 0; i < count; ++i)
                tasks.push_back(Task<std::string>::start(loop.get_executor(),
                                                         [&]() -> boost::asio::awaitable<std::string> {
                                                             try {
                                                                 co_return co_await call();
                                                             } catch (const Error& error) {
                                                                 co_return "error: " + error.userMessage();
                                                             }
                                                         }));
            std::vector<std::string> results;
            for (auto& task : tasks)
                results.push_back(co_await task.value());
            co_return results;
        });
    }
};

} // namespace tolmo::testing
