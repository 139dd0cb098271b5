#include "TolmoMIME/Charset.h"

#include <cctype>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

using namespace tolmo;

namespace {

struct CharsetCase {
    const char* charset;
    std::string bytes;
    std::string text;
};

// Test listings name a case by its label, not by a dump of its bytes.
void PrintTo(const CharsetCase& c, std::ostream* out) {
    *out << c.charset;
}

// A label in the characters a test name may hold, after its place in the table (labels repeat).
std::string caseName(const testing::TestParamInfo<CharsetCase>& info) {
    std::string name = std::to_string(info.index) + "_";
    for (char c : std::string_view(info.param.charset))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (name.back() != '_')
            name += '_';
    return name;
}

class CharsetDecoding : public testing::TestWithParam<CharsetCase> {};

TEST_P(CharsetDecoding, readsTheBytesInTheNamedCharset) {
    const CharsetCase& c = GetParam();
    EXPECT_EQ(Charset::decode(bytesOf(c.bytes), std::string_view(c.charset)), c.text) << c.charset;
}

INSTANTIATE_TEST_SUITE_P(
    CommonMailCharsets, CharsetDecoding,
    testing::Values(CharsetCase{"utf-8", "caf\xC3\xA9", "café"}, CharsetCase{"UTF8", "\xE2\x82\xAC", "€"},
                    CharsetCase{"iso-8859-1", "caf\xE9", "café"}, CharsetCase{"ISO_8859-2", "\xA9", "Š"},
                    CharsetCase{"iso-8859-5", "\xBF\xE0\xD8\xD2\xD5\xE2", "Привет"},
                    CharsetCase{"iso-8859-7", "\xE1", "α"}, CharsetCase{"iso-8859-15", "\xA4", "€"},
                    CharsetCase{"windows-1250", "\x8A", "Š"},
                    CharsetCase{"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
                    CharsetCase{"windows-1252", "\x93hi\x94", "“hi”"}, CharsetCase{"cp1255", "\xF9", "ש"},
                    CharsetCase{"koi8-r", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
                    CharsetCase{"KOI8-U", "\xA4", "є"}, CharsetCase{"gb2312", "\xC4\xE3\xBA\xC3", "你好"},
                    CharsetCase{"gb2312", "\x81\x40", "丂"}, // a GBK character under the older label
                    CharsetCase{"GBK", "\xC4\xE3\xBA\xC3", "你好"},
                    CharsetCase{"gb18030", "\x81\x30\x81\x30", "\xC2\x80"},
                    CharsetCase{"big5", "\xA7\x41\xA6\x6E", "你好"},
                    CharsetCase{"Shift_JIS", "\x82\xA0", "あ"}, CharsetCase{"euc-jp", "\xA4\xA2", "あ"},
                    CharsetCase{"ISO-2022-JP", "\x1B$B$\"\x1B(B", "あ"},
                    CharsetCase{"euc-kr", "\xBE\xC8\xB3\xE7", "안녕"},
                    CharsetCase{"ks_c_5601-1987", "\xBE\xC8\xB3\xE7", "안녕"},
                    CharsetCase{"utf-16", std::string("\xFE\xFF\x00\x41", 4), "A"},
                    CharsetCase{"UTF-16LE", std::string("\x41\x00\xAC\x20", 4), "A€"},
                    CharsetCase{"\"utf-8\"", "ok", "ok"}, CharsetCase{" 'ISO-8859-1' ", "\xE9", "é"}),
    caseName);

// Bytes under an optional charset name, and the text they must read as.
struct FallbackCase {
    std::optional<std::string_view> charset;
    std::string bytes;
    std::string text;
};

TEST(Charset, fallsBackToUTF8AndThenToWindows1252) {
    const FallbackCase cases[] = {
        {"x-unknown", "caf\xC3\xA9", "café"},    // unknown name, valid UTF-8
        {std::nullopt, "caf\xC3\xA9", "café"},   // no name
        {"us-ascii", "caf\xC3\xA9", "café"},     // ASCII label over UTF-8 bytes
        {"us-ascii", "caf\xE9", "café"},         // ASCII label over Latin-1 bytes
        {"utf-8", "\x93quoted\x94", "“quoted”"}, // invalid UTF-8 under its own label
        {"shift_jis", "\x82", "‚"},              // truncated double-byte character
        {std::nullopt, "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"", "plain", "plain"},
        {"utf-8,swaplfnl", "a\xE9", "a\xC3\xA9"}, // converter options are not a charset
    };
    for (const FallbackCase& c : cases) {
        EXPECT_EQ(Charset::decode(bytesOf(c.bytes), c.charset), c.text) << c.charset.value_or("(none)");
    }
}

// One bad byte costs one character, not the whole text: a run of invalid bytes becomes U+FFFD when the rest
// reads right in the declared charset or in UTF-8; text that reads wrong nearly everywhere is Windows-1252.
TEST(Charset, replacesBadBytesInOtherwiseGoodText) {
    const FallbackCase cases[] = {
        {"utf-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e ... caf\xE9",
         "Grüße ... caf\xEF\xBF\xBD"},
        {std::nullopt,
         "Gr\xC3\xBC\xC3\x9F"
         "e ... caf\xE9",
         "Grüße ... caf\xEF\xBF\xBD"},
        {"utf-8", "\xC3\xA9 \xFF\xFE\xFD \xC3\xA9", "é \xEF\xBF\xBD é"}, // one run, one replacement
        {"utf-8", "caf\xC3\xA9 \xE2\x82", "café \xEF\xBF\xBD"},          // a cut sequence at the end
        {"utf-8", "caf\xE9 na\xEFve", "café naïve"},                     // all wrong: Windows-1252
        {"utf-8", "only \xE9", "only \xEF\xBF\xBD"},                     // one bad run under a UTF-8 label
        {"shift_jis", "\x82\xA0\x82\xA2\xFF\x82\xA4", "あい\xEF\xBF\xBDう"},
        {"shift_jis", "\x82", "‚"}, // nothing read right
        {"x-unknown", "\xC3\xA9\xC3\xA8 \x80", "éè \xEF\xBF\xBD"},
    };
    for (const FallbackCase& c : cases) {
        EXPECT_EQ(Charset::decode(bytesOf(c.bytes), c.charset), c.text) << c.bytes;
    }
}

// 7-bit bytes in a charset of escapes are read in it, whatever the converter says of a redundant escape;
// before, they passed as the UTF-8 they also are.
TEST(Charset, readsSevenBitBytesInTheDeclaredCharsetBeforeUTF8) {
    const FallbackCase cases[] = {
        {"ISO-2022-JP", "\x1B$B$F\x1B(B\x1B$B$9$H\x1B(B", "てすと"}, // escapes back to back
        {"iso-2022-jp", "\x1B$B$F\x1B(B \x1B$B$9$H\x1B(B", "て すと"},
        {"ISO-2022-JP", "\x1B$B$F\x1B$B$9\x1B(B", "てす"}, // the same escape twice
        {"utf-7", "Hi Mom -+Jjo--!", "Hi Mom -☺-!"},
        {"UTF-7", "caf+AOk- +ZeVnLIqe-", "café 日本語"},
        {"utf-7", "a+ZeV\x01", "a日\xEF\xBF\xBD"}, // broken: what reads is kept
        {"iso-8859-2", "plain ASCII", "plain ASCII"},
        {"utf-16le", std::string("A\0B\0", 4), "AB"},
    };
    for (const FallbackCase& c : cases)
        EXPECT_EQ(Charset::decode(bytesOf(c.bytes), c.charset), c.text) << c.bytes;
    EXPECT_TRUE(Charset::isStateful("ISO-2022-JP"));
    EXPECT_TRUE(Charset::isStateful("utf-7"));
    EXPECT_TRUE(Charset::isStateful("HZ-GB-2312"));
    EXPECT_FALSE(Charset::isStateful("shift_jis"));
    EXPECT_FALSE(Charset::isStateful("utf-8"));
    EXPECT_FALSE(Charset::isStateful("x-unknown"));
}

// One bad run in text labelled UTF-8 is one U+FFFD, though nothing else in it leaves ASCII; text with more
// bad runs than good characters keeps its Windows-1252 reading.
TEST(Charset, replacesOneBadRunInTextLabelledUTF8) {
    const FallbackCase cases[] = {
        {"utf-8", "caf\xC3", "caf\xEF\xBF\xBD"},
        {"UTF8", "\xE2\x82 costs", "\xEF\xBF\xBD costs"},
        {"utf-8", "a \x80\x81\x82 b", "a \xEF\xBF\xBD b"}, // one run of three bytes
        {"utf-8", "\x93quoted\x94", "“quoted”"},           // two runs, nothing right
        {"utf-8", "caf\xE9 na\xEFve", "café naïve"},
        {"us-ascii", "caf\xE9", "café"}, // ASCII says nothing of UTF-8
        {std::nullopt, "caf\xE9", "café"},
        {"utf-8", "\xC3\xA9t\xC3\xA9 \xFF \xFF", "été \xEF\xBF\xBD \xEF\xBF\xBD"}, // as many good as bad
    };
    for (const FallbackCase& c : cases)
        EXPECT_EQ(Charset::decode(bytesOf(c.bytes), c.charset), c.text) << c.bytes;
}

// Latin-1 labels read as Windows-1252, as browsers read them: 0x80 to 0x9F are Outlook's quotes and
// dashes, not invisible controls.
TEST(Charset, readsLatin1LabelsAsWindows1252) {
    const FallbackCase cases[] = {
        {"iso-8859-1", "\x93Hi\x94 \x96 it\x92s", "“Hi” – it’s"},
        {"ISO_8859-1", "\x85", "…"},
        {"latin1", "\x80", "€"},
        {"l1", "caf\xE9", "café"},
        {"iso-8859-1", "\x81\x8D", "\xC2\x81\xC2\x8D"}, // unassigned in Windows-1252: C1 as browsers do
        {"us-ascii", "\x93Hi\x94", "“Hi”"},
        {"iso-8859-15", "\xA4", "€"}, // its own, not Windows-1252
    };
    for (const FallbackCase& c : cases)
        EXPECT_EQ(Charset::decode(bytesOf(c.bytes), c.charset), c.text) << c.charset.value_or("");
    EXPECT_EQ(Charset::encoding("ISO-8859-1"), "windows-1252");
    EXPECT_EQ(Charset::encoding("cp1252"), "windows-1252");
}

TEST(Charset, knowsNamesOnlyOfRealCharsets) {
    EXPECT_EQ(Charset::encoding("US-ASCII"), "utf-8");
    EXPECT_EQ(Charset::encoding("ascii"), "utf-8");
    EXPECT_TRUE(Charset::encoding("iso-8859-1").has_value());
    EXPECT_FALSE(Charset::encoding("").has_value());
    EXPECT_FALSE(Charset::encoding("x-no-such-charset").has_value());
    EXPECT_FALSE(Charset::encoding("utf-8,version=1").has_value());
}

TEST(Charset, knowsTheFamiliesMailUses) {
    std::vector<std::string> names{"koi8-r", "koi8-u",    "gb2312",  "gbk",         "gb18030",
                                   "big5",   "shift_jis", "euc-jp",  "iso-2022-jp", "euc-kr",
                                   "utf-16", "utf-16be",  "utf-16le"};
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15})
        names.push_back("iso-8859-" + std::to_string(n));
    for (int n = 1250; n <= 1258; ++n)
        names.push_back("windows-" + std::to_string(n));
    for (const std::string& name : names)
        EXPECT_TRUE(Charset::encoding(name).has_value()) << name;
}

TEST(Charset, rejectsALoneSurrogateFromUTF16) {
    EXPECT_FALSE(
        Charset::decodeStrictly(bytesOf(std::string("\xD8\x00\x00\x41", 4)), "utf-16be").has_value());
}

} // namespace
