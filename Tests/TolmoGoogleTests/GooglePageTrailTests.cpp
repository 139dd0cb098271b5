/*
 * Checks when GooglePageTrail lets a paged listing go on, end or fail. A table of made-up pages is
 * walked as a client would: ask for a page, take it in, follow its token, until nothing is pending
 * or the trail throws. Both the outcome and the queries asked on the way are compared.
 */
#include "TolmoGoogle/GoogleErrors.h"
#include "TolmoGoogle/GooglePageTrail.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

// With no token a page is the last one, so an empty initializer in the table stands for a final
// page of 10 bytes.
struct Page {
    std::optional<std::string> next;
    std::size_t bytes = 10;
};

struct Case {
    const char* name;
    std::vector<Page> pages;
    // How many pages are taken in before the listing ends; the last one fails when `ends` is false.
    std::size_t taken;
    bool ends;
};

// Walks the pages as a client does; false when the trail refused one.
bool walk(GooglePageTrail& trail, const std::vector<Page>& pages, std::size_t& taken,
          std::vector<GoogleREST::Query>& asked) {
    // Set afresh because the caller reads it even after a refusal; it then counts the refused page
    // too.
    taken = 0;
    // The second condition keeps the index in range should the trail ask for more pages than the
    // case has. The walk then returns false, since a page is still pending.
    while (trail.pending() && taken < pages.size()) {
        GoogleREST::Query query;
        // The query starts out empty in each round, so what it holds afterwards was put there by
        // the trail.
        trail.ask(query);
        asked.push_back(query);
        const Page& page = pages[taken++];
        try {
            trail.follow<TasksError>(page.next, page.bytes);
        } catch (const TasksError& error) {
            EXPECT_EQ(error.kind(), TasksError::Kind::endlessListing);
            return false;
        }
    }
    return !trail.pending();
}

TEST(GooglePageTrail, EndsAtTheLastPageAndFailsPastItsLimits) {
    const GooglePageTrail::Limits limits{.pages = 3, .bytes = 100};
    // With a limit of 3 pages, the token "c" on the third page is already the failure, and the
    // fourth page is not requested. A token seen before fails at once, whether from the last page
    // or an earlier one. Bytes add up over pages: 50 + 50 = 100 passes, 50 + 51 = 101 fails even
    // though no page would follow.
    const Case cases[] = {
        {"one page", {{}}, 1, true},
        {"three pages, the most read", {{"a"}, {"b"}, {}}, 3, true},
        {"a fourth page is never asked for", {{"a"}, {"b"}, {"c"}, {}}, 3, false},
        {"the token of the page before", {{"a"}, {"a"}}, 2, false},
        {"a token of pages ago", {{"a"}, {"b"}, {"a"}}, 3, false},
        {"an empty token is a token", {{""}, {}}, 2, true},
        {"bytes at the limit", {{"a", 50}, {std::nullopt, 50}}, 2, true},
        {"bytes past the limit, also on the last page", {{"a", 50}, {std::nullopt, 51}}, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GooglePageTrail trail(limits);
        std::size_t taken = 0;
        std::vector<GoogleREST::Query> asked;
        EXPECT_EQ(walk(trail, c.pages, taken, asked), c.ends);
        EXPECT_EQ(taken, c.taken);
        // Guards the index below.
        ASSERT_FALSE(asked.empty());
        EXPECT_TRUE(asked[0].empty()) << "the first page is asked for without a token";
        // Page i must be asked for with the token that page i - 1 gave, so an empty token is sent
        // as an empty pageToken.
        for (std::size_t i = 1; i < asked.size(); ++i)
            EXPECT_EQ(asked[i], (GoogleREST::Query{{"pageToken", *c.pages[i - 1].next}}));
    }
}

} // namespace
} // namespace tolmo
