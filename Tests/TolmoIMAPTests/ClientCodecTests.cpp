/*
 * Plays scripted IMAP conversations against a ClientCodec and checks both directions. Wire writes
 * a client message or feeds server lines, then takes the outbound bytes, so each step shows
 * exactly what that step released. Most tests turn on literals: the codec holds everything behind
 * a synchronising literal until the server's go-ahead, or drops the held bytes when the owning
 * command is answered first. The capabilities read from the server decide which literal form is
 * written, and the command in progress decides what a "+" line means.
 */
#include "TolmoIMAP/ClientCodec.h"
#include "TolmoIMAP/IMAPError.h"
#include "Transcript.h"

#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

using Described = std::vector<std::string>;

// One side of the wire each: C: what the client writes and the bytes that may leave now, S: what the
// server sends and what the codec hands on.
class Wire {
public:
    // C: the message is written; `sent` is every byte that may go out now.
    void C(const ClientMessage& message, std::string_view sent) {
        // takeOutbound also empties what it returns, so bytes expected in one step do not turn up
        // again in the next.
        codec.write(message);
        EXPECT_EQ(textOf(codec.takeOutbound()), sent);
    }

    // S: the server's lines arrive; `delivered` is what the codec hands on, and `released` the bytes that may
    // go out afterwards.
    void S(std::initializer_list<std::string_view> serverLines, const Described& delivered,
           std::string_view released = "") {
        EXPECT_EQ(described(codec.read(spanOf(lines(serverLines)))), delivered);
        // Taken after the read, because a go-ahead or a refusal among the server's lines changes
        // which bytes may leave.
        EXPECT_EQ(textOf(codec.takeOutbound()), released);
    }

    ClientCodec codec;
};

TaggedCommand login(std::string tag) {
    // Both values need literals: the name has a non-ASCII letter (5 bytes in UTF-8) and the
    // password a line break (19 bytes). Outside a literal, the text after the break would reach
    // the server as a command of its own.
    return {std::move(tag), LoginCommand{"j\xc3\xb6rg", "pw\r\nA9 DELETE INBOX"}};
}

TEST(ClientCodec, holdsSynchronisingLiteralsUntilTheGoAheadWhichIsNeverDelivered) {
    Wire wire;
    // The greeting announces neither LITERAL+ nor LITERAL-, so each literal has to wait.
    wire.S({"* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] ready"},
           {"* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] ready"});
    wire.C(login("A1"), "A1 LOGIN {5}\r\n");
    EXPECT_TRUE(wire.codec.isHoldingBytes());
    // One go-ahead releases one literal and the text behind it, up to and including the
    // announcement of the next literal.
    wire.S({"+ Ready for literal data"}, {}, "j\xc3\xb6rg {19}\r\n");
    wire.S({"+ Ready for literal data"}, {}, "pw\r\nA9 DELETE INBOX\r\n");
    EXPECT_FALSE(wire.codec.isHoldingBytes());
    wire.S({"A1 OK Logged in"}, {"A1 OK Logged in"});
}

TEST(ClientCodec, dropsTheHeldBytesOfACommandWhoseLiteralTheServerRefuses) {
    Wire wire;
    wire.C(login("A1"), "A1 LOGIN {5}\r\n");
    // The tagged answer comes instead of a go-ahead, so the name and password still held are
    // dropped and nothing is released.
    wire.S({"A1 NO [ALERT] not now"}, {"A1 NO [other ALERT] not now"});
    EXPECT_FALSE(wire.codec.isHoldingBytes());
    wire.C(TaggedCommand{"A2", NoopCommand{}}, "A2 NOOP\r\n");
    // With nothing held, a "+" line is no go-ahead and is handed on like other responses.
    wire.S({"+ stray"}, {"+ stray"});

    // A command written behind the refused one goes out once the refusal arrives.
    wire.C(login("A3"), "A3 LOGIN {5}\r\n");
    // A4 must not leave yet: the server is waiting for the literal of A3 and would take these
    // bytes as its content.
    wire.C(TaggedCommand{"A4", NoopCommand{}}, "");
    wire.S({"A3 NO not now"}, {"A3 NO not now"}, "A4 NOOP\r\n");
    EXPECT_FALSE(wire.codec.isHoldingBytes());
}

// Gmail announces LITERAL-: a message over 4,096 bytes waits for the go-ahead even when written together
// with other commands.
TEST(ClientCodec, keepsAHeldLiteralUntilTheTaggedAnswerOfTheCommandThatOwnsIt) {
    // 5000 bytes is above the 4,096 limit of LITERAL-, so the announcement is {5000} without a
    // plus and the message is held.
    const std::string message(5000, 'm');
    auto append = [&](std::string tag) {
        return std::vector<ClientMessage>{AppendStart{std::move(tag), bytesOf("INBOX")},
                                          AppendBeginMessage{{{}, std::nullopt, message.size(), false}},
                                          AppendBytes{bytesOf(message)}, AppendEndMessage{}, AppendFinish{}};
    };
    // Writes all the messages before taking any bytes, as when several commands are queued at
    // once.
    auto write = [](Wire& wire, const std::vector<ClientMessage>& messages) {
        for (const ClientMessage& m : messages)
            wire.codec.write(m);
        return textOf(wire.codec.takeOutbound());
    };
    {
        Wire wire;
        wire.S({"* CAPABILITY IMAP4rev1 LITERAL-"}, {"CAPABILITY IMAP4rev1 LITERAL-"});
        wire.C(TaggedCommand{"A1", NoopCommand{}}, "A1 NOOP\r\n");
        EXPECT_EQ(write(wire, append("A2")), "A2 APPEND INBOX {5000}\r\n");
        // A1 does not own the held literal, so its answer must leave the message of A2 in place.
        wire.S({"A1 OK NOOP completed."}, {"A1 OK NOOP completed."});
        EXPECT_TRUE(wire.codec.isHoldingBytes()) << "the NOOP's answer threw the message away";
        wire.S({"+ OK"}, {}, message + "\r\n");
        wire.S({"A2 OK [APPENDUID 1 5] (Success)"}, {"A2 OK [APPENDUID 1 5] (Success)"});
    }
    {
        Wire wire;
        wire.S({"* CAPABILITY IMAP4rev1 LITERAL-"}, {"CAPABILITY IMAP4rev1 LITERAL-"});
        std::vector<ClientMessage> both = append("A1");
        for (ClientMessage& m : append("A2"))
            both.push_back(std::move(m));
        EXPECT_EQ(write(wire, both), "A1 APPEND INBOX {5000}\r\n");
        // The go-ahead for A1 releases its message and line end, then A2 up to its own literal,
        // where the holding starts again.
        wire.S({"+ OK"}, {}, message + "\r\nA2 APPEND INBOX {5000}\r\n");
        // The answer to A1 arrives while the literal of A2 is held; only an answer tagged A2 may
        // drop that.
        wire.S({"A1 OK [APPENDUID 1 5] (Success)"}, {"A1 OK [APPENDUID 1 5] (Success)"});
        EXPECT_TRUE(wire.codec.isHoldingBytes()) << "the first APPEND's answer threw the second away";
        wire.S({"+ OK"}, {}, message + "\r\n");
        wire.S({"A2 OK [APPENDUID 1 6] (Success)"}, {"A2 OK [APPENDUID 1 6] (Success)"});
    }
}

TEST(ClientCodec, choosesLiteralFormsFromTheAnnouncedCapabilities) {
    Wire wire;
    // The capability is in lower case here and must be recognised all the same.
    wire.S({"* OK [CAPABILITY IMAP4rev1 literal+] ready"}, {"* OK [CAPABILITY IMAP4rev1 literal+] ready"});
    EXPECT_EQ(wire.codec.literalMode(), LiteralMode::nonSynchronising);
    // With non-synchronising literals the whole command leaves in one go, without any go-ahead.
    wire.C(login("A1"), "A1 LOGIN {5+}\r\nj\xc3\xb6rg {19+}\r\npw\r\nA9 DELETE INBOX\r\n");

    // A new capability list replaces the earlier one, so the mode narrows from any size to at most
    // 4,096 bytes.
    wire.S({"* CAPABILITY IMAP4rev1 LITERAL-"}, {"CAPABILITY IMAP4rev1 LITERAL-"});
    EXPECT_EQ(wire.codec.literalMode(), LiteralMode::nonSynchronisingUpTo4096);
    wire.C(AppendStart{"A2", bytesOf("Entw\xc3\xbcrfe")}, "A2 APPEND {9+}\r\nEntw\xc3\xbcrfe");
    wire.C(AppendBeginMessage{{{}, std::nullopt, 5000, false}}, " {5000}\r\n");
    wire.C(AppendBytes{bytesOf("From: x")}, "");
    // Releases what has been written of the message so far, though 5000 bytes were announced.
    wire.S({"+ OK"}, {}, "From: x");

    // Capabilities also count when they come in the code of a tagged OK; this list names no
    // literal extension, so the codec goes back to waiting.
    wire.S({"A3 OK [CAPABILITY IMAP4rev1] Logged in"}, {"A3 OK [CAPABILITY IMAP4rev1] Logged in"});
    EXPECT_EQ(wire.codec.literalMode(), LiteralMode::synchronising);
}

TEST(ClientCodec, sendsAnAppendInItsPartsWithTheMessageAfterTheGoAhead) {
    Wire wire;
    wire.C(AppendStart{"A4", bytesOf("Sent")}, "A4 APPEND Sent");
    // 12 is the length of "Subject: x" and its line break.
    wire.C(AppendBeginMessage{{{"\\Seen"}, InternalDate{2025, 3, 6, 12, 7, 9, 0}, 12, false}},
           " (\\Seen) \"06-Mar-2025 12:07:09 +0000\" {12}\r\n");
    wire.C(AppendBytes{bytesOf("Subject: x\r\n")}, "");
    wire.C(AppendEndMessage{}, "");
    wire.C(AppendFinish{}, "");
    // The go-ahead is taken out from among the delivered responses, while EXISTS before it is
    // kept. The second line break released is the one from AppendFinish, which ends the command.
    wire.S({"* 3 EXISTS", "+ Ready for literal data"}, {"EXISTS 3"}, "Subject: x\r\n\r\n");
    wire.S({"A4 OK [APPENDUID 41 77] Append completed."}, {"A4 OK [APPENDUID 41 77] Append completed."});
}

TEST(ClientCodec, readsAContinuationByWhatTheClientIsDoing) {
    Wire wire;
    wire.C(TaggedCommand{"A1", AuthenticateCommand{"PLAIN", std::nullopt}}, "A1 AUTHENTICATE PLAIN\r\n");
    wire.S({"+ "}, {"CHALLENGE "});
    // The length 8 is given because the text starts with a NUL, at which a plain C string would
    // end.
    wire.C(ContinuationAnswer{bytesOf(std::string("\0user\0pw", 8))}, "AHVzZXIAcHc=\r\n");
    // An untagged response in between does not end the exchange: the next "+" line is still a
    // challenge, delivered with its base64 decoded.
    wire.S({"* CAPABILITY IMAP4rev1", "+ eyJzdGF0dXMiOiI0MDEifQ=="},
           {"CAPABILITY IMAP4rev1", "CHALLENGE {\"status\":\"401\"}"});
    wire.C(ContinuationAnswer{}, "\r\n");
    wire.S({"A1 NO [AUTHENTICATIONFAILED] Invalid credentials"},
           {"A1 NO [other AUTHENTICATIONFAILED] Invalid credentials"});

    wire.C(TaggedCommand{"A2", IdleCommand{}}, "A2 IDLE\r\n");
    // Only the first "+" after IDLE reports the start; the one after it is delivered as an
    // ordinary continuation.
    wire.S({"+ idling"}, {"IDLE STARTED"});
    wire.S({"* OK Still here", "* 4 EXISTS", "* VANISHED 7"}, {"* OK Still here", "EXISTS 4", "VANISHED 7"});
    wire.S({"+ again"}, {"+ again"});
    wire.C(IdleDone{}, "DONE\r\n");
    wire.S({"A2 OK Idle completed (0.001 + 9.2 secs)."}, {"A2 OK Idle completed (0.001 + 9.2 secs)."});

    wire.C(TaggedCommand{"A3", IdleCommand{}}, "A3 IDLE\r\n");
    // The tagged BAD ends the wait for IDLE to start, so the late "+" must not be reported as a
    // start.
    wire.S({"A3 BAD IDLE not allowed"}, {"A3 BAD IDLE not allowed"});
    wire.S({"+ late"}, {"+ late"});
}

TEST(ClientCodec, queuesNothingForAMessageItRefuses) {
    Wire wire;
    EXPECT_THROW(wire.codec.write(TaggedCommand{"A1", LoginCommand{std::string("a\0b", 3), "pw"}}),
                 IMAPEncodingError);
    // The refusal must leave no partial command such as the tag and LOGIN behind, since the next
    // command would be appended to it.
    EXPECT_EQ(textOf(wire.codec.takeOutbound()), "");
    EXPECT_FALSE(wire.codec.isHoldingBytes());
}

} // namespace
} // namespace tolmo::imap::test
