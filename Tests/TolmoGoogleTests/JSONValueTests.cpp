/*
 * Checks that JSON text read by JSONValue::parse comes out as the expected kind and value, and
 * that dump writes text which reads back equal. Expected values are built with the static makers
 * such as integer and array and compared with ==, so the equality test supports the reading tests.
 * Input that is not JSON, or that nests deeper than maxNesting, has to end in JSONReadError.
 */
#include "TolmoGoogle/JSONValue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolmo {
namespace {

using Kind = JSONValue::Kind;

TEST(JSONValue, ReadsEachFormAsItsCase) {
    struct Case {
        std::string text;
        JSONValue value;
    };
    // Whole numbers stay integers up to the ends of the signed 64-bit range: 9223372036854775807
    // is still an integer, while 9223372036854775808, one more, reads as a number. Digits or true
    // inside quotes stay strings.
    const Case cases[] = {
        {"true", JSONValue::boolean(true)},
        {"false", JSONValue::boolean(false)},
        {"0", JSONValue::integer(0)},
        {"-7", JSONValue::integer(-7)},
        {"-9223372036854775808", JSONValue::integer(INT64_MIN)},
        {"9223372036854775807", JSONValue::integer(INT64_MAX)},
        {"9223372036854775808", JSONValue::number(9223372036854775808.0)},
        {"1.5", JSONValue::number(1.5)},
        {"\"1\"", JSONValue::string("1")},
        {"\"true\"", JSONValue::string("true")},
        {"null", JSONValue()},
        {"[]", JSONValue::array({})},
        {"{}", JSONValue::object({})},
        {"[1,\"a\",null,true]", JSONValue::array({JSONValue::integer(1), JSONValue::string("a"), JSONValue(),
                                                  JSONValue::boolean(true)})},
        {"{\"a\":null,\"b\":{\"c\":[2.5]}}",
         JSONValue::object({{"a", JSONValue()},
                            {"b", JSONValue::object({{"c", JSONValue::array({JSONValue::number(2.5)})}})}})},
    };
    for (const auto& c : cases) {
        auto read = JSONValue::parse(c.text);
        EXPECT_TRUE(read == c.value) << c.text;
        EXPECT_EQ(read.kind(), c.value.kind()) << c.text;
    }
}

TEST(JSONValue, WritesBackEveryMemberIncludingNulls) {
    const std::string text =
        R"({"email":"a@b","self":true,"n":null,"count":3,"ratio":0.25,"nested":{"x":[1,{}]}})";
    auto value = JSONValue::parse(text);
    auto written = value.dump();
    // nlohmann reads both texts as an independent judge. It compares objects by key, so dump may
    // order members differently from the input.
    EXPECT_EQ(nlohmann::json::parse(written), nlohmann::json::parse(text));
    EXPECT_TRUE(JSONValue::parse(written) == value);
    EXPECT_NE(written.find("\"n\":null"), std::string::npos);
}

TEST(JSONValue, Equality) {
    EXPECT_FALSE(JSONValue::integer(1) == JSONValue::number(1.0));
    EXPECT_FALSE(JSONValue::string("1") == JSONValue::integer(1));
    EXPECT_FALSE(JSONValue::boolean(true) == JSONValue::integer(1));
    EXPECT_TRUE(JSONValue::parse("{\"a\":1,\"b\":2}") == JSONValue::parse("{\"b\":2,\"a\":1}"));
    EXPECT_FALSE(JSONValue::parse("{\"a\":1}") == JSONValue::parse("{\"a\":1,\"b\":2}"));
    EXPECT_FALSE(JSONValue::parse("[1,2]") == JSONValue::parse("[2,1]"));
    // NaN equals nothing, itself included, as in ordinary floating-point comparison.
    EXPECT_FALSE(JSONValue::number(std::nan("")) == JSONValue::number(std::nan("")));
    // "é" composed and decomposed are the same text.
    EXPECT_TRUE(JSONValue::string("caf\xC3\xA9") == JSONValue::string("cafe\xCC\x81"));
    EXPECT_FALSE(JSONValue::string("cafe") == JSONValue::string("caf\xC3\xA9"));
    EXPECT_TRUE(JSONValue() == JSONValue());
}

TEST(JSONValue, RefusesWhatIsNotJSON) {
    // The last text is a quoted lone byte 0xFF, which is not valid UTF-8; the others are empty,
    // cut short or lack the colon.
    for (const char* text : {"", "{", "[1,", "tru", "{\"a\" 1}", "\"\xff\""}) {
        EXPECT_THROW(JSONValue::parse(text), JSONReadError) << text;
    }
}

// Values are read and written by their nesting, so an answer nested deeper than any Google sends is refused
// rather than read at the cost of the stack; what Google does send still reads.
TEST(JSONValue, RefusesNestingDeeperThanItsBound) {
    // Wraps a single 1 in depth levels: depth 2 with square brackets gives [[1]].
    auto nested = [](std::size_t depth, const std::string& open, const std::string& close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i)
            text += open;
        text += "1";
        for (std::size_t i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    EXPECT_NO_THROW(JSONValue::parse(nested(JSONValue::maxNesting, "[", "]")));
    EXPECT_NO_THROW(JSONValue::parse(nested(JSONValue::maxNesting, "{\"a\":", "}")));
    // Brackets inside a string are text and add no nesting, so 100000 of them still read.
    EXPECT_NO_THROW(JSONValue::parse("[\"" + std::string(100000, '[') + "\"]"));
    EXPECT_THROW(JSONValue::parse(nested(JSONValue::maxNesting + 1, "[", "]")), JSONReadError);
    EXPECT_THROW(JSONValue::parse(nested(200000, "[", "]")), JSONReadError);
    EXPECT_THROW(JSONValue::parse(nested(200000, "{\"a\":", "}")), JSONReadError);
}

} // namespace
} // namespace tolmo
