/*
 * Builds in one string a server's whole answer to a fetch of message metadata, with the same text
 * for the same count. metadataStream counts n up from 1 and passes one Writer by reference through
 * envelope, bodyStructure and their helpers, which append their pieces in the order IMAP lists
 * them. Remainders of n choose the flags, subject form, recipients and body shape, so the mix
 * needs no random state. Helpers close their own parentheses; callers add the spaces between
 * fields.
 */
#include "MetadataStream.h"

// Written by appending: g++ 12 warns wrongly about `"..." + std::string` chains at -O2 (-Wrestrict).

namespace tolmo::imap::bench {
namespace {

class Writer {
public:
    Writer& operator<<(std::string_view text) {
        out_ += text;
        return *this;
    }
    Writer& operator<<(int n) {
        out_ += std::to_string(n);
        return *this;
    }
    // Nothing is escaped here, so text must hold no bare quote or backslash.
    Writer& quoted(std::string_view text) { return *this << "\"" << text << "\""; }

    // Moves the buffer out, so this must be the last call on a Writer.
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// A name is the opening of an encoded word that n and ?= complete: the prefix from envelope
// becomes =?utf-8?q?Empf=C3=A4nger_1?= for n = 1.
void address(Writer& w, std::string_view name, int n, std::string_view mailbox, std::string_view host) {
    w << "(";
    if (name.empty())
        w << "NIL";
    else
        w << "\"" << name << n << "?=\"";
    w << " NIL \"" << mailbox << n << "\" ";
    w.quoted(host) << ")";
}

// The subject is the one given, or one chosen by the message's number.
void envelope(Writer& w, int n, int recipients, std::string_view subject = {}) {
    auto from = [&] { w << "((\"Ann Example\" NIL \"ann\" \"example.org\"))"; };
    w << "(\"Fri, 07 Mar 2025 09:15:02 +0100\" ";
    // The order matters because numbers ending in 9 are odd too: 9 gets the literal, 7 the reply,
    // 8 the meeting notes.
    if (!subject.empty()) {
        w.quoted(subject);
    } else if (n % 10 == 9) {
        // Split before the e, which would otherwise be read as another hex digit of \x9f.
        std::string text = "Gr\xc3\xbc\xc3\x9f"
                           "e aus M\xc3\xbcnchen, Nummer ";
        text += std::to_string(n);
        // A literal announces bytes, not characters: for n = 9 it is {30}, though the text has 27
        // characters.
        w << "{" << int(text.size()) << "}\r\n" << text;
    } else if (n % 2) {
        w << "\"Re: Quarterly report for the north office, " << n << "\"";
    } else {
        w << "\"Meeting notes " << n << "\"";
    }
    w << " ";
    // From, sender and reply-to are the same address.
    from();
    w << " ";
    from();
    w << " ";
    from();
    w << " (";
    for (int r = 0; r < recipients; ++r)
        address(w, r % 3 ? "=?utf-8?q?Empf=C3=A4nger_" : "", r, "user", "example.net");
    w << ") ";
    if (n % 4 == 0)
        w << "((\"Bo \\\"the boss\\\" Smith\" NIL \"bo\" \"example.com\"))";
    else
        w << "NIL";
    w << " NIL ";
    if (n % 3 == 0)
        w << "\"<CAH7pZx" << n << "qW3nE9+kLm2vR_XtY5sB0aJ@mail.example.org>\"";
    else
        w << "NIL";
    w << " \"<20250307091502." << n << ".4f8e2a1c9b7d@mail.example.org>\")";
}

void textPart(Writer& w, std::string_view subtype, int size, int lines) {
    w << "(\"text\" ";
    w.quoted(subtype) << " (\"charset\" \"utf-8\") NIL NIL \"quoted-printable\" " << size << " " << lines
                      << " NIL NIL NIL NIL)";
}

void alternative(Writer& w, int n) {
    w << "(";
    textPart(w, "plain", 1200 + n % 500, 40);
    textPart(w, "html", 5600 + n % 900, 90);
    w << " \"alternative\" (\"boundary\" \"=_alt" << n << "\") NIL NIL NIL)";
}

void attachment(Writer& w, int n) {
    w << "(\"application\" \"pdf\" (\"name\" \"report-" << n << ".pdf\") NIL NIL \"base64\" "
      << 48000 + n % 7000 << " NIL (\"attachment\" (\"filename\" \"report-" << n << ".pdf\")) NIL NIL)";
}

void bodyStructure(Writer& w, int n) {
    switch (n % 10) {
    case 4:
    case 5:
        textPart(w, "plain", 800 + n % 300, 20);
        return;
    case 6:
    case 7:
        w << "(";
        alternative(w, n);
        attachment(w, n);
        w << " \"mixed\" (\"boundary\" \"=_mix" << n << "\") NIL NIL NIL)";
        return;
    case 8:
        w << "(";
        textPart(w, "plain", 300, 8);
        w << "(\"message\" \"rfc822\" NIL NIL NIL \"7bit\" 2400 ";
        // The given subject keeps n + 1, which ends in 9 here, from producing a literal inside the
        // forwarded message.
        envelope(w, n + 1, 1, "Original message");
        w << " ";
        textPart(w, "plain", 1800, 30);
        w << " 52 NIL NIL NIL NIL) \"mixed\" (\"boundary\" \"=_fwd" << n << "\") NIL NIL NIL)";
        return;
    case 9:
        textPart(w, "plain", 2000 + n % 800, 45);
        return;
    default:
        alternative(w, n);
        return;
    }
}

std::string_view flags(int n) {
    switch (n % 4) {
    case 0:
        return "(\\Seen)";
    case 1:
        return "(\\Seen \\Answered $Work)";
    case 2:
        return "()";
    default:
        return "(\\Seen \\Flagged NonJunk)";
    }
}

} // namespace

std::string metadataStream(int messageCount) {
    Writer w;
    for (int n = 1; n <= messageCount; ++n) {
        w << "* " << n << " FETCH (UID " << n + 4000 << " FLAGS " << flags(n)
          << " INTERNALDATE \"07-Mar-2025 09:15:02 +0100\" RFC822.SIZE " << 48213 + n % 9000 << " ENVELOPE ";
        envelope(w, n, n % 10 == 9 ? 12 : 1 + n % 3);
        w << " BODYSTRUCTURE ";
        bodyStructure(w, n);
        w << ")\r\n";
    }
    // The tagged line ends the answer, and is all of it when messageCount is zero or less.
    w << "A7 OK Fetch completed (0.143 + 0.000 + 0.142 secs).\r\n";
    return w.take();
}

} // namespace tolmo::imap::bench
