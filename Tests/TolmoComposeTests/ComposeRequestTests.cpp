/*
 * Pins down how a request to open a composer is told apart from others and how it survives being
 * written as JSON. Construction gives each request its own identifier, which equality and hashing
 * must respect. Encoding writes that identifier with the kind and, when there is one, the message,
 * and decoding must return an equal request. Text that cannot give a whole request must throw
 * ComposeRequestError instead of yielding a partly filled one.
 */
#include "TolmoCompose/ComposeRequest.h"
#include "TolmoCompose/ComposeRequestError.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace tolmo {
namespace {

using Kind = ReplyDraft::Kind;

TEST(ComposeRequest, everyRequestIsAFreshWindow) {
    ComposeRequest first(Kind::reply, 42);
    ComposeRequest second(Kind::reply, 42);
    EXPECT_NE(first, second);
    EXPECT_TRUE(ComposeRequest::isUUID(first.id)) << first.id;
    EXPECT_EQ(first.id.find_first_of("abcdef"), std::string::npos) << "written in upper case: " << first.id;
    // first goes in twice and must collapse: three entries, two windows.
    std::unordered_set<ComposeRequest> windows{first, second, first};
    EXPECT_EQ(windows.size(), 2u);
}

TEST(ComposeRequest, encodesItsKeysInOrderAndDecodesToItself) {
    ComposeRequest fresh(Kind::newMessage, std::nullopt);
    EXPECT_EQ(fresh.encoded(), "{\"id\":\"" + fresh.id + "\",\"kind\":\"new\"}");
    ComposeRequest reply(Kind::reply, 42);
    EXPECT_EQ(reply.encoded(), "{\"id\":\"" + reply.id + "\",\"kind\":\"reply\",\"messageID\":42}");
    // INT64_MAX has 19 digits, more than a double holds exactly, so a decoder going through
    // floating point would fail here.
    for (const auto& request :
         {fresh, reply, ComposeRequest(Kind::replyAll, -7), ComposeRequest(Kind::forward, INT64_MAX)})
        EXPECT_EQ(ComposeRequest::decoded(request.encoded()), request) << request.encoded();
}

TEST(ComposeRequest, decodingForgivesWhatItMayAndRefusesTheRest) {
    const std::string id = "\"id\":\"0D9F5D2E-3C1B-4F6A-9E2D-7A1B2C3D4E5F\"";
    auto null = ComposeRequest::decoded("{" + id + ",\"kind\":\"forward\",\"messageID\":null,\"extra\":[1]}");
    EXPECT_EQ(null.kind, Kind::forward);
    EXPECT_EQ(null.messageID, std::nullopt);
    EXPECT_EQ(null.id, "0D9F5D2E-3C1B-4F6A-9E2D-7A1B2C3D4E5F");
    // Letter case does not tell identifiers apart: the lower case form decodes to the same request
    // as the upper case one.
    EXPECT_EQ(ComposeRequest::decoded("{\"id\":\"0d9f5d2e-3c1b-4f6a-9e2d-7a1b2c3d4e5f\",\"kind\":\"new\"}"),
              ComposeRequest::decoded("{" + id + ",\"kind\":\"new\"}"));

    // Among the near misses, 18446744073709551615 is a whole number but lies past INT64_MAX, "42"
    // in quotes is not a number, and G is not a hex digit.
    for (const auto& refused : std::vector<std::string>{
             "{\"kind\":\"new\"}",
             "{" + id + "}",
             "{" + id + ",\"kind\":\"Reply\"}",
             "{" + id + ",\"kind\":7}",
             "{\"id\":\"0D9F5D2E3C1B4F6A9E2D7A1B2C3D4E5F\",\"kind\":\"new\"}",
             "{\"id\":\"0D9F5D2E-3C1B-4F6A-9E2D-7A1B2C3D4E5G\",\"kind\":\"new\"}",
             "{\"id\":42,\"kind\":\"new\"}",
             "{" + id + ",\"kind\":\"reply\",\"messageID\":\"42\"}",
             "{" + id + ",\"kind\":\"reply\",\"messageID\":4.5}",
             "{" + id + ",\"kind\":\"reply\",\"messageID\":18446744073709551615}",
             "[]",
             "not json",
         })
        EXPECT_THROW(ComposeRequest::decoded(refused), ComposeRequestError) << refused;
}

} // namespace
} // namespace tolmo
