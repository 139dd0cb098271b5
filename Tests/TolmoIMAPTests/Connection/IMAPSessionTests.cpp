// The shared command routine: refusals become errors, the last CAPABILITY wins, and UID lists become sets.

#include "ConnectionTesting.h"
#include "TolmoIMAP/Connection/IMAPSession.h"
#include "TolmoPlatform/SystemClock.h"

#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

namespace asio = boost::asio;
using Opening = IMAPConversation::Opening;

// The handler gets the untagged EXISTS but not the tagged refusal, which becomes the error
// instead. The error keeps two texts apart: a fixed sentence for the user, and the server's own
// answer with its status and response code.
TEST(IMAPSession, aRefusedCommandFailsAfterTheHandlerSawWhatCameBefore) {
    std::vector<Response> seen;
    auto run = playConnection({"C: A1 NOOP", "S: * 4 EXISTS", "S: A1 NO [ALERT] over quota"},
                              std::make_shared<SystemClock>(), Opening::afterStartTLS,
                              [&](IMAPClientConnection& connection) -> asio::awaitable<void> {
                                  co_await IMAPSession::run(connection, NoopCommand{},
                                                            [&](const Response& r) { seen.push_back(r); });
                              });
    auto refusal = errorAs<IMAPSessionError>(run.error);
    EXPECT_EQ(refusal.userMessage(), "The mail server refused a command.");
    EXPECT_EQ(refusal.text(), "NO [ALERT] over quota");
    EXPECT_EQ(seen, std::vector<Response>{ExistsResponse{4}});
}

// The second untagged list replaces the first and is not merged with it: IDLE, named only in the
// first, is missing from the result.
TEST(IMAPSession, theLastCapabilityResponseIsTheAnswerInUpperCase) {
    std::set<std::string> names;
    auto run = playConnection({"C: A1 CAPABILITY", "S: * CAPABILITY IMAP4rev1 IDLE",
                               "S: * CAPABILITY imap4rev1 condstore Move", "S: A1 OK done",
                               "C: A2 CAPABILITY", "S: A2 OK nothing to say"},
                              std::make_shared<SystemClock>(), Opening::afterStartTLS,
                              [&](IMAPClientConnection& connection) -> asio::awaitable<void> {
                                  names = co_await IMAPSession::capabilities(connection);
                                  // The second command is answered without a list. The result is
                                  // an empty set, not an error and not the names learned from the
                                  // command before.
                                  EXPECT_TRUE((co_await IMAPSession::capabilities(connection)).empty());
                              });
    ASSERT_EQ(run.error, nullptr);
    EXPECT_EQ(names, (std::set<std::string>{"IMAP4REV1", "CONDSTORE", "MOVE"}));
}

// Values outside 1 to 4294967295 are dropped, the rest are sorted, freed of duplicates and joined
// into ranges. So 7, 5, 6, 5 gives "5:7", and 9, 3, 4, 5 with the highest UID gives
// "3:5,9,4294967295". The next number up, 4294967296, no longer fits in 32 bits.
TEST(IMAPSession, aUIDSetHoldsOnlyWireUIDsInAscendingRanges) {
    struct Case {
        std::vector<std::int64_t> uids;
        // Empty when no valid UID remains, whether the input was empty or all of it was dropped:
        // there is then no set to send.
        std::optional<std::string> wire;
    };
    const Case cases[] = {
        {{0, -5}, std::nullopt},      {{7, 5, 6, 5}, "5:7"},
        {{4294967296}, std::nullopt}, {{9, 3, 4, 5, 4294967295}, "3:5,9,4294967295"},
        {{}, std::nullopt},
    };
    for (const auto& test : cases) {
        auto set = IMAPSession::uidSet(test.uids);
        // Turns the optional set into an optional text, so that a missing set and a wrong one are
        // caught by the same comparison.
        EXPECT_EQ(set ? std::optional(set->wireText()) : std::nullopt, test.wire);
    }
}

} // namespace
} // namespace tolmo::imap::test
