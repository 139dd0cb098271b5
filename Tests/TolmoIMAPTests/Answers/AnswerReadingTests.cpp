// The readers that turn the server's answers into the mail engine's values, fed from real wire lines.
#include "TolmoIMAP/Answers/BodyStructureShape.h"
#include "TolmoIMAP/Answers/ExamineAnswer.h"
#include "TolmoIMAP/Answers/FetchAssembler.h"
#include "TolmoIMAP/Answers/StatusAnswer.h"
#include "Transcript.h"

#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

// Feeds all lines to one parser in a single call, so a literal announced on one line can continue
// on the next.
std::vector<Response> parsed(std::initializer_list<std::string_view> serverLines) {
    ResponseParser parser;
    return parser.feed(spanOf(lines(serverLines)));
}

// The sink may be null when a test does not look at bodies. Otherwise it has to outlive the
// assembler, which is given only a pointer to it.
FetchAssembler assembled(BodySink* sink, std::initializer_list<std::string_view> serverLines) {
    FetchAssembler assembler(sink);
    for (const Response& response : parsed(serverLines))
        assembler.apply(response);
    return assembler;
}

std::int64_t secondsOf(std::chrono::system_clock::time_point instant) {
    return std::chrono::duration_cast<std::chrono::seconds>(instant.time_since_epoch()).count();
}

TEST(FetchAssembler, aNewMessageHasEveryFieldEmpty) {
    FetchedMessage message(9);
    EXPECT_EQ(message.uid, 9);
    EXPECT_FALSE(message.gmailMessageID || message.gmailThreadID || message.shape || message.receivedAt);
    EXPECT_TRUE(message.header.empty());
    EXPECT_EQ(message.size, 0);
    EXPECT_EQ(message.flags, MessageFlags{});
}

TEST(FetchAssembler, fillsAMessageFromItsAttributes) {
    CollectedBodies collected;
    // The literal's 15 bytes are the 11 of "Subject: hi" and two line ends of 2 bytes each, so the
    // closing parenthesis on the last line is already outside it.
    FetchAssembler assembler = assembled(&collected, {
        "* 3 FETCH (UID 7 FLAGS (\\SEEN \\Flagged \\Draft $Label) INTERNALDATE \"17-Jul-1996 02:44:25 -0700\" "
        "RFC822.SIZE 4286 X-GM-MSGID 18446744073709551615 X-GM-THRID 1278455344230334865 "
        "BODYSTRUCTURE (\"TEXT\" \"HTML\" (\"CHARSET\" \"UTF-8\") NIL NIL \"7BIT\" 10 1 NIL (\"INLINE\" NIL) NIL NIL) "
        "BODY[HEADER] {15}",
        "Subject: hi",
        "",
        ")",
    });
    ASSERT_EQ(assembler.messages.size(), 1u);
    const FetchedMessage& message = assembler.messages[0];
    EXPECT_EQ(message.uid, 7);
    // Flag names match in any case, as \SEEN shows. \Draft and $Label are passed over without
    // disturbing the others.
    EXPECT_EQ(message.flags, (MessageFlags{.isSeen = true, .isFlagged = true, .isAnswered = false}));
    ASSERT_TRUE(message.receivedAt);
    EXPECT_EQ(secondsOf(*message.receivedAt), 837596665); // 1996-07-17 09:44:25 UTC
    EXPECT_EQ(message.size, 4286);
    // This is 2^64 - 1, the largest unsigned 64-bit value, so the identifier must not pass through
    // a signed type.
    EXPECT_EQ(message.gmailMessageID, 18446744073709551615u);
    EXPECT_EQ(message.gmailThreadID, 1278455344230334865u);
    // Type, subtype and disposition come out in lower case whatever the server sent. The final
    // false says that the part has no name.
    EXPECT_EQ(message.shape, PartShape::leaf(PartShape::Leaf("text", "html", "inline", false)));
    EXPECT_EQ(textOf(message.header), "Subject: hi\r\n\r\n");
    // Header bytes go into the message itself; the sink is given only whole-message bodies.
    EXPECT_TRUE(collected.bodies.empty() && assembler.keptBodies.empty());
}

TEST(FetchAssembler, takesOnlyMessagesWhoseResponseNamedAUid) {
    // Three responses, of which only the last names a UID. The second has a literal of 4 bytes,
    // the letter a followed by CR, LF and CR, so its header is read in full and then has to be
    // dropped with its message.
    FetchAssembler assembler = assembled(nullptr, {
        "* 3 FETCH (FLAGS (\\Seen))",
        "* 4 FETCH (BODY[HEADER] {4}",
        "a\r\n\r)",
        "* 5 FETCH (UID 12 FLAGS ())",
    });
    ASSERT_EQ(assembler.messages.size(), 1u);
    EXPECT_EQ(assembler.messages[0].uid, 12);
    EXPECT_TRUE(assembler.messages[0].header.empty()) << "no header carries over from the message without UID";
}

TEST(FetchAssembler, filesABodyUnderItsUidWhicheverComesFirst) {
    CollectedBodies collected;
    // In the first response the UID follows the body and in the second it precedes it. The third
    // and fifth carry sections that are not the whole message, and the fourth has a whole body but
    // no UID to file it under.
    FetchAssembler assembler = assembled(&collected, {
        "* 1 FETCH (BODY[] {5}",
        "first UID 21)",
        "* 2 FETCH (UID 22 BODY[] {6}",
        "second)",
        "* 3 FETCH (UID 23 BODY[1] {4}",
        "part BODY[TEXT] {4}",
        "text)",
        "* 4 FETCH (BODY[] {7}",
        "no uid!)",
        "* 5 FETCH (UID 25 BODY[]<0> {3}",
        "par BODY[1.HEADER] {2}",
        "hd)",
    });
    EXPECT_EQ(assembler.keptBodies, (std::set<std::int64_t>{21, 22}));
    EXPECT_EQ(collected.bodies.size(), 2u);
    EXPECT_EQ(textOf(collected.bodies.at(21)), "first");
    EXPECT_EQ(textOf(collected.bodies.at(22)), "second");
    EXPECT_FALSE(collected.bodies.contains(23)) << "a part's bytes are not the message";
    EXPECT_FALSE(collected.bodies.contains(25)) << "nor are those of a partial fetch";
    // The messages are 21, 22, 23 and 25. Those whose sections were not filed still count as
    // messages, and index 3 is UID 25.
    ASSERT_EQ(assembler.messages.size(), 4u);
    EXPECT_TRUE(assembler.messages[3].header.empty()) << "an enclosed message's header is not the message's";
}

// The sink hears of every whole-message section as it streams, and is told to keep only the one whose answer
// names the asked UID.
TEST(FetchAssembler, keepsOnlyTheAskedMessagesBodyInItsSink) {
    // Asks for UID 5 alone, with its UID and its body; the empty Section stands for the whole
    // message.
    const UIDFetchCommand command{
        SequenceSet{{SequenceRange::single(5)}},
        {FetchItem{FetchItem::Kind::uid, {}}, FetchItem{FetchItem::Kind::bodyPeek, Section{}}},
        {}};
    CollectedBodies collected;
    FetchAssembler assembler(command, &collected);
    ResponseParser parser;
    for (const Response& response : parser.feed(spanOf(lines({
             "* 1 FETCH (UID 6 BODY[] {5}",
             "other)",
             "* 2 FETCH (BODY[] {5}",
             "asked UID 5)",
         }))))
        assembler.apply(response);
    // The body of UID 6 is turned away although it arrived complete. In the second response the
    // UID comes after the body, so whether to keep it can be settled only once the whole response
    // is read.
    EXPECT_EQ(assembler.keptBodies, std::set<std::int64_t>{5});
    ASSERT_EQ(collected.bodies.size(), 1u);
    EXPECT_EQ(textOf(collected.bodies.at(5)), "asked");
}

TEST(FetchAssembler, passesOverAMessageTheParserCouldNotReadWhole) {
    CollectedBodies collected;
    // The size "x" is not a number, and it comes after both the UID and the body were read. The
    // response is therefore reported as failed under UID 31, its body is given up, and reading
    // goes on with the next response.
    FetchAssembler assembler = assembled(&collected, {
        "* 1 FETCH (UID 31 BODY[] {4}",
        "body FLAGS (\\Seen) RFC822.SIZE x)",
        "* 2 FETCH (UID 32 FLAGS (\\Seen))",
    });
    ASSERT_EQ(assembler.failed.size(), 1u);
    EXPECT_EQ(assembler.failed[0].uid, 31u);
    ASSERT_EQ(assembler.messages.size(), 1u);
    EXPECT_EQ(assembler.messages[0].uid, 32);
    EXPECT_TRUE(collected.bodies.empty() && assembler.keptBodies.empty())
        << "a body of a message read in part is not filed";
}

TEST(FetchAssembler, readsInternalDatesAsInstants) {
    struct Case {
        // The zone is in minutes east of UTC, so -0700 is -420. An empty seconds means that the
        // date must be refused.
        int year, month, day, hour, minute, second, zone;
        std::optional<std::int64_t> seconds;
    };
    // The instant is the local time minus the zone. In the third row midnight at +99:59 lies 99 *
    // 3600 + 59 * 60 = 359940 seconds before the epoch, hence the negative result. February 29 is
    // refused in 2023 but accepted in 2024, and April 31 is refused in any year.
    const Case cases[] = {
        {1996, 7, 17, 2, 44, 25, -7 * 60, 837596665},
        {2024, 2, 29, 23, 59, 60, 0, 1709251200}, // a leap second reads as the next second
        {1970, 1, 1, 0, 0, 0, 99 * 60 + 59, -(99 * 3600 + 59 * 60)},
        {2023, 2, 29, 0, 0, 0, 0, std::nullopt},
        {2024, 4, 31, 0, 0, 0, 0, std::nullopt},
        {9999, 12, 31, 0, 0, 0, 0, std::nullopt}, // beyond what the time point holds
        {1000, 1, 1, 0, 0, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        InternalDate date{c.year, c.month, c.day, c.hour, c.minute, c.second, c.zone};
        auto instant = FetchAssembler::date(date);
        // Stops the test on a mismatch, so that below neither optional is read while empty.
        ASSERT_EQ(instant.has_value(), c.seconds.has_value()) << date.wireText();
        if (instant) {
            EXPECT_EQ(secondsOf(*instant), *c.seconds) << date.wireText();
        }
    }
}

TEST(ExamineAnswer, collectsTheCountersOfASelection) {
    ExamineAnswer answer;
    for (const Response& response : parsed({
             "* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)",
             "* OK [PERMANENTFLAGS ()] Read-only mailbox.",
             "* 12 EXISTS",
             "* 0 RECENT",
             "* OK [UIDVALIDITY 3857529045] UIDs valid",
             "* OK [UIDNEXT 4392] Predicted next UID",
             "* NO [UIDVALIDITY 1] not this one",
             "* 13 EXISTS",
             "* OK [HIGHESTMODSEQ 90060115205545359] Highest",
         }))
        answer.read(response);
    // The UIDVALIDITY 1 in the NO response is ignored; only the code in the OK response counts.
    EXPECT_EQ(answer.uidValidity, 3857529045);
    EXPECT_EQ(answer.uidNext, 4392);
    EXPECT_EQ(answer.highestModSeq, 90060115205545359);
    // The later EXISTS replaces the earlier 12, and RECENT does not touch the count.
    EXPECT_EQ(answer.messageCount, 13);

    ExamineAnswer huge;
    for (const Response& response : parsed({"* OK [HIGHESTMODSEQ 18446744073709551615] Highest"}))
        huge.read(response);
    // 2^64 - 1 lies above the signed 64-bit range, and the counter stays unset instead of holding
    // a wrapped value.
    EXPECT_FALSE(huge.highestModSeq);
    // Without an EXISTS line the count keeps its starting value of 0.
    EXPECT_EQ(huge.messageCount, 0);
}

TEST(StatusAnswer, givesAFolderOnlyWithItsCountAndUidValidity) {
    auto statusOf = [](std::string_view line) { return answeredStatus(parsed({line}).at(0)); };
    // Lacks UIDVALIDITY, without which the other counters give no folder. The next line is a
    // different kind of response altogether.
    EXPECT_FALSE(statusOf("* STATUS INBOX (MESSAGES 5 UIDNEXT 9)"));
    EXPECT_FALSE(statusOf("* LIST () \"/\" INBOX"));
    // The two required counters are enough. Those the server left out stay empty, so they can be
    // told from a reported 0.
    EXPECT_EQ(statusOf("* STATUS INBOX (MESSAGES 5 UIDVALIDITY 3)"),
              (AnsweredStatus{"INBOX", FolderStatus{.uidValidity = 3,
                                                     .messageCount = 5,
                                                     .unseenCount = std::nullopt,
                                                     .uidNext = std::nullopt,
                                                     .highestModSeq = std::nullopt}}));
    // The counters may come in any order, RECENT is passed over, and the quotes around the name
    // are not part of the path.
    EXPECT_EQ(statusOf("* STATUS \"[Gmail]/All Mail\" (MESSAGES 7 UNSEEN 2 UIDNEXT 44 UIDVALIDITY 11 "
                       "HIGHESTMODSEQ 9000 RECENT 1)"),
              (AnsweredStatus{"[Gmail]/All Mail", FolderStatus{.uidValidity = 11,
                                                               .messageCount = 7,
                                                               .unseenCount = 2,
                                                               .uidNext = 44,
                                                               .highestModSeq = 9000}}));
    // The name's bytes stay as sent, even when they are not UTF-8, so commands name the same mailbox.
    auto raw = statusOf("* STATUS {3}\r\n\xE9t\xE9 (MESSAGES 1 UIDVALIDITY 2)");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->path, "\xE9t\xE9");
}

TEST(BodyStructureShape, outlinesTheStructureTheAttachmentRuleReads) {
    // Wraps the structure in a FETCH response with a UID, because the assembler takes no message
    // without one and at(0) would then throw.
    auto shapeOf = [](std::string_view structure) -> std::optional<PartShape> {
        std::string line = "* 1 FETCH (UID 1 BODYSTRUCTURE " + std::string(structure) + ")";
        FetchAssembler assembler;
        for (const Response& response : parsed({line}))
            assembler.apply(response);
        return assembler.messages.at(0).shape;
    };
    using Leaf = PartShape::Leaf;
    // The INLINE disposition has no parameters and the part no NAME, so the leaf has a disposition
    // but counts as unnamed.
    EXPECT_EQ(shapeOf("(\"TEXT\" \"HTML\" NIL NIL NIL \"7BIT\" 1 1 NIL (\"INLINE\" NIL) NIL NIL)"),
              PartShape::leaf(Leaf("text", "html", "inline", false)));
    // An empty NAME does not name the part; a disposition's FILENAME*0* does.
    EXPECT_EQ(shapeOf("((\"TEXT\" \"PLAIN\" (\"NAME\" \"\") NIL NIL \"7BIT\" 1 1)"
                      "(\"APPLICATION\" \"PDF\" NIL NIL NIL \"BASE64\" 9 NIL (\"ATTACHMENT\" (\"FILENAME*0*\" "
                      "\"utf-8''a.pdf\")) NIL NIL)"
                      "(\"MESSAGE\" \"RFC822\" NIL NIL NIL \"7BIT\" 9 (NIL NIL NIL NIL NIL NIL NIL NIL NIL NIL) "
                      "(\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1 1) 1) \"MIXED\")"),
              PartShape::multipart("mixed", {PartShape::leaf(Leaf("text", "plain", std::nullopt, false)),
                                             PartShape::leaf(Leaf("application", "pdf", "attachment", true)),
                                             PartShape::leaf(Leaf("message", "rfc822", std::nullopt, false))}));
    // Inside related, a named image with a Content-ID is referred to, not attached.
    EXPECT_EQ(shapeOf("((\"TEXT\" \"HTML\" NIL NIL NIL \"7BIT\" 1 1)"
                      "(\"IMAGE\" \"PNG\" (\"NAME\" \"logo.png\") \"<logo@x>\" NIL \"BASE64\" 9) \"RELATED\")"),
              PartShape::multipart("related", {PartShape::leaf(Leaf("text", "html", std::nullopt, false)),
                                               PartShape::leaf(Leaf("image", "png", std::nullopt, true, true))}));
    // The structure ends after the description, before the encoding and size that every part must
    // have. The message itself is still taken, since at(0) finds it; only its shape is empty.
    EXPECT_FALSE(shapeOf("(\"TEXT\" \"PLAIN\" NIL NIL NIL)")) << "a malformed structure gives no shape";
}

} // namespace
} // namespace tolmo::imap::test
