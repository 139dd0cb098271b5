/*
 * Checks AddressList::parse against tables of header fields and the addresses expected from them,
 * in order, and then MailAddress itself. The tables go from ordinary lists to groups and comments,
 * escapes in quoted strings, and text that must give no address. The helpers named and bare build
 * the expected values, and a failing case prints its field.
 */
#include "TolmoMIME/AddressList.h"

#include <gtest/gtest.h>
#include <unordered_set>

using namespace tolmo;

namespace tolmo {
// This stands in MailAddress's own namespace because GoogleTest finds PrintTo by
// argument-dependent lookup; in the unnamed namespace below it would not be found.
void PrintTo(const MailAddress& value, std::ostream* out) {
    *out << "[" << value.name.value_or("(none)") << "|" << value.address << "]";
}
} // namespace tolmo

namespace {

using Addresses = std::vector<MailAddress>;

MailAddress named(std::string name, std::string address) {
    return MailAddress(std::move(name), std::move(address));
}
MailAddress bare(std::string address) {
    return MailAddress(std::nullopt, std::move(address));
}

TEST(AddressList, readsNamesAddressesQuotesAndBrackets) {
    // With several bracketed parts the last is the address and all before it the name, as in "Old
    // <old@x> New". An encoded word that decodes to nothing leaves no name. The backslash in
    // "?\?=" keeps the compiler from seeing a trigraph.
    const std::pair<std::string, Addresses> cases[] = {
        {"a@example.com", {bare("a@example.com")}},
        {"Ann Lee <ann@example.com>", {named("Ann Lee", "ann@example.com")}},
        {"\"Lee, Ann\" <ann@example.com>, bob@example.com",
         {named("Lee, Ann", "ann@example.com"), bare("bob@example.com")}},
        {"\"a <b\" <c@example.com>", {named("a <b", "c@example.com")}},
        {"<\"odd,but\"@example.com>", {bare("\"odd,but\"@example.com")}},
        {"Old <old@x> New <new@example.com>", {named("Old <old@x> New", "new@example.com")}},
        {"=?utf-8?Q?J=C3=B6rg?= <j@example.com>", {named("Jörg", "j@example.com")}},
        {"=?utf-8?Q?\?= <j@example.com>", {bare("j@example.com")}},
        {"  Ann   <  ann@example.com  >  ", {named("Ann", "ann@example.com")}},
        {"Ann <ann-at-example> also@example.com", {}},
        {"Mixed <Case@Example.COM>", {named("Mixed", "Case@Example.COM")}},
        {"a@example.com,", {bare("a@example.com")}},
        {"", {}},
        {"   ", {}},
        {"Ann, Bob", {}},
    };
    for (const auto& [field, expected] : cases)
        EXPECT_EQ(AddressList::parse(field), expected) << field;
}

TEST(AddressList, readsGroupsAndCommentsAsAddresses) {
    // A group's name is dropped and its members kept, and an empty group gives nothing. A colon
    // inside quotes starts no group. A comment after a bare address becomes its name, nested
    // parentheses included.
    const std::pair<std::string, Addresses> cases[] = {
        {"Team: ann@example.com, Bob <bob@example.com>;",
         {bare("ann@example.com"), named("Bob", "bob@example.com")}},
        {"undisclosed-recipients:;", {}},
        {"Team:;, c@example.com", {bare("c@example.com")}},
        {"ann@example.com (Ann Lee)", {named("Ann Lee", "ann@example.com")}},
        {"ann@example.com (Lee, Ann)", {named("Lee, Ann", "ann@example.com")}},
        {"ann@example.com (outer (inner))", {named("outer (inner)", "ann@example.com")}},
        {"a@example.com; b@example.com", {bare("a@example.com"), bare("b@example.com")}},
        {"\"Re: talk\" <t@example.com>", {named("Re: talk", "t@example.com")}},
    };
    for (const auto& [field, expected] : cases)
        EXPECT_EQ(AddressList::parse(field), expected) << field;
}

// Quoted strings of a display name are unquoted with their quoted-pairs undone; an escaped quote doesn't
// end the string, so a comma after it doesn't split the item.
TEST(AddressList, undoesQuotedPairsInNames) {
    const std::pair<std::string, Addresses> cases[] = {
        {"\"A \\\"B\\\", C\" <a@x.org>", {named("A \"B\", C", "a@x.org")}},
        {"\"back\\\\slash\" <b@x.org>, c@x.org", {named("back\\slash", "b@x.org"), bare("c@x.org")}},
        {"\"\\\"\" <q@x.org>", {named("\"", "q@x.org")}},
        {"Joe \"the \\\"man\\\"\" Doe <j@x.org>", {named("Joe the \"man\" Doe", "j@x.org")}},
        {"\"=?utf-8?Q?J=C3=B6rg?=\" <j@x.org>", {named("Jörg", "j@x.org")}},
        {"\"a\\,b\" <a@x.org>", {named("a,b", "a@x.org")}},
        {"a@x.org (note \\) still, a comment)", {named("note ) still, a comment", "a@x.org")}},
    };
    for (const auto& [field, expected] : cases)
        EXPECT_EQ(AddressList::parse(field), expected) << field;
}

// What is not an addr-spec once unfolded is no address: brackets, blanks or line breaks inside, a stray
// comma, no local part or domain.
TEST(AddressList, keepsOnlyAddrSpecs) {
    const std::pair<std::string, Addresses> cases[] = {
        {"\"x\" <a@b,> y", {}},
        {"<a@b,>", {}},
        {"<odd,but@example.com>", {}},
        {"<a b@example.com>", {}},
        {"<a\tb@example.com>", {}},
        {"<a@exam\nple.com>", {}},
        {"<a@exam\r\n ple.com>", {}}, // folded inside: a blank is left
        {"<a@example.com\r\n >", {bare("a@example.com")}},
        {"<@example.com>, <a@>, <a..b@example.com>, <.a@example.com>", {}},
        {"Ann ann@example.com", {}},
        {"<a@b@example.com>", {}},
        {"<\"a@b\"@example.com>", {bare("\"a@b\"@example.com")}},
        {"<\"a b\"@example.com>", {bare("\"a b\"@example.com")}},
        {"<a@[192.0.2.1]>", {bare("a@[192.0.2.1]")}},
        {"Jörg <jörg@bücher.example>", {named("Jörg", "jörg@bücher.example")}},
        {"a+tag@sub.example.com (note)", {named("note", "a+tag@sub.example.com")}},
        {"a@example.com (x) b@example.com", {}},
    };
    for (const auto& [field, expected] : cases)
        EXPECT_EQ(AddressList::parse(field), expected) << field;
}

TEST(MailAddress, showsAndComparesWithoutAnEmptyName) {
    // An empty name is stored as no name, so the two spellings compare equal.
    EXPECT_EQ(MailAddress("", "a@x"), MailAddress(std::nullopt, "a@x"));
    EXPECT_FALSE(MailAddress("", "a@x").name.has_value());
    EXPECT_EQ(MailAddress(std::nullopt, "a@x").shown(), "a@x");
    // shown() leaves the comma unquoted, so its text isn't a valid address field.
    EXPECT_EQ(MailAddress("Lee, Ann", "a@x").shown(), "Lee, Ann <a@x>");
    // Case counts in comparing addresses, and parse keeps it as written.
    EXPECT_NE(MailAddress(std::nullopt, "A@x"), MailAddress(std::nullopt, "a@x"));
    // Hash and equality must agree for this: the two equal entries fall together, while the same
    // address without a name stays separate, giving 2.
    std::unordered_set<MailAddress> set{MailAddress("N", "a@x"), MailAddress(std::nullopt, "a@x"),
                                        MailAddress("N", "a@x")};
    EXPECT_EQ(set.size(), 2u);
}

} // namespace
