/*
 * Builds the client's two error types and the texts they carry. Each factory pairs a kind with a
 * fixed sentence for the user, which goes to the Error base, while detail from the server or
 * network stays apart in text_. That detail often starts as a parsed response: errorText visits
 * the response variant and hands a tagged one to statusText, which renders its code through
 * codeText. Callers that hold only an exception_ptr use isConnectionLoss to tell a lost connection
 * from everything else.
 */
#include "TolmoIMAP/Connection/IMAPErrors.h"

#include "TolmoTransport/TransportTimeout.h"

#include <cstdio>

namespace tolmo::imap {
namespace {

// Merges several lambdas into one callable whose overloads std::visit chooses between by the type
// of the alternative; the deduction guide below lets callers list the lambdas without naming their
// types.
template <class... Visitors> struct Overloaded : Visitors... { using Visitors::operator()...; };
template <class... Visitors> Overloaded(Visitors...) -> Overloaded<Visitors...>;

// The text in double quotes with the escapes of a string literal.
std::string quoted(const std::string& text) {
    std::string result = "\"";
    // Taken as unsigned char so that bytes from 0x80 up, such as those of UTF-8 letters, do not
    // turn negative and pass the test for control characters below; they are copied unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            result += "\\\"";
            break;
        case '\\':
            result += "\\\\";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u{%x}", c);
                result += escape;
            } else {
                result += char(c);
            }
        }
    }
    return result + "\"";
}

// Only UIDVALIDITY and UIDNEXT show their value, as in "UIDVALIDITY 42"; the other codes give just
// their name. The explicit std::string return types are needed because std::visit demands the same
// result type from every visitor, and a bare literal would yield const char*.
std::string codeText(const ResponseCode& code) {
    return std::visit(Overloaded{
                          [](const CapabilityCode&) -> std::string { return "CAPABILITY"; },
                          [](const UIDValidityCode& c) { return "UIDVALIDITY " + std::to_string(c.value); },
                          [](const UIDNextCode& c) { return "UIDNEXT " + std::to_string(c.value); },
                          [](const HighestModSeqCode&) -> std::string { return "HIGHESTMODSEQ"; },
                          [](const MailboxIDCode&) -> std::string { return "MAILBOXID"; },
                          [](const CopyUIDCode&) -> std::string { return "COPYUID"; },
                          [](const AppendUIDCode&) -> std::string { return "APPENDUID"; },
                          [](const OtherCode& c) { return c.name; },
                      },
                      code);
}

} // namespace

IMAPConnectionFailure::IMAPConnectionFailure(Kind kind, std::string text)
    : Error([kind] {
          // Switches on the parameter because the base is initialised before kind_ exists. Only
          // timedOut leaves the switch, so its sentence takes the number of seconds from the bound
          // and follows any change to it.
          switch (kind) {
          case Kind::unreachable:
              return std::string("The mail server could not be reached.");
          case Kind::broken:
              return std::string("The connection to the mail server broke off.");
          case Kind::closed:
              return std::string("The connection to the mail server was closed.");
          case Kind::timedOut:
              break;
          }
          return "The mail server did not answer within " + std::to_string(TransportTimeout::bound.count()) +
                 " seconds.";
      }()),
      kind_(kind), text_(std::move(text)) {}

// The constructor is private, so a new failure comes only from these four factories. The two
// without a parameter leave the text empty, so two closed failures compare equal, while two broken
// ones do so only with the same text.
IMAPConnectionFailure IMAPConnectionFailure::unreachable(std::string text) {
    return {Kind::unreachable, std::move(text)};
}
IMAPConnectionFailure IMAPConnectionFailure::broken(std::string text) {
    return {Kind::broken, std::move(text)};
}
IMAPConnectionFailure IMAPConnectionFailure::closed() {
    return {Kind::closed, {}};
}
IMAPConnectionFailure IMAPConnectionFailure::timedOut() {
    return {Kind::timedOut, {}};
}

std::string IMAPConnectionFailure::logForm() const {
    switch (kind_) {
    case Kind::unreachable:
        return "unreachable(" + quoted(text_) + ")";
    case Kind::broken:
        return "broken(" + quoted(text_) + ")";
    case Kind::closed:
        return "closed";
    case Kind::timedOut:
        return "timedOut";
    }
    // Reached only if kind_ held a value outside the enum; a new kind needs its own case above, or
    // the log would show an empty string.
    return {};
}

IMAPSessionError::IMAPSessionError(Kind kind, std::string userText, std::string text)
    : Error(std::move(userText)), kind_(kind), text_(std::move(text)) {}

IMAPSessionError IMAPSessionError::signInRefused(std::string text) {
    return {Kind::signInRefused, "The mail server refused the sign-in.", std::move(text)};
}
IMAPSessionError IMAPSessionError::commandFailed(std::string text) {
    return {Kind::commandFailed, "The mail server refused a command.", std::move(text)};
}
IMAPSessionError IMAPSessionError::greetingRefused(std::string text) {
    return {Kind::greetingRefused, "The mail server refused the connection.", std::move(text)};
}
IMAPSessionError IMAPSessionError::missingUIDValidity() {
    return {Kind::missingUIDValidity, "The mail server did not say how it numbers the messages of a folder."};
}
IMAPSessionError IMAPSessionError::idleUnavailable() {
    return {Kind::idleUnavailable, "The mail server offers no IDLE, so new mail is not announced."};
}
IMAPSessionError IMAPSessionError::closed() {
    return {Kind::closed, "The connections to the mail server were closed."};
}
IMAPSessionError IMAPSessionError::startTLSUnavailable() {
    return {Kind::startTLSUnavailable, "The mail server does not offer a secure connection (STARTTLS)."};
}
IMAPSessionError IMAPSessionError::loginDisabled() {
    return {Kind::loginDisabled, "The mail server does not accept a password sign-in."};
}
// The host goes only into the text for the log; the sentence for the user does not name it.
IMAPSessionError IMAPSessionError::tokenHostRefused(std::string host) {
    return {Kind::tokenHostRefused,
            "The account's mail server is not a Google server, so its sign-in token was not sent.",
            std::move(host)};
}

bool isConnectionLoss(const std::exception_ptr& error) noexcept {
    // Rethrowing a null exception_ptr is undefined behaviour, so no error at all is answered with
    // false first.
    if (!error)
        return false;
    // The type inside an exception_ptr can only be found by throwing it again. The catch-all keeps
    // every other exception from escaping this noexcept function, which would end the program.
    try {
        std::rethrow_exception(error);
    } catch (const IMAPConnectionFailure&) {
        return true;
    } catch (...) {
        return false;
    }
}

std::string errorText(const Response& response) {
    // The generic lambda takes each alternative without a visitor of its own, since an exact
    // non-template overload wins over it. An untagged status gives its text alone, while a tagged
    // one keeps tag, status word and code.
    return std::visit(
        Overloaded{
            [](const UntaggedStatus& status) { return status.text.text; },
            [](const TaggedResponse& tagged) { return tagged.tag + " " + statusText(tagged); },
            [](const CapabilityResponse&) -> std::string { return "untagged CAPABILITY"; },
            [](const ContinuationRequest& request) { return "continuation request " + textOf(request.text); },
            [](const ParseError& error) { return "unreadable response: " + error.reason; },
            [](const auto&) -> std::string { return "untagged data"; },
        },
        response);
}

std::string statusText(const TaggedResponse& response) {
    // A NO with code UIDNEXT 7 and text "Denied" becomes "NO [UIDNEXT 7] Denied". Each part brings
    // its own leading space, so a missing code or empty text leaves no stray blank.
    std::string text = statusWord(response.status);
    if (response.text.code)
        text += " [" + codeText(*response.text.code) + "]";
    if (!response.text.text.empty())
        text += " " + response.text.text;
    return text;
}

} // namespace tolmo::imap
