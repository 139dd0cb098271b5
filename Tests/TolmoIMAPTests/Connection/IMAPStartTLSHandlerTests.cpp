// The plain phase of a STARTTLS connection, read by read: what the client writes in the clear, and how
// each way a server can go wrong before TLS ends the negotiation.

#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoIMAP/Connection/IMAPStartTLSHandler.h"

#include <gtest/gtest.h>

namespace tolmo::imap {
namespace {

using Step = IMAPStartTLSHandler::Step;

struct Outcome {
    std::string sent;     // everything the client wrote, in order
    bool secured = false; // the go-ahead came with nothing after it
    // What followed the go-ahead in the same read. When it is not empty, `secured` stays false.
    std::string leftover;
    std::string failure; // "kind: text" of the error, empty when none
};

// Flattens an error into one string, so the tables below can compare kind and text at once.
std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const IMAPSessionError& session) {
        // Indexed by the numeric value of the error's kind, so the names must stay in the order of
        // that enumeration; a kind inserted in the middle there would shift the names after it.
        const char* names[] = {"signInRefused",       "commandFailed",   "greetingRefused",
                               "missingUIDValidity",  "idleUnavailable", "closed",
                               "startTLSUnavailable", "loginDisabled",   "tokenHostRefused"};
        // The colon appears only when there is a text: "commandFailed: BAD what", but plain
        // "startTLSUnavailable".
        return std::string(names[int(session.kind())]) +
               (session.text().empty() ? "" : ": " + session.text());
    } catch (const std::exception& other) {
        return other.what();
    }
}

// Feeds one new handler a series of reads, each string being the bytes of one read, and gathers
// what it wants done. A string may hold half a line or several lines, which is how the tests
// choose where reads are split.
Outcome negotiate(std::vector<std::string> reads) {
    IMAPStartTLSHandler handler;
    Outcome outcome;
    for (const auto& bytes : reads) {
        auto reading = handler.read(spanOf(bytes));
        outcome.sent += textOf(reading.toSend);
        if (reading.failure)
            outcome.failure = describe(reading.failure);
        if (reading.secureNow) {
            outcome.secured = reading.leftover.empty();
            outcome.leftover = textOf(reading.leftover);
        }
        // Once the handler is done, by success or by failure, it gets no further bytes; reads left
        // in the list are ignored.
        if (handler.step() == Step::done)
            break;
    }
    return outcome;
}

// The two commands have fixed tags, S1 for CAPABILITY and S2 for STARTTLS, and S1 is left out when
// the greeting already lists the capabilities. Only an answer with the awaited tag moves the
// negotiation on: other tags, an EXISTS and even an untagged BYE after the greeting are passed
// over.
TEST(IMAPStartTLSHandler, onlyTheTwoPlainCommandsGoOutBeforeTheGoAhead) {
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        std::string sent;
    };
    const Case cases[] = {
        {"capabilities in the greeting",
         {"* OK [CAPABILITY IMAP4rev1 STARTTLS] hi\r\n", "S2 OK go\r\n"},
         "S2 STARTTLS\r\n"},
        {"capabilities asked for, answer in one read",
         {"* OK hi\r\n", "* CAPABILITY IMAP4rev1 STARTTLS\r\nS1 OK done\r\n", "S2 OK go\r\n"},
         "S1 CAPABILITY\r\nS2 STARTTLS\r\n"},
        {"a greeting split over two reads",
         {"* OK [CAPABILITY STARTTLS] h", "i\r\n", "S2 OK go\r\n"},
         "S2 STARTTLS\r\n"},
        {"STARTTLS named in lower case",
         {"* OK [CAPABILITY imap4rev1 starttls] hi\r\n", "S2 OK go\r\n"},
         "S2 STARTTLS\r\n"},
        {"another tag and untagged data in between",
         {"* OK hi\r\n", "A1 OK not ours\r\n* CAPABILITY STARTTLS\r\n* 3 EXISTS\r\nS1 OK done\r\n",
          "A2 NO not ours\r\n* BYE not yet\r\nS2 OK go\r\n"},
         "S1 CAPABILITY\r\nS2 STARTTLS\r\n"},
    };
    for (const auto& test : cases) {
        auto outcome = negotiate(test.reads);
        EXPECT_EQ(outcome.sent, test.sent) << test.what;
        EXPECT_TRUE(outcome.secured) << test.what;
        EXPECT_EQ(outcome.failure, "") << test.what;
    }
}

TEST(IMAPStartTLSHandler, eachServerThatCannotBeTrustedBeforeTLSEndsTheNegotiation) {
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        // Left empty where some failure is required but its wording is not fixed, as for the
        // response that cannot be parsed.
        std::string failure;
    };
    // Where two lists arrive before the tagged answer, the later one decides, so STARTTLS named
    // only in the first counts as not announced.
    const Case cases[] = {
        {"a PREAUTH greeting", {"* PREAUTH [ALERT] already in\r\n"}, "greetingRefused: already in"},
        {"a BYE greeting", {"* BYE too busy\r\n"}, "greetingRefused: too busy"},
        {"STARTTLS not announced", {"* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] hi\r\n"}, "startTLSUnavailable"},
        {"only the earlier of two lists names STARTTLS",
         {"* OK hi\r\n", "* CAPABILITY STARTTLS\r\n* CAPABILITY IMAP4rev1\r\nS1 OK done\r\n"},
         "startTLSUnavailable"},
        {"CAPABILITY refused", {"* OK hi\r\n", "S1 BAD what\r\n"}, "commandFailed: BAD what"},
        {"STARTTLS refused",
         {"* OK [CAPABILITY STARTTLS] hi\r\n", "S2 NO not today\r\n"},
         "startTLSUnavailable"},
        {"a continuation before TLS",
         {"* OK [CAPABILITY STARTTLS] hi\r\n", "+ go on\r\n"},
         "commandFailed: an unexpected continuation before TLS"},
        {"an unreadable response", {"* OK hi\r\n", "S1 (((\r\n"}, ""},
    };
    for (const auto& test : cases) {
        auto outcome = negotiate(test.reads);
        EXPECT_FALSE(outcome.secured) << test.what;
        if (test.failure.empty())
            EXPECT_NE(outcome.failure, "") << test.what;
        else
            EXPECT_EQ(outcome.failure, test.failure) << test.what;
    }
}

// The go-ahead and the extra bytes come in a single read. The handler passes on exactly what
// follows the line end of the go-ahead, without parsing it; one stray byte is enough to count,
// even though it forms no response.
TEST(IMAPStartTLSHandler, bytesInjectedAfterTheGoAheadAreHandedToTheSwitchExactly) {
    for (std::string injected : {"* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] now in the clear\r\n", "x"}) {
        auto outcome = negotiate({"* OK [CAPABILITY STARTTLS] hi\r\n", "S2 OK go ahead\r\n" + injected});
        EXPECT_FALSE(outcome.secured);
        EXPECT_EQ(outcome.leftover, injected);
    }
}

} // namespace
} // namespace tolmo::imap
