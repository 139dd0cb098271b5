/*
 * Checks what tracedCommand returns for a client message: the command text without its tag, or
 * nothing. LOGIN and AUTHENTICATE are cut down to their names, and continuation answers and
 * message bytes give no trace, so credentials and mail content stay out of it.
 */
#include "TolmoIMAP/Connection/CommandTrace.h"

#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

struct Case {
    ClientMessage message;
    std::optional<std::string> traced;
};

TEST(CommandTrace, showsEachCommandAsWrittenWithoutItsTagAndNoSecret) {
    const SequenceSet all = SequenceSet::all();
    // The XOAUTH2 text is split after \x01 because the escape would otherwise take in the "a" of
    // "auth" as another hex digit.
    const Case cases[] = {
        {TaggedCommand{"A1", LoginCommand{"tolmo", "test-password"}}, "LOGIN"},
        {TaggedCommand{"A2", AuthenticateCommand{"XOAUTH2", bytesOf("user=tolmo\x01"
                                                                    "auth=Bearer t")}},
         "AUTHENTICATE"},
        {ContinuationAnswer{bytesOf("secret")}, std::nullopt},
        {TaggedCommand{"A3", SelectCommand{SelectCommand::Mode::examine, bytesOf("[Gmail]/All Mail"), true}},
         "EXAMINE \"[Gmail]/All Mail\" (CONDSTORE)"},
        {TaggedCommand{"A14", UIDFetchCommand{all, {{FetchItem::Kind::flags, {}}}, 42}},
         "UID FETCH 1:* (FLAGS) (CHANGEDSINCE 42)"},
        {AppendStart{"A5", bytesOf("Sent")}, "APPEND Sent"},
        {AppendBytes{bytesOf("Subject: private\r\n")}, std::nullopt},
        {IdleDone{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tracedCommand(c.message), c.traced);
}

} // namespace
} // namespace tolmo::imap::test
