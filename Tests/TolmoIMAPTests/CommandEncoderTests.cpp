/*
 * Compares the bytes CommandEncoder produces with the exact text expected on the wire, message by
 * message. Small helpers build tagged commands, fetch items and sequence sets; a table then pairs
 * each message with a literal mode and its rendering, in which a pause for the server is visible.
 * A second table holds messages that must throw IMAPEncodingError instead of being written. The
 * last test covers SequenceSet alone, whose text and expansion the UID commands depend on.
 */
#include "TolmoIMAP/CommandEncoder.h"
#include "TolmoIMAP/IMAPError.h"
#include "Transcript.h"

#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

TaggedCommand tagged(std::string tag, Command command) {
    return {std::move(tag), std::move(command)};
}

// The section stays empty here, which suits the items that have none; peek and the explicit BODY
// case fill it in.
FetchItem item(FetchItem::Kind kind) {
    return {kind, {}};
}
// The two empty lists are the part numbers and the header field names, so the section covers the
// whole message.
FetchItem peek(Section::Kind kind) {
    return {FetchItem::Kind::bodyPeek, Section{kind, {}, {}}};
}

SequenceSet set(std::initializer_list<std::uint32_t> uids) {
    // SequenceSet::of may return nothing, as it does for zeros alone, and the result is
    // dereferenced unchecked. Pass at least one number above zero.
    return *SequenceSet::of(uids);
}

// The order matters: the LIST case expects the items on the wire in just this sequence.
const std::vector<StatusItem> statusItems = {StatusItem::messages, StatusItem::unseen, StatusItem::uidNext,
                                             StatusItem::uidValidity, StatusItem::highestModSeq};

// The mode belongs to each case because the same message gives different bytes under different
// modes, as the LOGIN with literals shows.
struct Case {
    ClientMessage message;
    LiteralMode mode;
    std::string wire; // "<wait>" where the client waits for the server's go-ahead
};

// Strings take the simplest form that can carry them. fred goes out bare; a space, quote,
// backslash or closing bracket calls for quotes, with quote and backslash escaped; non-ASCII bytes
// or a line break call for a literal, whose length counts bytes, not characters.
TEST(CommandEncoder, writesEachCommandAsItsExactBytes) {
    // Each literal is announced as {n} and followed by a pause, whatever its size.
    const auto sync = LiteralMode::synchronising;
    // Literals are announced as {n+} and the bytes follow at once.
    const auto plus = LiteralMode::nonSynchronising;
    // The limit is inclusive: 4096 gives {4096+} without a pause, 4097 gives {4097} and a pause.
    const auto minus = LiteralMode::nonSynchronisingUpTo4096;
    // Several near-equal inputs must differ on the wire. An AUTHENTICATE with an empty initial
    // response writes "=", one without a response writes nothing. A CHANGEDSINCE of 0 is written,
    // an absent one is not. The day in SEARCH has no leading zero (6-Mar-2025), while APPEND pads
    // it (06-Mar-2025). Zone offsets are in minutes, so -420 becomes -0700. The last member of the
    // APPEND options puts "~" before the literal.
    const Case cases[] = {
        {tagged("A1", CapabilityCommand{}), sync, "A1 CAPABILITY\r\n"},
        {tagged("A2", NoopCommand{}), sync, "A2 NOOP\r\n"},
        {tagged("A3", LogoutCommand{}), sync, "A3 LOGOUT\r\n"},
        {tagged("A4", LoginCommand{"fred", "s3cret"}), sync, "A4 LOGIN fred s3cret\r\n"},
        {tagged("A4", LoginCommand{"fred smith", "p\"w\\d"}), sync,
         "A4 LOGIN \"fred smith\" \"p\\\"w\\\\d\"\r\n"},
        {tagged("A4", LoginCommand{"", "a]b"}), sync, "A4 LOGIN \"\" \"a]b\"\r\n"},
        {tagged("A4", LoginCommand{"j\xc3\xb6rg", "pw\r\nA5 DELETE INBOX"}), sync,
         "A4 LOGIN {5}\r\n<wait>j\xc3\xb6rg {19}\r\n<wait>pw\r\nA5 DELETE INBOX\r\n"},
        {tagged("A4", LoginCommand{"j\xc3\xb6rg", "pw\r\nA5 DELETE INBOX"}), plus,
         "A4 LOGIN {5+}\r\nj\xc3\xb6rg {19+}\r\npw\r\nA5 DELETE INBOX\r\n"},
        {tagged("A5", AuthenticateCommand{"XOAUTH2", bytesOf("user=a\x01")}), sync,
         "A5 AUTHENTICATE XOAUTH2 dXNlcj1hAQ==\r\n"},
        {tagged("A5", AuthenticateCommand{"PLAIN", Bytes{}}), sync, "A5 AUTHENTICATE PLAIN =\r\n"},
        {tagged("A5", AuthenticateCommand{"PLAIN", std::nullopt}), sync, "A5 AUTHENTICATE PLAIN\r\n"},
        {tagged("A6", ListCommand{{}, bytesOf("*"), {}}), sync, "A6 LIST \"\" *\r\n"},
        {tagged("A6", ListCommand{{}, bytesOf("*"), statusItems}), sync,
         "A6 LIST \"\" * RETURN (STATUS (MESSAGES UNSEEN UIDNEXT UIDVALIDITY HIGHESTMODSEQ))\r\n"},
        {tagged("A7", StatusCommand{bytesOf("INBOX"), {StatusItem::messages, StatusItem::uidValidity}}), sync,
         "A7 STATUS INBOX (MESSAGES UIDVALIDITY)\r\n"},
        {tagged("A7", StatusCommand{bytesOf("[Gmail]/All Mail"), {StatusItem::recent}}), sync,
         "A7 STATUS \"[Gmail]/All Mail\" (RECENT)\r\n"},
        {tagged("A7", StatusCommand{bytesOf("100% * done"), {StatusItem::unseen}}), sync,
         "A7 STATUS \"100% * done\" (UNSEEN)\r\n"},
        {tagged("A8", SelectCommand{SelectCommand::Mode::examine, bytesOf("Lists/Entw&APw-rfe"), true}), sync,
         "A8 EXAMINE Lists/Entw&APw-rfe (CONDSTORE)\r\n"},
        {tagged("A8", SelectCommand{SelectCommand::Mode::select, bytesOf("INBOX"), false}), sync,
         "A8 SELECT INBOX\r\n"},
        {tagged("A8", SelectCommand{SelectCommand::Mode::select, bytesOf("Entw\xc3\xbcrfe"), false}), minus,
         "A8 SELECT {9+}\r\nEntw\xc3\xbcrfe\r\n"},
        {tagged("A9", UIDSearchCommand{}), sync, "A9 UID SEARCH ALL\r\n"},
        {tagged("A9", UIDSearchCommand{SearchDate{2025, 3, 6}}), sync, "A9 UID SEARCH SINCE 6-Mar-2025\r\n"},
        {tagged("A10",
                UIDFetchCommand{set({5, 3, 5}),
                                {item(FetchItem::Kind::uid), item(FetchItem::Kind::flags),
                                 item(FetchItem::Kind::internalDate), item(FetchItem::Kind::rfc822Size),
                                 item(FetchItem::Kind::bodyStructure), peek(Section::Kind::header),
                                 item(FetchItem::Kind::gmailMessageID), item(FetchItem::Kind::gmailThreadID)},
                                std::nullopt}),
         sync,
         "A10 UID FETCH 3,5 (UID FLAGS INTERNALDATE RFC822.SIZE BODYSTRUCTURE BODY.PEEK[HEADER] X-GM-MSGID "
         "X-GM-THRID)\r\n"},
        {tagged("A11", UIDFetchCommand{SequenceSet::all(),
                                       {item(FetchItem::Kind::uid), item(FetchItem::Kind::flags)},
                                       0}),
         sync, "A11 UID FETCH 1:* (UID FLAGS) (CHANGEDSINCE 0)\r\n"},
        {tagged("A12",
                UIDFetchCommand{set({42}), {item(FetchItem::Kind::uid), peek(Section::Kind::complete)}, {}}),
         sync, "A12 UID FETCH 42 (UID BODY.PEEK[])\r\n"},
        {tagged("A12",
                UIDFetchCommand{set({1}),
                                {FetchItem{FetchItem::Kind::body,
                                           Section{Section::Kind::headerFields, {1, 2}, {"From", "X y"}}}},
                                {}}),
         sync, "A12 UID FETCH 1 (BODY[1.2.HEADER.FIELDS (From \"X y\")])\r\n"},
        {tagged("A13",
                UIDStoreCommand{set({4, 5, 6, 9}), UIDStoreCommand::Change::remove, true, {"\\Flagged"}}),
         sync, "A13 UID STORE 4:6,9 -FLAGS.SILENT (\\Flagged)\r\n"},
        {tagged("A13", UIDStoreCommand{set({12}), UIDStoreCommand::Change::add, true, {"\\Seen"}}), sync,
         "A13 UID STORE 12 +FLAGS.SILENT (\\Seen)\r\n"},
        {tagged("A13", UIDStoreCommand{set({12}),
                                       UIDStoreCommand::Change::replace,
                                       false,
                                       {"\\draft", "\\Deleted", "\\ANSWERED", "foo[bar", "$Label1"}}),
         sync, "A13 UID STORE 12 FLAGS (\\draft \\Deleted \\ANSWERED foo[bar $Label1)\r\n"},
        {tagged("A14", UIDMoveCommand{set({10, 11, 12, 20}), bytesOf("Trash")}), sync,
         "A14 UID MOVE 10:12,20 Trash\r\n"},
        {tagged("A15", IdleCommand{}), sync, "A15 IDLE\r\n"},
        {tagged("A16", UnselectCommand{}), sync, "A16 UNSELECT\r\n"},
        {IdleDone{}, sync, "DONE\r\n"},
        {ContinuationAnswer{bytesOf("abc")}, sync, "YWJj\r\n"},
        {ContinuationAnswer{}, sync, "\r\n"},
        {AppendStart{"A16", bytesOf("Sent")}, sync, "A16 APPEND Sent"},
        {AppendStart{"A16", bytesOf("Gesendete Entw\xc3\xbcrfe")}, sync,
         "A16 APPEND {19}\r\n<wait>Gesendete Entw\xc3\xbcrfe"},
        {AppendBeginMessage{{{"\\Seen", "\\Answered"}, InternalDate{2025, 3, 6, 12, 7, 9, 0}, 310, false}},
         sync, " (\\Seen \\Answered) \"06-Mar-2025 12:07:09 +0000\" {310}\r\n<wait>"},
        {AppendBeginMessage{{{}, std::nullopt, 310, false}}, plus, " {310+}\r\n"},
        {AppendBeginMessage{{{}, InternalDate{1996, 7, 17, 2, 44, 25, -420}, 4096, false}}, minus,
         " \"17-Jul-1996 02:44:25 -0700\" {4096+}\r\n"},
        {AppendBeginMessage{{{}, std::nullopt, 4097, false}}, minus, " {4097}\r\n<wait>"},
        {AppendBeginMessage{{{}, std::nullopt, 5, true}}, plus, " ~{5+}\r\n"},
        {AppendBytes{bytesOf("From: a\r\n")}, sync, "From: a\r\n"},
        {AppendEndMessage{}, sync, ""},
        {AppendFinish{}, sync, "\r\n"},
    };
    for (const Case& c : cases) {
        // A new encoder for each case, so that no case depends on the ones before it.
        CommandEncoder encoder(c.mode);
        EXPECT_EQ(rendered(encoder.encode(c.message)), c.wire);
    }
}

// Each of these would otherwise alter the command or be malformed. The flag "\Seen) (\Deleted",
// for example, would close the flag list and open another, and a tag with a space would turn its
// second half into the command name.
TEST(CommandEncoder, refusesWhatWouldChangeTheCommandInsteadOfSendingIt) {
    // The entries cover NUL bytes in names and mailboxes, tags that are empty or contain a space
    // or plus, a mechanism name with a space, flags, sequence sets that are empty or start at 0,
    // an empty item list, and dates or times out of range. foo]bar is refused here, while foo[bar
    // passes in the table above.
    const ClientMessage refused[] = {
        tagged("A1", LoginCommand{std::string("fred\0x", 6), "pw"}),
        tagged("A1", SelectCommand{SelectCommand::Mode::select, Bytes{'I', 0, 'X'}, false}),
        AppendStart{"A1", Bytes{0}},
        tagged("A1 X", NoopCommand{}),
        tagged("A+1", NoopCommand{}),
        tagged("", NoopCommand{}),
        tagged("A1", AuthenticateCommand{"XOAUTH2 junk", std::nullopt}),
        tagged("A1", UIDStoreCommand{set({1}), UIDStoreCommand::Change::add, true, {"\\Seen) (\\Deleted"}}),
        tagged("A1", UIDStoreCommand{set({1}), UIDStoreCommand::Change::add, true, {"\\"}}),
        // Servers answer BAD to a system flag a client may not set.
        tagged("A1", UIDStoreCommand{set({1}), UIDStoreCommand::Change::add, true, {"\\Recent"}}),
        tagged("A1", UIDStoreCommand{set({1}), UIDStoreCommand::Change::remove, true, {"\\Seen", "\\Foo"}}),
        AppendBeginMessage{{{"\\Recent"}, std::nullopt, 1, false}},
        tagged("A1", UIDStoreCommand{set({1}), UIDStoreCommand::Change::add, true, {"foo]bar"}}),
        tagged("A1", UIDFetchCommand{SequenceSet{}, {item(FetchItem::Kind::uid)}, {}}),
        tagged("A1", UIDFetchCommand{SequenceSet{{SequenceRange{0, 3}}}, {item(FetchItem::Kind::uid)}, {}}),
        tagged("A1", UIDFetchCommand{set({1}), {}, {}}),
        tagged("A1", UIDSearchCommand{SearchDate{2025, 13, 1}}),
        tagged("A1", UIDSearchCommand{SearchDate{2025, 1, 0}}),
        AppendBeginMessage{{{}, InternalDate{2025, 2, 30, 25, 0, 0, 0}, 1, false}},
    };
    for (const ClientMessage& message : refused) {
        // The default mode will do, since the refusal does not depend on how literals are sent.
        CommandEncoder encoder;
        EXPECT_THROW(encoder.encode(message), IMAPEncodingError);
    }
    try {
        // The length 2 keeps the trailing NUL in the string; without it the name would be just
        // "a".
        CommandEncoder().encode(tagged("A1", LoginCommand{std::string("a\0", 2), "pw"}));
    } catch (const IMAPEncodingError& error) {
        // The user sees this text, so it names the cause in plain words and does not repeat the
        // login name.
        EXPECT_EQ(error.userMessage(),
                  "The text cannot be sent to the mail server because it contains a NUL character.");
    }
}

TEST(SequenceSet, mergesNumbersIntoAscendingRangesAndExpandsWithinABound) {
    // Input order and duplicates do not matter: 7, 5, 6, 5 is sorted to 5, 6, 7 and written as one
    // range.
    EXPECT_EQ(SequenceSet::of({7, 5, 6, 5})->wireText(), "5:7");
    // Only neighbours are joined: 3, 4, 5 become 3:5, while 1 and 9 stay single.
    EXPECT_EQ(SequenceSet::of({9, 3, 4, 5, 1})->wireText(), "1,3:5,9");
    // These are the two highest 32-bit numbers. Adding one to the last would wrap to 0, so joining
    // ranges must not rely on that sum.
    EXPECT_EQ(SequenceSet::of({4294967295u, 4294967294u})->wireText(), "4294967294:4294967295");
    // Zero is no valid message number, so nothing is left to make a set from.
    EXPECT_FALSE(SequenceSet::of({0, 0}));
    EXPECT_EQ(SequenceSet::all().wireText(), "1:*");

    // Built directly rather than through of, so the ranges stay as given: one reversed, one single
    // and one open-ended.
    SequenceSet copied{{SequenceRange{12, 10}, SequenceRange::single(20), SequenceRange{1, std::nullopt}}};
    // The reversed range 12:10 counts as 10 to 12. The open range adds nothing, not even its
    // start, because its end is unknown on this side.
    EXPECT_EQ(copied.expanded(100), (std::vector<std::uint32_t>{10, 11, 12, 20}));
    SequenceSet huge{{SequenceRange{1, 4294967295u}}};
    // The bound stops the expansion after three numbers, so a range of over four billion never has
    // to be built in memory.
    EXPECT_EQ(huge.expanded(3), (std::vector<std::uint32_t>{1, 2, 3}));
}

} // namespace
} // namespace tolmo::imap::test
