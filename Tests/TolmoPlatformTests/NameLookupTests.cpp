#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/NameLookup.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoTestSupport/SilentNameServer.h"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <gtest/gtest.h>
#include <variant>

namespace tolmo {
namespace {

namespace asio = boost::asio;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The name server's destructor lets the abandoned lookup return, after the caller's loop is gone.
TEST(NameLookup, aBoundLeavesAHangingLookupAtOnce) {
    testing::SilentNameServer nameServer;
    auto started = steady_clock::now();
    auto outcome = runBlocking([&]() -> asio::awaitable<std::variant<ResolvedEndpoints, std::monostate>> {
        using namespace asio::experimental::awaitable_operators;
        asio::steady_timer bound(co_await asio::this_coro::executor, milliseconds(200));
        co_return co_await (lookUpName("mail.example", 465, nameServer.resolver()) ||
                            bound.async_wait(asio::use_awaitable));
    });
    EXPECT_EQ(outcome.index(), 1u);
    EXPECT_LT(steady_clock::now() - started, milliseconds(1500));
    EXPECT_EQ(nameServer.queriesSeen(), 1);
    EXPECT_EQ(nameServer.lookupsUnderWay(), 1); // still waiting for its answer while the caller went on
}

TEST(NameLookup, givesTheResolversEndpointsOrItsError) {
    auto endpoints = runBlocking([] { return lookUpName("127.0.0.1", 465); });
    ASSERT_EQ(endpoints.size(), 1u);
    EXPECT_EQ(endpoints[0], asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 465));

    NameResolver failing = [](const std::string& host, std::uint16_t) -> ResolvedEndpoints {
        throw NameLookupError(host, "Name or service not known");
    };
    try {
        runBlocking([&] { return lookUpName("mail.example", 465, failing); });
        ADD_FAILURE() << "no error";
    } catch (const NameLookupError& error) {
        EXPECT_EQ(error.userMessage(),
                  "No address of mail.example could be found: Name or service not known.");
    }
}

} // namespace
} // namespace tolmo
