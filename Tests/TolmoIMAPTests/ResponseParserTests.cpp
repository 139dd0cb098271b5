/*
 * Feeds server transcripts to the response parser and compares what comes out, written as one line
 * of text per response or event, with the expected lines. Most transcripts are then parsed again
 * in pieces, because a network read may end at any byte and must not change the result. The later
 * tests cover recovery after malformed lines, the size limits, how much is buffered, and the
 * splitting of very long answers. A FETCH is a run of events between its begin and its end, so a
 * failure inside it is reported as a failed end and not as a separate parse error.
 */
#include "Transcript.h"

#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

using Described = std::vector<std::string>;

// What a Dovecot server says from the greeting to a selected folder.
const std::string dovecotSession = lines({
    "* OK [CAPABILITY IMAP4rev1 SASL-IR LOGIN-REFERRALS ID ENABLE IDLE LITERAL+ AUTH=PLAIN] Dovecot (Debian) "
    "ready.",
    "A1 OK [CAPABILITY IMAP4rev1 IDLE CONDSTORE LIST-STATUS MOVE UIDPLUS] Logged in",
    "* LIST (\\HasNoChildren \\Drafts) \"/\" Drafts",
    "* STATUS Drafts (MESSAGES 0 UIDNEXT 1 UIDVALIDITY 1798682610 UNSEEN 0 HIGHESTMODSEQ 1)",
    "* LIST (\\HasChildren) \"/\" \"Lists/Entw&APw-rfe\"",
    "* STATUS \"Lists/Entw&APw-rfe\" (MESSAGES 12 UIDNEXT 40 UIDVALIDITY 7 UNSEEN 3)",
    "* LIST (\\Noselect) NIL {10}",
    "odd\"name\\x",
    "A2 OK List completed (0.024 + 0.000 + 0.024 secs).",
    "* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)",
    "* OK [PERMANENTFLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft \\*)] Flags permitted.",
    "* 3 EXISTS",
    "* 0 RECENT",
    "* OK [UNSEEN 2] First unseen.",
    "* OK [UIDVALIDITY 1798682612] UIDs valid",
    "* OK [UIDNEXT 4] Predicted next UID",
    "* OK [HIGHESTMODSEQ 18446744073709551615] Highest",
    "A3 OK [READ-ONLY] Examine completed (0.001 + 0.000 secs).",
});

// Response codes without a type of their own come out as "other" with their name. The literal {10}
// covers the ten bytes of odd"name\x, which therefore needs no escapes, and mailbox names keep
// their wire encoding.
TEST(ResponseParser, readsADovecotSessionIntoTypedResponses) {
    EXPECT_EQ(
        parsedWhole(dovecotSession),
        (Described{
            "* OK [CAPABILITY IMAP4rev1 SASL-IR LOGIN-REFERRALS ID ENABLE IDLE LITERAL+ AUTH=PLAIN] Dovecot "
            "(Debian) ready.",
            "A1 OK [CAPABILITY IMAP4rev1 IDLE CONDSTORE LIST-STATUS MOVE UIDPLUS] Logged in",
            "LIST (\\HasNoChildren \\Drafts) / Drafts",
            "STATUS Drafts MESSAGES=0 UIDNEXT=1 UIDVALIDITY=1798682610 UNSEEN=0 HIGHESTMODSEQ=1",
            "LIST (\\HasChildren) / Lists/Entw&APw-rfe",
            "STATUS Lists/Entw&APw-rfe MESSAGES=12 UIDNEXT=40 UIDVALIDITY=7 UNSEEN=3",
            "LIST (\\Noselect) NIL odd\"name\\x",
            "A2 OK List completed (0.024 + 0.000 + 0.024 secs).",
            "FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)",
            "* OK [other PERMANENTFLAGS] Flags permitted.",
            "EXISTS 3",
            "RECENT 0",
            "* OK [other UNSEEN] First unseen.",
            "* OK [UIDVALIDITY 1798682612] UIDs valid",
            "* OK [UIDNEXT 4] Predicted next UID",
            "* OK [HIGHESTMODSEQ absent] Highest",
            "A3 OK [other READ-ONLY] Examine completed (0.001 + 0.000 secs).",
        }));
    // Includes cuts inside the literal, between CR and LF and in the middle of numbers.
    expectSameForEverySplit(dovecotSession);
}

// Gmail from its greeting to a listed account.
const std::string gmailSession = lines({
    "* OK Gimap ready for requests from 192.0.2.7 h12mb401352wrs",
    "+ eyJzdGF0dXMiOiI0MDAiLCJzY2hlbWVzIjoiQmVhcmVyIiwic2NvcGUiOiJodHRwczovL21haWwuZ29vZ2xlLmNvbS8ifQ==",
    "A1 NO [AUTHENTICATIONFAILED] Invalid credentials (Failure)",
    "* CAPABILITY IMAP4rev1 UNSELECT IDLE NAMESPACE QUOTA ID XLIST CHILDREN X-GM-EXT-1 UIDPLUS "
    "COMPRESS=DEFLATE "
    "ENABLE MOVE CONDSTORE ESEARCH UTF8=ACCEPT LIST-EXTENDED LIST-STATUS LITERAL- SPECIAL-USE "
    "APPENDLIMIT=35651584",
    "A2 OK user@example.org authenticated (Success)",
    "* LIST (\\HasNoChildren) \"/\" \"INBOX\"",
    "* STATUS \"INBOX\" (MESSAGES 3521 UNSEEN 12 UIDNEXT 40211 UIDVALIDITY 1 HIGHESTMODSEQ 6021113)",
    "* LIST (\\HasChildren \\Noselect) \"/\" \"[Gmail]\"",
    "* LIST (\\All \\HasNoChildren) \"/\" \"[Gmail]/All Mail\"",
    "* STATUS \"[Gmail]/All Mail\" (MESSAGES 120334 UNSEEN 40 UIDNEXT 300112 UIDVALIDITY 11 HIGHESTMODSEQ "
    "6021113)",
    "* LIST (\\HasNoChildren \\Sent) \"/\" \"[Gmail]/Gesendet &- Entw&APw-rfe\"",
    "A3 OK Success",
});

// STATUS items are described in a fixed order whatever the server's: here UNSEEN is sent before
// UIDNEXT but appears after UIDVALIDITY. Quotes around a name are gone from the result, so "INBOX"
// and INBOX read alike.
TEST(ResponseParser, readsAGmailSession) {
    EXPECT_EQ(
        parsedWhole(gmailSession),
        (Described{
            "* OK Gimap ready for requests from 192.0.2.7 h12mb401352wrs",
            "+ "
            "eyJzdGF0dXMiOiI0MDAiLCJzY2hlbWVzIjoiQmVhcmVyIiwic2NvcGUiOiJodHRwczovL21haWwuZ29vZ2xlLmNvbS8ifQ="
            "=",
            "A1 NO [other AUTHENTICATIONFAILED] Invalid credentials (Failure)",
            "CAPABILITY IMAP4rev1 UNSELECT IDLE NAMESPACE QUOTA ID XLIST CHILDREN X-GM-EXT-1 UIDPLUS "
            "COMPRESS=DEFLATE ENABLE MOVE CONDSTORE ESEARCH UTF8=ACCEPT LIST-EXTENDED LIST-STATUS LITERAL- "
            "SPECIAL-USE APPENDLIMIT=35651584",
            "A2 OK user@example.org authenticated (Success)",
            "LIST (\\HasNoChildren) / INBOX",
            "STATUS INBOX MESSAGES=3521 UIDNEXT=40211 UIDVALIDITY=1 UNSEEN=12 HIGHESTMODSEQ=6021113",
            "LIST (\\HasChildren \\Noselect) / [Gmail]",
            "LIST (\\All \\HasNoChildren) / [Gmail]/All Mail",
            "STATUS [Gmail]/All Mail MESSAGES=120334 UIDNEXT=300112 UIDVALIDITY=11 UNSEEN=40 "
            "HIGHESTMODSEQ=6021113",
            "LIST (\\HasNoChildren \\Sent) / [Gmail]/Gesendet &- Entw&APw-rfe",
            "A3 OK Success",
        }));
    expectSameForEverySplit(gmailSession);
}

// Gmail's shapes: X-GM-EXT-1 attributes with 64-bit ids, labels, bodies as literals, flag updates.
const std::string gmailFetch = lines({
    "* 1 FETCH (X-GM-THRID 1278455344230334865 X-GM-MSGID 18446744073709551615 X-GM-LABELS (\\Inbox "
    "\\Important "
    "\"[Gmail]/Sent Mail\" {3}",
    "a b) UID 4 MODSEQ (12345) FLAGS (\\Seen $Phishing) INTERNALDATE \" 7-Mar-2025 09:15:02 +0100\" "
    "RFC822.SIZE "
    "2301 BODY[HEADER] {37}",
    "Subject: Hello\r\nFrom: a@example.org",
    " BODYSTRUCTURE (\"TEXT\" \"PLAIN\" (\"CHARSET\" \"UTF-8\") NIL NIL \"7BIT\" 1210 25 NIL NIL NIL NIL))",
    "* 2 FETCH (FLAGS (\\Flagged))",
    "* 3 FETCH (UID 9 BODY[] {0}",
    " BODY[1.2.HEADER.FIELDS (From \"To\")]<0> \"partial\" BODY[TEXT] NIL BINARY[1] ~{2}",
    "xy ENVELOPE (\"Fri, 7 Mar 2025\" \"S\" ((NIL NIL \"a\" \"b.org\")) NIL NIL NIL NIL NIL NIL \"<id@b>\"))",
    "A7 OK Success",
});

// The literal {37} is 14 bytes of subject, 2 of line end, 19 of sender and the 2 of the line end
// that lines adds, which is why BYTES ends in CR LF. A quoted section value is streamed like a
// literal, with its length of 7, and NIL looks like an empty one: BEGIN with size 0 and END, with
// no BYTES between. The message id keeps the full unsigned 64-bit range.
TEST(ResponseParser, streamsFetchAttributesAndSectionsAsEvents) {
    EXPECT_EQ(parsedWhole(gmailFetch), (Described{
                                           "FETCH 1",
                                           "  X-GM-THRID 1278455344230334865",
                                           "  X-GM-MSGID 18446744073709551615",
                                           "  other X-GM-LABELS",
                                           "  UID 4",
                                           "  other MODSEQ",
                                           "  FLAGS (\\Seen $Phishing)",
                                           "  INTERNALDATE 07-Mar-2025 09:15:02 +0100",
                                           "  RFC822.SIZE 2301",
                                           "  BEGIN BODY[HEADER] 37",
                                           "  BYTES Subject: Hello\r\nFrom: a@example.org\r\n",
                                           "  END",
                                           "  BODYSTRUCTURE TEXT/PLAIN",
                                           "FETCH END",
                                           "FETCH 2",
                                           "  FLAGS (\\Flagged)",
                                           "FETCH END",
                                           "FETCH 3",
                                           "  UID 9",
                                           "  BEGIN BODY[] 0",
                                           "  END",
                                           "  BEGIN BODY[1.2.HEADER.FIELDS (From To)]<0> 7",
                                           "  BYTES partial",
                                           "  END",
                                           "  BEGIN BODY[TEXT] 0",
                                           "  END",
                                           "  BEGIN BINARY[1] 2",
                                           "  BYTES xy",
                                           "  END",
                                           "  other ENVELOPE",
                                           "FETCH END",
                                           "A7 OK Success",
                                       }));
    expectSameForEverySplit(gmailFetch);
}

// COPYUID comes both untagged, before the EXPUNGE, and on the tagged line, as a move may report it
// either way. The uid sets pair up by position: 10, 11, 12 and 20 go with 100 to 103.
const std::string writerAndIdleAnswers = lines({
    "* OK [COPYUID 7 10:12,20 100:103] Moved UIDs.",
    "* 2 EXPUNGE",
    "A4 OK [COPYUID 7 30 104] Move completed",
    "A5 OK [APPENDUID 41 77] Append completed.",
    "A6 OK [APPENDUID 41 77:78] Append completed.",
    "* VANISHED (EARLIER) 41,43:116,118",
    "* VANISHED 5",
    "+ idling",
    "* OK Still here",
    "* 4 EXISTS",
    "A8 OK Idle completed (0.001 + 9.2 secs).",
    "* SEARCH 2 84 882",
    "* SEARCH",
    "* SEARCH 5 (MODSEQ 917162500)",
    "* CAPABILITY IMAP4rev1 literal+ X-GM-EXT-1",
    "* ENABLED CONDSTORE",
    "* BYE Logging out",
    "A9 NO [ALERT] Mailbox is full",
    "A10 BAD Error in IMAP command",
});

// A SEARCH without numbers still gives a response, so a caller can tell "nothing found" from "no
// answer". The MODSEQ behind the numbers is dropped, and ENABLED is recognised as a response but
// not read further.
TEST(ResponseParser, readsCodesVanishedSearchAndStatusResponses) {
    EXPECT_EQ(parsedWhole(writerAndIdleAnswers), (Described{
                                                     "* OK [COPYUID 7 10:12,20 100:103] Moved UIDs.",
                                                     "EXPUNGE 2",
                                                     "A4 OK [COPYUID 7 30 104] Move completed",
                                                     "A5 OK [APPENDUID 41 77] Append completed.",
                                                     "A6 OK [APPENDUID 41 77:78] Append completed.",
                                                     "VANISHED (EARLIER) 41,43:116,118",
                                                     "VANISHED 5",
                                                     "+ idling",
                                                     "* OK Still here",
                                                     "EXISTS 4",
                                                     "A8 OK Idle completed (0.001 + 9.2 secs).",
                                                     "SEARCH 2 84 882",
                                                     "SEARCH",
                                                     "SEARCH 5",
                                                     "CAPABILITY IMAP4rev1 literal+ X-GM-EXT-1",
                                                     "other ENABLED",
                                                     "* BYE Logging out",
                                                     "A9 NO [other ALERT] Mailbox is full",
                                                     "A10 BAD Error in IMAP command",
                                                 }));
    expectSameForEverySplit(writerAndIdleAnswers);
}

// Mod-sequences are taken up to 9223372036854775807, the largest signed 64-bit value. One more
// makes the value absent, while the rest of the line still counts. For UIDVALIDITY the edge is
// 4294967295, and one more turns the whole code into "other".
TEST(ResponseParser, readsTheEdgesOfNumbersAndStatusText) {
    struct Case {
        std::string line;
        // Only the first response of the line is compared, so for a FETCH this is its opening
        // event.
        std::string described;
    };
    // STATUS items the parser does not know, such as SIZE, are skipped without losing those after
    // them. A mailbox id with a character outside its alphabet is dropped in the same way, and in
    // a response code it makes the code "other". Status words match in any case: "ok" is read as
    // OK.
    const Case cases[] = {
        {"* OK [HIGHESTMODSEQ 9223372036854775807] x", "* OK [HIGHESTMODSEQ 9223372036854775807] x"},
        {"* OK [HIGHESTMODSEQ 9223372036854775808] x", "* OK [HIGHESTMODSEQ absent] x"},
        {"* STATUS INBOX (HIGHESTMODSEQ 9223372036854775808 MESSAGES 1)", "STATUS INBOX MESSAGES=1"},
        {"* STATUS INBOX (MESSAGES 5 SIZE 1234 MAILBOXID (F1234) UIDVALIDITY 3) ",
         "STATUS INBOX MESSAGES=5 UIDVALIDITY=3 MAILBOXID=F1234"},
        {"* OK [MAILBOXID (F2212ea87-6097-4256_9d51)] Ok", "* OK [MAILBOXID F2212ea87-6097-4256_9d51] Ok"},
        {"* OK [MAILBOXID (F1+2)] odd", "* OK [other MAILBOXID] odd"},
        {"* OK [MAILBOXID F12] odd", "* OK [other MAILBOXID] odd"},
        {"* STATUS INBOX (MAILBOXID (a.b) MESSAGES 2 UIDVALIDITY 3)",
         "STATUS INBOX MESSAGES=2 UIDVALIDITY=3"},
        {"* OK [UIDVALIDITY 4294967295] max", "* OK [UIDVALIDITY 4294967295] max"},
        {"* OK [UIDVALIDITY 4294967296] too big", "* OK [other UIDVALIDITY] too big"},
        {"* OK [UIDNEXT x] odd", "* OK [other UIDNEXT] odd"},
        {"A1 OK", "A1 OK"},
        {"A1 ok [CAPABILITY] done", "A1 OK [CAPABILITY] done"},
        {"* PREAUTH [CAPABILITY IMAP4rev1] Logged in as x",
         "* PREAUTH [CAPABILITY IMAP4rev1] Logged in as x"},
        {"* 4294967295 EXISTS", "EXISTS 4294967295"},
        {"* 5 UIDFETCH (FLAGS ())", "UIDFETCH 5"},
        {"+", "+ "},
        {"+ dGVzdA==", "+ dGVzdA=="},
        {"* LIST () \"\\\\\" [Gmail]/All", "LIST () \\ [Gmail]/All"},
        {"* LIST (\\Subscribed) \".\" INBOX (\"CHILDINFO\" (\"SUBSCRIBED\"))", "LIST (\\Subscribed) . INBOX"},
        {"* 1 FETCH (UID 3 FLAGS ())", "FETCH 1"},
        // Escapes on either side of an eight-byte boundary.
        {"* STATUS \"abcdefg\\\"hijklmno\\\\pq\\\"\" (MESSAGES 1)",
         "STATUS abcdefg\"hijklmno\\pq\" MESSAGES=1"},
    };
    for (const Case& c : cases) {
        auto result = parsedWhole(lines({c.line}));
        // Stops here when nothing was parsed, since front on an empty vector is undefined.
        ASSERT_FALSE(result.empty()) << c.line;
        EXPECT_EQ(result.front(), c.described) << c.line;
    }
    // A date the server wrote wrongly is passed over: the message then has no date, rather than a wrong one.
    for (std::string date :
         {"17-Jul-1996 02:44:25 +-100", "17-Jux-1996 02:44:25 +0000", "32-Jul-1996 02:44:25 +0000",
          "17-Jul-1996 02:44:25 +0075", "17-Jul-1996 02:44 +0000"})
        EXPECT_EQ(parsedWhole(lines({"* 1 FETCH (INTERNALDATE \"" + date + "\")"})),
                  (Described{"FETCH 1", "  other INTERNALDATE", "FETCH END"}))
            << date;
    // A day padded with a blank, a bare one, a lower-case month and a doubled blank all give the
    // same date. Index 1 is the event after "FETCH 1".
    for (std::string date : {" 1-Jan-2000 00:00:00 -1130", "1-Jan-2000 00:00:00 -1130",
                             "01-jan-2000 00:00:00 -1130", "1-Jan-2000  00:00:00 -1130"})
        EXPECT_EQ(parsedWhole(lines({"* 1 FETCH (INTERNALDATE \"" + date + "\")"}))[1],
                  "  INTERNALDATE 01-Jan-2000 00:00:00 -1130")
            << date;
}

// After an error the parser skips to the end of the broken response and goes on with the next, so
// one bad line costs no other answer. The events a FETCH gave before the error stand, and the
// failed end tells the consumer to discard or repeat the message.
TEST(ResponseParser, turnsGarbageIntoParseErrorsOrFailedFetchEndsAndGoesOnWithTheNextLine) {
    struct Case {
        std::string bytes;
        Described described;
    };
    // For UIDFETCH the leading number is itself the UID, so the failure names 9 twice although no
    // UID attribute was read. The string with a NUL needs its length of 19 spelled out, as a C
    // string would end at the NUL: 10 bytes up to "nul", 2 of line end, 5 of "A3 OK" and 2 more.
    const Case cases[] = {
        {lines({"hello world", "A1 OK fine"}),
         {"PARSE ERROR a tagged response without OK, NO or BAD", "A1 OK fine"}},
        // Inside a FETCH the message's response ends as failed, with its number and the UID once read.
        {lines({"* 12 FETCH (UID x)", "* 1 EXISTS"}),
         {"FETCH 12", "FETCH FAILED 12: expected a number", "EXISTS 1"}},
        {lines({"* 1 FETCH (UID 99999999999)", "A1 OK"}),
         {"FETCH 1", "FETCH FAILED 1: number too large", "A1 OK"}},
        {lines({"* 7 FETCH (UID 12 FLAGS (\\Seen) RFC822.SIZE ?) BODY[] {3}", "abc)", "* 8 FETCH (UID 13)"}),
         {"FETCH 7", "  UID 12", "  FLAGS (\\Seen)", "FETCH FAILED 7 UID 12: expected a number", "FETCH 8",
          "  UID 13", "FETCH END"}},
        {lines({"* 9 UIDFETCH (FLAGS () NOPE[)", "A1 OK"}),
         {"UIDFETCH 9", "  FLAGS ()", "FETCH FAILED 9 UID 9: expected \" \"", "A1 OK"}},
        {lines({"* 3 FETCH (UID 4", "* 4 FETCH (UID 5)"}),
         {"FETCH 3", "  UID 4", "FETCH FAILED 3 UID 4: expected \" \"", "FETCH 4", "  UID 5", "FETCH END"}},
        {lines({"* 1 FETCH x", "A1 OK"}), {"PARSE ERROR expected \"(\"", "A1 OK"}},
        {lines({"* LIST () \"ab\" INBOX", "A1 OK"}),
         {"PARSE ERROR a hierarchy delimiter of more than one character", "A1 OK"}},
        {lines({"* STATUS \"unterminated", "A1 OK"}), {"PARSE ERROR line end in a quoted string", "A1 OK"}},
        // The literal of a line passed over is passed over with it, CR LF inside included.
        {lines({"* 1 FETCH (BOGUS[ {4}", "\r\nx) {3}", "abc", "A1 OK"}),
         {"FETCH 1", "FETCH FAILED 1: expected \" \"", "A1 OK"}},
        {lines({"* 1 FETCH (BODY[NOPE] {2}", "xy)", "A2 OK"}),
         {"FETCH 1", "FETCH FAILED 1: unknown section NOPE", "A2 OK"}},
        // A header of more digits than any size is not taken as one, whatever the split.
        {lines({"hello (x{0000000000000000000000003}", "abc", "A1 OK"}),
         {"PARSE ERROR expected a word", "PARSE ERROR expected \" \"", "A1 OK"}},
        {lines({"* 1 FETCH (X-GM-LABELS ((((", "A2 OK"}),
         {"FETCH 1", "FETCH FAILED 1: line end inside a list", "A2 OK"}},
        {std::string("* OK \0 nul\r\nA3 OK\r\n", 19), {std::string("* OK \0 nul", 10), "A3 OK"}},
        {lines({"* OK [ALERT unclosed", "A3 OK"}), {"PARSE ERROR response code without \"]\"", "A3 OK"}},
        {lines({"", "* 2 EXISTS"}), {"EXISTS 2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsedWhole(c.bytes), c.described) << c.bytes;
        // Recovery must not depend on the split either: a cut inside a skipped literal must not
        // let its remaining bytes be read as a response.
        expectSameForEverySplit(c.bytes);
    }
}

// An ENVELOPE is passed over unread: its end is found past parentheses and quotes inside strings and
// literals, and "{" begins a literal only where an item begins.
TEST(ResponseParser, passesOverAnUnreadValueToWhatFollowsIt) {
    struct Case {
        // Placed between "ENVELOPE " and " UID 5)", so a value whose end is found too early or too
        // late also spoils the UID after it.
        std::string envelope;
        std::string after; // what is described after the FETCH's number
    };
    // What follows when the end was found correctly, as lines joined by line feeds that the loop
    // below takes apart.
    const std::string read = "  other ENVELOPE\n  UID 5\nFETCH END";
    // In the second case {5} covers )")(" and {3} covers (((, none of which may count as nesting.
    // In "a{3}" the brace stands inside an atom and begins no literal. In the last case {3} takes
    // "ab" and the blank after it, so the closing parenthesis behind "UID 5" ends only the inner
    // list, and the line ends with the outer one open.
    const Case cases[] = {
        {"(\"a long name (with) \\\"quotes\\\" and ) or ( inside\" NIL ((\"x\\\\\" NIL \"y\" \"z.org\")))", read},
        {"({5}\r\n)\")(\" \"s\"{3}\r\n((( NIL)", read},
        {"((\"a name long enough to span a few reads, with (( inside\" NIL \"y\" \"z.org\") NIL)", read},
        {"(NIL {2}\r\nab{2}\r\n))" + std::string(40, ' ') + "\"x\")", read},
        {"(a{3} b~{2} ~c \"\\(\" ~{1}\r\n))", read},
        {std::string(40, '(') + "NIL" + std::string(40, ')'), read},
        {"(\"Mon, 01 Jan 2024\" NIL \x01 NIL)", "FETCH FAILED 1 UID 4: unexpected character in a value"},
        {"(\"Mon, 01 Jan 2024\" NIL \x7f)", "FETCH FAILED 1 UID 4: unexpected character in a value"},
        // What follows the line end is the next response.
        {"((\"a\" NIL \"b\" \"c\")\r\n)",
         "FETCH FAILED 1 UID 4: line end inside a list\nPARSE ERROR expected a tag"},
        {"((\"a\\\r\n\" NIL)", "FETCH FAILED 1 UID 4: line end in a quoted string\nPARSE ERROR expected a tag"},
        {"((NIL {3}\r\nab", "FETCH FAILED 1 UID 4: line end inside a list"},
    };
    for (const Case& c : cases) {
        const std::string stream = "* 1 FETCH (UID 4 ENVELOPE " + c.envelope + " UID 5)\r\nA1 OK\r\n";
        std::string described = "FETCH 1\n  UID 4\n" + c.after + "\nA1 OK";
        Described expected;
        // Splits at line feeds. Once find gives npos, substr takes the rest and at becomes npos
        // too, which ends the loop after the last piece.
        for (std::size_t at = 0, end; at != std::string::npos; at = end == std::string::npos ? end : end + 1) {
            end = described.find('\n', at);
            expected.push_back(described.substr(at, end - at));
        }
        EXPECT_EQ(parsedWhole(stream), expected) << stream;
        expectSameForEverySplit(stream);
    }
}

// A keyword is an atom, and "[" is an atom character.
TEST(ResponseParser, readsKeywordsWithABracket) {
    // The opposite bracket is not an atom character here: foo]bar makes its whole FLAGS line a
    // parse error, and the tagged line after it is read as usual. The "[" inside PERMANENTFLAGS
    // does not open a nested code, so the first "]" still closes it.
    const std::string session = lines({
        "* FLAGS (\\Seen foo[bar $Tag[ \\Answered)",
        "* OK [PERMANENTFLAGS (\\Seen foo[bar \\*)] Flags permitted.",
        "* 1 FETCH (FLAGS (\\Seen foo[bar) UID 5)",
        "* LIST (\\HasNoChildren x[y) \"/\" INBOX",
        "* FLAGS (\\Seen foo]bar)",
        "A1 OK done",
    });
    EXPECT_EQ(parsedWhole(session), (Described{
                                        "FLAGS (\\Seen foo[bar $Tag[ \\Answered)",
                                        "* OK [other PERMANENTFLAGS] Flags permitted.",
                                        "FETCH 1",
                                        "  FLAGS (\\Seen foo[bar)",
                                        "  UID 5",
                                        "FETCH END",
                                        "LIST (\\HasNoChildren x[y) / INBOX",
                                        "PARSE ERROR expected a flag",
                                        "A1 OK done",
                                    }));
    expectSameForEverySplit(session);
}

// Escapes nothing, so the text must hold no quote or backslash.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A single part of a BODYSTRUCTURE. The number only makes the file name differ; the type and the
// disposition are what the description shows, as "application/pdf attachment".
std::string attachmentPart(int n) {
    std::string name = quoted("scan-" + std::to_string(n) + ".pdf");
    return "(\"application\" \"pdf\" (\"name\" " + name +
           ") NIL NIL \"base64\" 48213 NIL (\"attachment\" (\"filename\" " + name + ")) NIL NIL)";
}

// An address list in ENVELOPE form, each address being name, route, mailbox and host. A count of 0
// would give "()", not the NIL used for an absent list.
std::string recipients(int count) {
    std::string list = "(";
    for (int n = 0; n < count; ++n)
        list += "(" + quoted("Recipient number " + std::to_string(n)) + " NIL " +
                quoted("r" + std::to_string(n)) + " \"example.org\")";
    return list + ")";
}

// What real mail holds: elements of many kilobytes parse whole, whatever the split.
TEST(ResponseParser, parsesTheSizesOfRealMailWhole) {
    std::string manyAttachments = "(";
    std::string described = "  BODYSTRUCTURE mixed[";
    for (int n = 0; n < 250; ++n) {
        manyAttachments += attachmentPart(n);
        described += (n ? ", " : "") + std::string("application/pdf attachment");
    }
    // The subtype after the parts makes this a multipart, described as "mixed[...]" with its 250
    // children in order.
    manyAttachments += " \"mixed\" (\"boundary\" \"b\") NIL NIL NIL)";
    described += "]";
    std::string keywords;
    for (int n = 0; n < 700; ++n)
        keywords += " $Project" + std::to_string(n);
    // Each round adds 8 bytes, as the two umlaut-like letters take two each, so 750 rounds give
    // exactly 6000. The literal's header must count bytes, not characters. The string is cut
    // before "e" because that letter would otherwise be read as part of the hex escape.
    std::string subject;
    while (subject.size() < 6000)
        subject += "Gr\xc3\xbc\xc3\x9f"
                   "e ";
    std::string envelope = "ENVELOPE (\"Fri, 7 Mar 2025 09:15:02 +0100\" {" + std::to_string(subject.size()) +
                           "}\r\n" + subject + " " + recipients(1) + " NIL NIL " + recipients(300) +
                           " NIL NIL NIL \"<id@example.org>\")";
    // Guards on the test data: were it to shrink below these sizes, the checks after it would pass
    // without exercising large elements.
    ASSERT_GT(manyAttachments.size(), 30000u);
    ASSERT_GT(envelope.size(), 13000u + 6000u);
    ASSERT_GT(keywords.size(), 8192u);

    const std::string stream = lines({
        "* FLAGS (\\Seen" + keywords + ")",
        "* OK [PERMANENTFLAGS (\\Seen" + keywords + " \\*)] Flags permitted.",
        "* 4 FETCH (UID 9 " + envelope + " BODYSTRUCTURE " + manyAttachments + " RFC822.SIZE 9688311)",
        "A1 OK done",
    });
    auto parsed = parsedWhole(stream);
    // Two responses before the FETCH, its begin, four attributes and its end, and the tagged line
    // make nine.
    ASSERT_EQ(parsed.size(), 9u) << testing::PrintToString(parsed);
    EXPECT_TRUE(parsed[0].ends_with("$Project699)"));
    EXPECT_EQ(Described(parsed.begin() + 1, parsed.end()),
              (Described{"* OK [other PERMANENTFLAGS] Flags permitted.", "FETCH 4", "  UID 9",
                         "  other ENVELOPE", described, "  RFC822.SIZE 9688311", "FETCH END", "A1 OK done"}));
    EXPECT_EQ(parsedByteByByte(stream), parsed);
    // Steps of 331 bytes, as each split parses the whole stream again and trying every one would
    // take far too long at this size.
    for (std::size_t split = 1; split < stream.size(); split += 331)
        EXPECT_EQ(parsedSplitAt(stream, split), parsed) << split;
}

// The limits are named values; at each edge the element or literal is taken, one byte more is refused.
TEST(ResponseParser, boundsBufferedElementsAndLiteralsAtTheirNamedLimits) {
    const std::size_t elementBytes = ParserLimits::defaultElementBytes;
    const std::size_t literalBytes = ParserLimits::defaultLiteralBytes;
    // The 7 bytes taken off are "* OK " and the line end, so the limit is met by the response as a
    // whole and not just by its text.
    auto statusLine = [](std::size_t bytes) { // a whole response of `bytes`, its line end included
        return "* OK " + std::string(bytes - 7, 'x') + "\r\n";
    };
    // The 15 bytes taken off are the 14 of " X-GM-LABELS (" and the closing parenthesis.
    auto labels = [](std::size_t bytes) { // one FETCH attribute of `bytes`, the blank before it included
        return " X-GM-LABELS (" + std::string(bytes - 15, 'l') + ")";
    };
    auto mailbox = [](std::size_t size) {
        return "* LIST () \"/\" {" + std::to_string(size) + "}\r\n" + std::string(size, 'm') + "\r\n";
    };
    const std::string tooLarge = "a response element larger than " + std::to_string(elementBytes) + " bytes";

    EXPECT_EQ(parsedWhole(statusLine(elementBytes) + "A1 OK\r\n").size(), 2u);
    // The lines around the refused one show that nothing before it is lost and that reading
    // resumes right behind it.
    EXPECT_EQ(parsedWhole("A0 OK\r\n" + statusLine(elementBytes + 1) + "A1 OK\r\n"),
              (Described{"A0 OK", "PARSE ERROR " + tooLarge, "A1 OK"}));
    EXPECT_EQ(parsedWhole("* 2 FETCH (UID 3" + labels(elementBytes) + " UID 3)\r\nA1 OK\r\n"),
              (Described{"FETCH 2", "  UID 3", "  other X-GM-LABELS", "  UID 3", "FETCH END", "A1 OK"}));
    // The UID read before the oversized attribute still reaches the failed end, while the UID
    // after it is skipped with the rest of the line.
    EXPECT_EQ(parsedWhole("* 2 FETCH (UID 3" + labels(elementBytes + 1) + " UID 3)\r\n* 3 EXISTS\r\n"),
              (Described{"FETCH 2", "  UID 3", "FETCH FAILED 2 UID 3: " + tooLarge, "EXISTS 3"}));

    EXPECT_TRUE(parsedWhole(mailbox(literalBytes)).at(0).starts_with("LIST () / mmm"));
    // A literal refused at its header is passed over whole: nothing inside it is read as a response.
    std::string spoof = "\r\nA9 OK spoofed\r\n";
    // One byte above the limit: the spoofed line comes first in the literal and filler brings it
    // up to the declared size. It starts with a line end, so a parser that gave up at the header
    // and looked for the next line would take "A9 OK" for a real answer.
    std::string refused = "* LIST () \"/\" {" + std::to_string(literalBytes + 1) + "}\r\n" + spoof +
                          std::string(literalBytes + 1 - spoof.size(), 'm') + "\r\nA1 OK\r\n";
    EXPECT_EQ(
        parsedWhole(refused),
        (Described{"PARSE ERROR literal larger than " + std::to_string(literalBytes) + " bytes", "A1 OK"}));
    // Whatever the split, also right after the header's "}".
    ParserLimits small;
    // A small limit keeps the stream short enough to try every split; the header's 65 is again one
    // byte above it.
    small.literalBytes = 64;
    std::string refusedSmall =
        "* LIST () \"/\" {65}\r\n" + spoof + std::string(65 - spoof.size(), 'm') + "\r\nA1 OK\r\n";
    EXPECT_EQ(parsedWhole(refusedSmall, small),
              (Described{"PARSE ERROR literal larger than 64 bytes", "A1 OK"}));
    expectSameForEverySplit(refusedSmall, small);

    for (const std::string& stream : {statusLine(elementBytes + 1), mailbox(literalBytes), refused})
        for (std::size_t read : {1000u, 65536u}) {
            // A fresh parser and output for each read size, since a parser keeps state between
            // calls to feed. With reads of 1000 bytes the limits are crossed in the middle of a
            // stream of reads, and with 65536 in far fewer.
            ResponseParser parser;
            std::vector<Response> out;
            for (std::size_t at = 0; at < stream.size(); at += read)
                parser.feed(spanOf(std::string_view(stream).substr(at, read)), out);
            EXPECT_EQ(tolmo::imap::test::described(out), parsedWhole(stream)) << read;
        }
}

TEST(ResponseParser, streamsSectionsWithoutBufferingThem) {
    std::string bigBody = "* 1 FETCH (BODY[] {100000}\r\n" + std::string(100000, 'b') + ")\r\n";
    ResponseParser parser;
    std::vector<Response> out;
    std::size_t streamed = 0, mostBuffered = 0;
    // The opening up to the literal's line end is 28 bytes, so the first read already reaches the
    // section. The last read starts inside the body and also holds the closing parenthesis, so no
    // read ends in the middle of an attribute and the buffer can be expected empty after each.
    for (std::size_t at = 0; at < bigBody.size(); at += 1000) {
        parser.feed(spanOf(std::string_view(bigBody).substr(at, 1000)), out);
        mostBuffered = std::max(mostBuffered, parser.bufferedBytes());
    }
    for (const Response& r : out)
        if (auto* chunk = std::get_if<StreamingBytes>(&r))
            streamed += chunk->bytes.size();
    EXPECT_EQ(streamed, 100000u);
    EXPECT_TRUE(std::holds_alternative<FetchEnd>(out.back()));
    // Takes the highest value seen after any read, not the final one, which would be 0 even if the
    // body had been held back until its end.
    EXPECT_EQ(mostBuffered, 0u) << "section bytes are handed on as they come";
}

// An element that trickles in is not parsed again at every byte that might end it: a structure of a
// few hundred kilobytes fed a byte at a time would otherwise take many minutes.
TEST(ResponseParser, staysLinearWhenALargeElementTrickles) {
    std::string structure = "(";
    while (structure.size() < 300000)
        structure += attachmentPart(int(structure.size()));
    structure += " \"mixed\" NIL NIL NIL NIL)";
    // Every literal brings a line end that might be the end of the response, so this chain offers
    // tens of thousands of false ends. Starting over from the beginning at each would make the
    // work grow with the square of the length.
    std::string chain = "* LIST () \"/\" {1}\r\nm";
    while (chain.size() < 300000)
        chain += " {1}\r\nx";
    for (const std::string& stream :
         {"* 1 FETCH (BODYSTRUCTURE " + structure + " UID 4)\r\nA1 OK\r\n", chain + "\r\nA1 OK\r\n"}) {
        auto whole = parsedWhole(stream);
        EXPECT_EQ(whole.back(), "A1 OK");
        EXPECT_FALSE(whole.front().starts_with("PARSE ERROR")) << whole.front();
        // No time is measured: a parser that starts over at each byte gives the same result but
        // makes this test run for a very long time.
        EXPECT_EQ(parsedByteByByte(stream), whole);
    }
}

TEST(ResponseParser, neverTrustsADeclaredSizeAndSkipsEndlessGarbageWithoutBuffering) {
    ResponseParser parser;
    std::vector<Response> out;
    // The declared size is the largest unsigned 64-bit value. It is passed on as announced, while
    // only the three bytes that arrived are given out, so memory must follow the bytes received
    // and not the header.
    parser.feed(spanOf("* 1 FETCH (BODY[] {18446744073709551615}\r\nabc"), out);
    EXPECT_EQ(described(out), (Described{"FETCH 1", "  BEGIN BODY[] 18446744073709551615", "  BYTES abc"}));

    ResponseParser garbage;
    std::vector<Response> none;
    std::string noise(100000, 'z');
    // Three million bytes without a line end.
    for (int i = 0; i < 30; ++i)
        garbage.feed(spanOf(noise), none);
    // The small margin allows for a few bytes beyond the element limit; what matters is that the
    // buffer does not grow with the input.
    EXPECT_LE(garbage.bufferedBytes(), ParserLimits::defaultElementBytes + 32u);
    // One error for the whole run of garbage, not one per call to feed.
    EXPECT_EQ(described(none), (Described{"PARSE ERROR a response element larger than " +
                                          std::to_string(ParserLimits::defaultElementBytes) + " bytes"}));
}

TEST(ResponseParser, givesAVeryLongSearchOrVanishedInBoundedPiecesWithoutAnEmptyOne) {
    std::string line = "* SEARCH";
    for (int n = 1; n <= 10000; ++n)
        line += " " + std::to_string(n);
    ResponseParser parser;
    auto out = parser.feed(spanOf(lines({line, "A1 OK"})));
    std::vector<std::uint32_t> numbers;
    std::size_t pieces = 0;
    for (const Response& r : out)
        if (auto* search = std::get_if<SearchResponse>(&r)) {
            ++pieces;
            EXPECT_LE(search->numbers.size(), 4096u);
            numbers.insert(numbers.end(), search->numbers.begin(), search->numbers.end());
        }
    // 10000 numbers in pieces of at most 4096: 4096, 4096 and 1808. Joined in order they must give
    // back every number, which the size and the last value check.
    EXPECT_EQ(pieces, 3u);
    ASSERT_EQ(numbers.size(), 10000u);
    EXPECT_EQ(numbers.back(), 10000u);

    // Pieces of exactly the bound end the answer: no empty piece after them.
    for (std::size_t count : {4096u, 8192u, 8193u}) {
        std::string vanished = "* VANISHED (EARLIER) ";
        for (std::size_t n = 1; n <= count; ++n)
            vanished += (n > 1 ? "," : "") + std::to_string(2 * n) + ":" + std::to_string(2 * n + 1);
        std::vector<std::size_t> pieces;
        for (const Response& r : ResponseParser().feed(spanOf(lines({vanished, "A1 OK"}))))
            if (auto* piece = std::get_if<VanishedResponse>(&r)) {
                EXPECT_TRUE(piece->earlier);
                pieces.push_back(piece->uids.ranges.size());
            }
        // Full pieces first, then the remainder if there is one: 8192 gives two of 4096 and
        // nothing more, 8193 gives the same two and a piece of 1.
        std::vector<std::size_t> expected(count / 4096, 4096u);
        if (count % 4096)
            expected.push_back(count % 4096);
        EXPECT_EQ(pieces, expected) << count;
    }
}

} // namespace
} // namespace tolmo::imap::test
