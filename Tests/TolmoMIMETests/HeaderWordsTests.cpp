#include "TolmoMIME/HeaderWords.h"

#include <gtest/gtest.h>

using namespace tolmo;

namespace {

TEST(HeaderWords, decodesEncodedWordsInManyCharsets) {
    const std::pair<std::string, std::string> cases[] = {
        {"=?utf-8?B?Q2Fmw6k=?=", "Café"},
        {"=?UTF-8?q?Caf=C3=A9_au_lait?=", "Café au lait"},
        {"=?iso-8859-1?Q?Andr=E9?= Pirard", "André Pirard"},
        {"=?ISO-8859-15?Q?=A4uro?=", "€uro"},
        {"=?koi8-r?B?8NLJ18XU?=", "Привет"},
        {"=?windows-1251?B?z/Do4uXy?=", "Привет"},
        {"=?gb2312?B?xOO6ww==?=", "你好"},
        {"=?big5?B?p0Gmbg==?=", "你好"},
        {"=?shift_jis?B?gqA=?=", "あ"},
        {"=?ISO-2022-JP?B?GyRCJCIbKEI=?=", "あ"},
        {"=?euc-kr?B?vsiz5w==?=", "안녕"},
        {"=?utf-8*en?Q?hello?=", "hello"},    // RFC 2231 language after the charset
        {"=?x-unknown?B?Q2Fmw6k=?=", "Café"}, // unknown charset, valid UTF-8
        {"=?us-ascii?Q?caf=E9?=", "café"},    // mislabelled Latin-1
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HeaderWords::decode(in), out) << in;
}

TEST(HeaderWords, joinsAdjacentWordsAndKeepsWhatDoesNotDecode) {
    const std::pair<std::string, std::string> cases[] = {
        // whitespace, a folded line included, between two decoded words vanishes
        {"=?utf-8?B?SGVs?=\r\n   =?utf-8?B?bG8=?=", "Hello"},
        {"=?utf-8?Q?a?= =?utf-8?Q?b?= c", "ab c"},
        {"x =?utf-8?Q?a?= y", "x a y"},
        // a word the decoder rejects stays, and so does the blank after it
        {"=?utf-8?B?Q?= =?utf-8?Q?b?=", "=?utf-8?B?Q?= b"},
        // a blank inside the encoded text is no encoded word
        {"=?utf-8?Q?a b?=", "=?utf-8?Q?a b?="},
        {"=?utf-8?X?abc?=", "=?utf-8?X?abc?="},
        {"\"=?utf-8?Q?Doe=2C_J?=\" <j@x>", "\"Doe, J\" <j@x>"}, // inside quotes too
        {"pre=?utf-8?Q?in?=post", "preinpost"},
        {"=?utf-8?Q?\?=", ""},
        {"=?", "=?"},
        {"no words", "no words"},
        {"=?=?utf-8?Q?x?=", "=?x"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HeaderWords::decode(in), out) << in;
}

// Neighbouring words of one charset are decoded as one: a writer may cut a character between them.
TEST(HeaderWords, decodesNeighbouringWordsOfOneCharsetTogether) {
    const std::pair<std::string, std::string> cases[] = {
        {"=?utf-8?q?caf=C3?= =?utf-8?q?=A9_ok?=", "café ok"},
        {"=?UTF-8?B?w6k=?= =?utf-8?B?4oKs?=", "é€"},
        {"=?utf-8?B?4g==?= =?utf-8?B?gqw=?=", "€"},       // Base64 of each word, then the bytes joined
        {"=?utf-8?Q?=E2=82?=\r\n =?utf-8?B?rA==?=", "€"}, // Q then B, across a fold
        {"=?shift_jis?B?gg==?= =?shift_jis?B?oA==?=", "あ"},
        {"=?utf-8?q?caf=C3?= x =?utf-8?q?=A9?=",
         "caf\xEF\xBF\xBD x \xEF\xBF\xBD"},           // text between: not neighbours
        {"=?utf-8?q?a?= =?iso-8859-1?q?=E9?=", "aé"}, // another charset decodes on its own
        {"=?utf-8?q?caf=C3?= =?utf-8?B?Q?= =?utf-8?q?=A9?=", "caf\xEF\xBF\xBD=?utf-8?B?Q?= \xEF\xBF\xBD"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HeaderWords::decode(in), out) << in;
}

// Words of a charset of escapes each end in its initial state: decoded one by one, not joined.
TEST(HeaderWords, decodesWordsOfStatefulCharsetsOneByOne) {
    const std::pair<std::string, std::string> cases[] = {
        {"=?ISO-2022-JP?B?GyRCJEYbKEI=?= =?ISO-2022-JP?B?GyRCJDkkSBsoQg==?=", "てすと"},
        {"=?iso-2022-jp?B?GyRCJEYbKEI=?=\r\n =?ISO-2022-JP?B?GyRCJDkkSBsoQg==?= x", "てすと x"},
        {"=?ISO-2022-JP?B?GyRCJEY=?= =?ISO-2022-JP?B?GyRCJDkkSBsoQg==?=", "てすと"}, // a word left shifted
        {"=?utf-7?Q?caf+AOk-?= =?utf-7?Q?_ok?=", "café ok"},
        {"=?ISO-2022-JP?B?GyRCJEYbKEI=?= =?utf-8?q?=C3=A9?=", "てé"},
        {"=?shift_jis?B?gg==?= =?shift_jis?B?oA==?=", "あ"}, // stateless: still joined
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HeaderWords::decode(in), out) << in;
}

} // namespace
