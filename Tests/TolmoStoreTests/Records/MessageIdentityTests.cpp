/*
 * Checks how a message gets its identity text and how copies arriving in one folder share it. of()
 * picks the strongest name available: Gmail id, then Message-ID header, then folder location.
 * resolve() then takes a batch of such identities with their UIDs and lets at most one copy per
 * folder keep the plain text, marking the others with "#" and their UID. Both tests are tables of
 * cases, so a new rule is added as a row.
 */
#include "TolmoStore/MessageIdentity.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

// A header that is blank after trimming counts as missing and falls through to the location, so
// such messages don't all share one identity.
TEST(MessageIdentity, NamesTheMessageByTheStrongestNameGiven) {
    struct Case {
        std::optional<std::uint64_t> gmailID;
        std::optional<std::string> header;
        std::string expected;
    };
    const Case cases[] = {
        {0, "<m1.x>", "gm:0"}, // a zero id is still an id, and the header is not looked at
        {18446744073709551615ull, std::nullopt, "gm:18446744073709551615"},
        {std::nullopt, "<m1.x>", "mid:<m1.x>"},
        {std::nullopt, " \t<m1.x>  ", "mid:<m1.x>"},
        {std::nullopt, "<m1.x>\r\n", "mid:<m1.x>\r\n"}, // only spaces and tabs are trimmed
        {std::nullopt, "m1.x", "mid:m1.x"},             // angle brackets are neither needed nor added
        {std::nullopt, "   ", "uid:INBOX:1:42"},
        {std::nullopt, "", "uid:INBOX:1:42"},
        {std::nullopt, std::nullopt, "uid:INBOX:1:42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageIdentity::of(c.gmailID, c.header, "INBOX", 1, 42), c.expected) << c.expected;
    // The path goes in unescaped and a negative UIDVALIDITY keeps its sign, so the text can't be
    // split at its colons reliably.
    EXPECT_EQ(MessageIdentity::location("a:b", -3, 7), "uid:a:b:-3:7");
    EXPECT_EQ(MessageIdentity::secondCopy("mid:<m1.x>", 42), "mid:<m1.x>#42");
}

// The results come back in batch order, not in UID order: a batch of UIDs 9 and 4 gives the marked
// identity first and the plain one second.
TEST(MessageIdentity, ResolveKeepsThePlainIdentityForOneCopyPerFolder) {
    using Set = std::set<std::int64_t>;
    const std::string m = "mid:<m1.x>";
    // known holds the identities already stored, placedAt the UIDs at which this folder holds
    // them, and listed the UIDs the server reported, absent when unknown.
    struct Case {
        const char* what;
        std::vector<MessageIdentity::Copy> batch;
        std::set<std::string> known;
        std::map<std::string, Set> placedAt;
        std::optional<Set> listed;
        std::vector<std::string> expected;
    };
    // A stored copy gives up the plain identity only when the listing proves it gone. With UID 4
    // stored, {3, 12} reaches below 4 and lacks it, so UID 12 takes over; {10, 12} starts above 4
    // and proves nothing, so UID 12 becomes a second copy.
    const Case cases[] = {
        {"new identity at 9 and 4: the lower UID keeps it",
         {{m, 9}, {m, 4}},
         {},
         {},
         std::nullopt,
         {m + "#9", m}},
        {"equal UIDs: the first in batch order keeps it",
         {{m, 5}, {m, 5}},
         {},
         {},
         std::nullopt,
         {m, m + "#5"}},
        {"identities are grouped apart",
         {{m, 9}, {"gm:1", 3}, {m, 4}},
         {},
         {},
         std::nullopt,
         {m + "#9", "gm:1", m}},
        {"stored at 4, arriving at 4 and 7: the stored copy keeps it",
         {{m, 7}, {m, 4}},
         {m},
         {{m, {4}}},
         std::nullopt,
         {m + "#7", m}},
        {"stored at 4, gone from a listing that reaches back to 3: the arriving copy keeps it",
         {{m, 12}},
         {m},
         {{m, {4}}},
         Set{3, 12},
         {m}},
        {"stored at 4, listing starts at 10 so can't tell: a second copy",
         {{m, 12}},
         {m},
         {{m, {4}}},
         Set{10, 12},
         {m + "#12"}},
        {"stored at 4 and still listed", {{m, 12}}, {m}, {{m, {4}}}, Set{4, 12}, {m + "#12"}},
        {"stored at 4, listing unknown: a second copy",
         {{m, 12}},
         {m},
         {{m, {4}}},
         std::nullopt,
         {m + "#12"}},
        {"stored at 4, listing empty: a second copy", {{m, 12}}, {m}, {{m, {4}}}, Set{}, {m + "#12"}},
        {"known in another folder only: the lowest UID keeps it",
         {{m, 12}, {m, 11}},
         {m},
         {},
         Set{11, 12},
         {m + "#12", m}},
        {"a known second copy stays one even alone", {{m, 12}}, {m + "#12"}, {}, std::nullopt, {m + "#12"}},
        {"a known second copy takes no part in choosing",
         {{m, 2}, {m, 12}},
         {m + "#2"},
         {},
         std::nullopt,
         {m + "#2", m}},
    };
    // A null pointer means the listing is unknown, which is not the same argument as a pointer to
    // an empty set, though both leave the stored copy in place.
    for (const Case& c : cases)
        EXPECT_EQ(MessageIdentity::resolve(c.batch, c.known, c.placedAt, c.listed ? &*c.listed : nullptr),
                  c.expected)
            << c.what;
}

} // namespace
} // namespace tolmo
