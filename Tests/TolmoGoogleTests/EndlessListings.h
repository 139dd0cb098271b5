#pragma once

#include "RESTHarness.h"
#include "TolmoFakeGoogle/EndlessPages.h"

#include <functional>
#include <string>
#include <vector>

namespace tolmo::testing {

// The REST harness with a check of the listings a fake of Google's services answers with pages that never
// end.
class EndlessListingsHarness : public RESTHarness {
protected:
    using Listing = std::function<boost::asio::awaitable<void>()>;

    // Each listing fails with `failure` instead of spinning, whichever way the pages never end: at the first
    // token named again (two requests), or at the thousandth page when every token is new.
    void expectEndlessListingsFail(const std::function<void(EndlessPages)>& makeEndless,
                                   const std::string& failure, const std::vector<Listing>& listings) {
        {
            std::lock_guard lock(mutex);
            answer = fake;
        }
        struct Case {
            EndlessPages mode;
            std::size_t requests;
        };
        const Case cases[] = {{EndlessPages::sameToken, 2}, {EndlessPages::newTokens, 1000}};
        for (const auto& c : cases) {
            makeEndless(c.mode);
            for (std::size_t index = 0; index < listings.size(); ++index) {
                const auto before = server.requestCount();
                EXPECT_EQ(failureOf(listings[index]), failure) << "listing " << index;
                EXPECT_EQ(server.requestCount() - before, c.requests) << "listing " << index;
            }
        }
        makeEndless(EndlessPages::off);
    }

    // The fake the listings are read from.
    std::function<FakeResponse(const FakeRequest&)> fake;
};

} // namespace tolmo::testing
