/*
 * Feeds raw bytes to SMTPReplyReader and checks the replies it frames from them. A table of inputs
 * is run twice, once cut in two at each possible place and once byte by byte, because a network
 * read may end anywhere. The remaining tests cover a line still waiting for its end and the bounds
 * on line length and on lines per reply.
 */
#include "TolmoSMTP/SMTPReplyReader.h"
#include "TolmoSMTP/SMTPTransportError.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace tolmo {
namespace {

// Takes replies until the reader has no complete one left. Bytes of an unfinished reply stay in
// the reader for the next append.
std::vector<SMTPReply> repliesOf(SMTPReplyReader& reader) {
    std::vector<SMTPReply> replies;
    while (auto reply = reader.nextReply())
        replies.push_back(*reply);
    return replies;
}

// One input with the replies it must give, however the bytes are divided.
struct Framing {
    const char* name;
    std::string bytes;
    std::vector<SMTPReply> replies;
};

// Test listings name a case by its name, not by a dump of its bytes.
void PrintTo(const Framing& framing, std::ostream* out) {
    *out << framing.name;
}

class SMTPReplyFraming : public ::testing::TestWithParam<Framing> {};

TEST_P(SMTPReplyFraming, givesTheSameRepliesAtEverySplitPoint) {
    const auto& framing = GetParam();
    // Both ends are included, so one of the two parts may be empty. The 5 bytes of "220\r\n" give
    // 6 splits, among them one between CR and LF.
    for (std::size_t split = 0; split <= framing.bytes.size(); ++split) {
        SMTPReplyReader reader;
        reader.append(std::string_view(framing.bytes).substr(0, split));
        // Draining before the second part arrives makes the reader stop mid-reply and resume from
        // what it kept.
        auto replies = repliesOf(reader);
        reader.append(std::string_view(framing.bytes).substr(split));
        auto rest = repliesOf(reader);
        replies.insert(replies.end(), rest.begin(), rest.end());
        EXPECT_EQ(replies, framing.replies) << "split at " << split;
    }
}

TEST_P(SMTPReplyFraming, givesTheSameRepliesOneByteAtATime) {
    const auto& framing = GetParam();
    // One reader serves the whole input, since its state between bytes is what is being tested.
    SMTPReplyReader reader;
    std::vector<SMTPReply> replies;
    for (char byte : framing.bytes) {
        reader.append(std::string_view(&byte, 1));
        auto more = repliesOf(reader);
        replies.insert(replies.end(), more.begin(), more.end());
    }
    EXPECT_EQ(replies, framing.replies);
}

// A reply takes its code from its last line, so 250 followed by 251 gives 251. Lines without a
// three-digit code are dropped even inside a reply. The character after the code is removed whole,
// so the two bytes of \xC3\xA9 leave just "x".
INSTANTIATE_TEST_SUITE_P(
    Replies, SMTPReplyFraming,
    ::testing::Values(
        Framing{"multiLine", "250-first\r\n250-second\r\n250 last\r\n", {{250, {"first", "second", "last"}}}},
        Framing{"codeAlone", "220\r\n", {{220, {""}}}}, Framing{"codeAndSpace", "220 \r\n", {{220, {""}}}},
        Framing{"lineWithoutNumberSkipped", "hello\r\n250 ok\r\n", {{250, {"ok"}}}},
        Framing{"shortAndNonDigitLinesSkipped",
                "25\r\n2x0 no\r\n\r\n250-a\r\nnoise\r\n250 b\r\n",
                {{250, {"a", "b"}}}},
        Framing{"lastLineCodeCounts", "250-x\r\n251 y\r\n", {{251, {"x", "y"}}}},
        Framing{"twoRepliesInOneRead", "250 one\r\n354 two\r\n", {{250, {"one"}}, {354, {"two"}}}},
        Framing{"loneLineFeedDoesNotEndALine", "250 a\nb\r\n", {{250, {"a\nb"}}}},
        Framing{"otherFourthCharacterContinues", "250+a\r\n250 b\r\n", {{250, {"a", "b"}}}},
        Framing{"invalidUTF8Repaired", "550 bad \xff byte\r\n", {{550, {"bad \xEF\xBF\xBD byte"}}}},
        Framing{"nonASCIIAfterCodeIsOneCharacter", "250\xC3\xA9x\r\n250 y\r\n", {{250, {"x", "y"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SMTPReplyReader, holdsAnUnfinishedLineUntilItsLineEnd) {
    SMTPReplyReader reader;
    // The bare line feed is text, so it comes back as part of the line once CR LF arrives.
    reader.append("250 waiting\n");
    EXPECT_FALSE(reader.nextReply());
    reader.append("\r\n");
    EXPECT_EQ(reader.nextReply(), (SMTPReply{250, {"waiting\n"}}));
}

TEST(SMTPReplyReader, refusesALineBeyondItsBound) {
    SMTPReplyReader reader;
    // The bound includes the code and separator but not CR LF: 4 characters plus maxLineBytes - 4
    // fill it exactly.
    std::string longest = "250 " + std::string(SMTPReplyReader::maxLineBytes - 4, 'a');
    reader.append(longest + "\r\n");
    EXPECT_EQ(reader.nextReply()->lines[0].size(), SMTPReplyReader::maxLineBytes - 4);

    // Without a line end the bound holds too, so a server cannot grow the buffer without end.
    reader.append(longest + "a");
    // One byte above the bound only waits. The second, which brings the buffer to the size of a
    // longest line with its CR LF, is refused.
    EXPECT_FALSE(reader.nextReply());
    reader.append("b");
    try {
        reader.nextReply();
        FAIL() << "an overlong line was accepted";
    } catch (const SMTPTransportError& error) {
        EXPECT_EQ(error.kind(), SMTPTransportError::Kind::replyTooLong);
        EXPECT_EQ(error.userMessage(), "The mail server sent a reply longer than the client accepts.");
    }
}

TEST(SMTPReplyReader, refusesAReplyOfTooManyLines) {
    SMTPReplyReader reader;
    std::string lines;
    // Running up to and including the bound gives one line too many. None of them ends the reply,
    // so the reader must refuse without waiting for a last line.
    for (std::size_t i = 0; i <= SMTPReplyReader::maxReplyLines; ++i)
        lines += "250-more\r\n";
    reader.append(lines);
    EXPECT_THROW(reader.nextReply(), SMTPTransportError);
}

} // namespace
} // namespace tolmo
