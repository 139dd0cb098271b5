/*
 * Supplies the table of conversations in which a submission is stopped, from the greeting to the
 * answer after the message. Each entry pairs a script with the step, reply and user sentence the
 * stop must produce. Scripts that end at sign-in or earlier are spelled out in full; later ones
 * join the shared greeting and sign-in to what follows, so a change to that start reaches them
 * all.
 */
#include "SubmissionConversations.h"

namespace tolmo::testing {
using namespace conversation;

// Entries follow the order of the conversation. The expected reply comes from the server's last
// lines, except in signInNotOffered, where the text is the client's own because the server refused
// nothing.
std::vector<Refusal> refusals() {
    // The accepted envelope, with the recipients in the order the client gets them. Both cases
    // that reach DATA use it; secondRecipient writes out its own, since its last answer differs.
    const std::vector<std::string> envelope = {"C: MAIL FROM:<me@example.com>", "S: 250 ok",
                                               "C: RCPT TO:<a@example.com>",    "S: 250 ok",
                                               "C: RCPT TO:<Bad@Example.com>",  "S: 250 ok"};
    // The lines of one reply become one text with the code kept once: "554-5.7.0 a" and "554 b"
    // give "554 5.7.0 a b", and a bare "421" gives "421 " with its blank. In signInEchoedInPieces
    // the two substr calls meet at offset 47 (17 plus 30), so nothing is lost at the seam, and one
    // [redacted] has to stand for both pieces.
    return {
        Refusal{"greeting",
                {"S: 554-5.7.0 a", "S: 554 b"},
                "Connect",
                "554 5.7.0 a b",
                "Sending stopped at connect: 554 5.7.0 a b"},
        Refusal{"bareGreetingCode", {"S: 421"}, "Connect", "421 ", "Sending stopped at connect: 421 "},
        Refusal{"hello",
                {"S: 220 hi", "C: EHLO localhost", "S: 502 no"},
                "Hello",
                "502 no",
                "Sending stopped at hello: 502 no"},
        Refusal{"tokenRefused",
                {"S: 220 hi", "C: EHLO localhost", "S: 250-hi", "S: 250 AUTH XOAUTH2", authLine,
                 "S: 535 5.7.8 Bad credentials"},
                "Sign-in",
                "535 5.7.8 Bad credentials",
                "Sending stopped at sign-in: 535 5.7.8 Bad credentials"},
        // The token is never written to a server that does not offer to take it.
        Refusal{"signInNotOffered",
                {"S: 220 hi", "C: EHLO localhost", "S: 250-hi", "S: 250 AUTH PLAIN LOGIN"},
                "Sign-in",
                "the mail server does not offer sign-in with XOAUTH2",
                "Sending stopped at sign-in: the mail server does not offer sign-in with XOAUTH2"},
        // A server echoing the sign-in line across two lines of its refusal.
        Refusal{"signInEchoedInPieces",
                {"S: 220 hi", "C: EHLO localhost", "S: 250-hi", "S: 250 AUTH XOAUTH2", authLine,
                 "S: 535-5.7.8 " + authLine.substr(17, 30), "S: 535 " + authLine.substr(47) + " refused"},
                "Sign-in",
                "535 5.7.8 [redacted] refused",
                "Sending stopped at sign-in: 535 5.7.8 [redacted] refused"},
        Refusal{"challengeThenRefusal",
                {"S: 220 hi", "C: EHLO localhost", "S: 250-hi", "S: 250 AUTH XOAUTH2", authLine,
                 "S: 334 eyJzdGF0dXMiOiI0MDEifQ==", "C: ", "S: 535-5.7.8 Username and Password not accepted.",
                 "S: 535 5.7.8 Learn more"},
                "Sign-in",
                "535 5.7.8 Username and Password not accepted. 5.7.8 Learn more",
                "Sending stopped at sign-in: 535 5.7.8 Username and Password not accepted. 5.7.8 Learn more"},
        Refusal{"sender", joined({greetingAndSignIn, {"C: MAIL FROM:<me@example.com>", "S: 553 not yours"}}),
                "Sender", "553 not yours", "Sending stopped at sender: 553 not yours"},
        Refusal{"secondRecipient",
                joined({greetingAndSignIn,
                        {"C: MAIL FROM:<me@example.com>", "S: 250 ok", "C: RCPT TO:<a@example.com>",
                         "S: 250 ok", "C: RCPT TO:<Bad@Example.com>", "S: 550 no such user"}}),
                "Recipient Bad@Example.com", "no such user",
                "Sending stopped at recipient bad@example.com: no such user"},
        Refusal{"dataBeforeAnyMessageByte",
                joined({greetingAndSignIn, envelope, {"C: DATA", "S: 451 later"}}), "Data", "451 later",
                "Sending stopped at data: 451 later"},
        Refusal{"afterTheMessage",
                joined({greetingAndSignIn,
                        envelope,
                        {"C: DATA", "S: 354 go", "D: x\r\n.\r\n", "S: 552 5.3.4 too big"}}),
                "Send", "552 5.3.4 too big", "Sending stopped at send: 552 5.3.4 too big"}};
}

} // namespace tolmo::testing
