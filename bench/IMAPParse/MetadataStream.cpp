#include "MetadataStream.h"

namespace tolmo::imap::bench {
namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string address(const std::string& name, const std::string& mailbox, const std::string& host) {
    return "(" + (name.empty() ? std::string("NIL") : quoted(name)) + " NIL " + quoted(mailbox) + " " +
           quoted(host) + ")";
}

std::string envelope(int n, const std::string& subject, int recipients) {
    std::string from = "(" + address("Ann Example", "ann", "example.org") + ")";
    std::string to = "(";
    for (int r = 0; r < recipients; ++r)
        to += address(r % 3 ? "=?utf-8?q?Empf=C3=A4nger_" + std::to_string(r) + "?=" : "",
                      "user" + std::to_string(r), "example.net");
    to += ")";
    std::string cc =
        n % 4 == 0 ? "(" + address("Bo \\\"the boss\\\" Smith", "bo", "example.com") + ")" : "NIL";
    std::string inReplyTo =
        n % 3 == 0 ? quoted("<CAH7pZx" + std::to_string(n) + "qW3nE9+kLm2vR_XtY5sB0aJ@mail.example.org>")
                   : "NIL";
    return "(\"Fri, 07 Mar 2025 09:15:02 +0100\" " + subject + " " + from + " " + from + " " + from + " " +
           to + " " + cc + " NIL " + inReplyTo + " " +
           quoted("<20250307091502." + std::to_string(n) + ".4f8e2a1c9b7d@mail.example.org>") + ")";
}

std::string textPart(const std::string& subtype, int size, int lines) {
    return "(\"text\" " + quoted(subtype) + " (\"charset\" \"utf-8\") NIL NIL \"quoted-printable\" " +
           std::to_string(size) + " " + std::to_string(lines) + " NIL NIL NIL NIL)";
}

std::string alternative(int n) {
    return "(" + textPart("plain", 1200 + n % 500, 40) + textPart("html", 5600 + n % 900, 90) +
           " \"alternative\" (\"boundary\" \"=_alt" + std::to_string(n) + "\") NIL NIL NIL)";
}

std::string attachment(int n) {
    std::string name = "report-" + std::to_string(n) + ".pdf";
    return "(\"application\" \"pdf\" (\"name\" " + quoted(name) + ") NIL NIL \"base64\" " +
           std::to_string(48000 + n % 7000) + " NIL (\"attachment\" (\"filename\" " + quoted(name) +
           ")) NIL NIL)";
}

std::string bodyStructure(int n) {
    switch (n % 10) {
    case 4:
    case 5:
        return textPart("plain", 800 + n % 300, 20);
    case 6:
    case 7:
        return "(" + alternative(n) + attachment(n) + " \"mixed\" (\"boundary\" \"=_mix" + std::to_string(n) +
               "\") NIL NIL NIL)";
    case 8:
        return "(" + textPart("plain", 300, 8) + "(\"message\" \"rfc822\" NIL NIL NIL \"7bit\" 2400 " +
               envelope(n + 1, "\"Original message\"", 1) + " " + textPart("plain", 1800, 30) +
               " 52 NIL NIL NIL NIL) \"mixed\" (\"boundary\" \"=_fwd" + std::to_string(n) +
               "\") NIL NIL NIL)";
    case 9:
        return textPart("plain", 2000 + n % 800, 45);
    default:
        return alternative(n);
    }
}

std::string subject(int n) {
    if (n % 10 == 9) {
        std::string text = "Gr\xc3\xbc\xc3\x9f"
                           "e aus M\xc3\xbcnchen, Nummer " +
                           std::to_string(n);
        return "{" + std::to_string(text.size()) + "}\r\n" + text;
    }
    return quoted(n % 2 ? "Re: Quarterly report for the north office, " + std::to_string(n)
                        : "Meeting notes " + std::to_string(n));
}

std::string flags(int n) {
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
    std::string all;
    for (int n = 1; n <= messageCount; ++n) {
        all += "* " + std::to_string(n) + " FETCH (UID " + std::to_string(n + 4000) + " FLAGS " + flags(n) +
               " INTERNALDATE \"07-Mar-2025 09:15:02 +0100\" RFC822.SIZE " +
               std::to_string(48213 + n % 9000) + " ENVELOPE " +
               envelope(n, subject(n), n % 10 == 9 ? 12 : 1 + n % 3) + " BODYSTRUCTURE " + bodyStructure(n) +
               ")\r\n";
    }
    all += "A7 OK Fetch completed (0.143 + 0.000 + 0.142 secs).\r\n";
    return all;
}

} // namespace tolmo::imap::bench
