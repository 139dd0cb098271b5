/*
 * Encodes client messages into pieces of IMAP wire bytes. A visitor over the message types writes
 * tags, line ends and the parts of APPEND, and hands the body of a tagged command to a second
 * visitor over the command types. Both write through one writer, which picks the form of each
 * string and closes a piece where the server must answer before more is sent. Input that cannot be
 * sent throws, and because the writer lives only for one call, whatever was written before the
 * throw is dropped with it.
 */
#include "TolmoIMAP/CommandEncoder.h"

#include "TolmoIMAP/IMAPError.h"
#include "TolmoShared/ASCIICase.h"
#include "TolmoShared/Base64.h"

#include <algorithm>
#include <cstring>

namespace tolmo::imap {
namespace {

constexpr std::uint64_t literalMinusLimit = 4096;

constexpr std::string_view settableSystemFlags[] = {"Answered", "Flagged", "Deleted", "Seen", "Draft"};

// Control bytes, DEL and 8-bit bytes are refused along with the listed specials. A string that
// holds one is not lost, only written in another form: "a[1]" has a "]" and so goes out quoted.
bool isAtomChar(std::uint8_t c) {
    if (c <= 0x1f || c >= 0x7f)
        return false;
    switch (c) {
    case '(':
    case ')':
    case '{':
    case ' ':
    case '%':
    case '*':
    case '"':
    case '\\':
    case ']':
        return false;
    default:
        return true;
    }
}

bool isAtom(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return isAtomChar(std::uint8_t(c)); });
}

// A LIST pattern may also hold the wildcards "%" and "*" unquoted.
bool isListChar(std::uint8_t c) {
    return isAtomChar(c) || c == '%' || c == '*';
}

// The double quote and the backslash pass this test because string() escapes them.
bool isQuotable(std::uint8_t c) {
    return c != 0 && c != '\r' && c != '\n' && c < 0x80;
}

// Collects bytes in current_ until a waiting literal header closes them into a piece. Bytes
// written afterwards start the next piece, so the order of pieces is the order of writing.
class WireWriter {
public:
    explicit WireWriter(LiteralMode mode) : mode_(mode) {}

    void text(std::string_view text) { bytes(spanOf(text)); }
    void bytes(std::span<const std::uint8_t> bytes) {
        // Resized and copied rather than inserted: g++ 12 warns falsely on inserting a range into a vector.
        std::size_t at = current_.size();
        current_.resize(at + bytes.size());
        // An empty span may have a null data pointer, which memcpy must not be given even for a
        // length of 0.
        if (!bytes.empty())
            std::memcpy(current_.data() + at, bytes.data(), bytes.size());
    }

    void number(std::uint64_t n) { text(std::to_string(n)); }

    // The header of a literal of `size` bytes; a synchronising one ends the current piece.
    void literalHeader(std::uint64_t size, bool binary) {
        // The limit itself still goes without waiting. In the up-to-4096 mode 4096 bytes give
        // "{4096+}" and the piece continues, while 4097 give "{4097}" and the piece ends there.
        bool waits = mode_ == LiteralMode::synchronising ||
                     (mode_ == LiteralMode::nonSynchronisingUpTo4096 && size > literalMinusLimit);
        text(binary ? "~{" : "{");
        number(size);
        text(waits ? "}\r\n" : "+}\r\n");
        if (waits) {
            pieces_.push_back({std::move(current_), true});
            // A moved-from vector holds unspecified contents, so it is cleared before it is used
            // again.
            current_.clear();
        }
    }

    // Takes the first form that fits: bare, quoted, then literal. INBOX passes isAtomChar and goes
    // bare, "My Mail" has a space and is quoted, and a name with a byte of 0x80 or above, CR or LF
    // becomes a literal. An empty value may not go bare, as nothing would mark its place; it
    // passes the quotable test, which holds for no bytes at all, and is written as "".
    template <typename IsBare> void string(std::span<const std::uint8_t> value, IsBare isBare) {
        if (std::find(value.begin(), value.end(), 0) != value.end())
            throw IMAPEncodingError(
                "The text cannot be sent to the mail server because it contains a NUL character.");
        if (!value.empty() && std::all_of(value.begin(), value.end(), isBare)) {
            bytes(value);
        } else if (std::all_of(value.begin(), value.end(), isQuotable)) {
            text("\"");
            for (std::uint8_t c : value) {
                // The escape goes in front of the byte it protects, so a"b is sent as "a\"b"; a
                // bare quote here would end the string early.
                if (c == '"' || c == '\\')
                    text("\\");
                current_.push_back(c);
            }
            text("\"");
        } else {
            literalHeader(value.size(), false);
            bytes(value);
        }
    }

    void astring(std::span<const std::uint8_t> value) { string(value, isAtomChar); }
    void astring(std::string_view value) { astring(spanOf(value)); }
    // Wildcards stay bare here, whereas astring() would put a value holding "%" or "*" in quotes.
    void listMailbox(std::span<const std::uint8_t> value) { string(value, isListChar); }

    // Throws where string() would fall back to quotes or a literal, for places where the grammar
    // takes nothing but an atom. The error names the kind of value and leaves the value itself
    // out.
    void atom(std::string_view value, const char* what) {
        if (!isAtom(value))
            throw IMAPEncodingError(std::string("The ") + what + " cannot be sent to the mail server.");
        text(value);
    }

    // Gives at least one piece, even for a message that writes nothing. When the last thing
    // written was a waiting header, current_ is empty and no empty piece follows it. The pieces
    // are moved out, so the writer is finished with after this call.
    WireForm finish() {
        if (!current_.empty() || pieces_.empty())
            pieces_.push_back({std::move(current_), false});
        return std::move(pieces_);
    }

private:
    LiteralMode mode_;
    WireForm pieces_;
    Bytes current_;
};

// The system flags a client may set; \Recent is the server's own, and servers refuse others with BAD.
bool isSettableSystemFlag(std::string_view name) {
    return std::any_of(std::begin(settableSystemFlags), std::end(settableSystemFlags),
                       [&](std::string_view known) { return ASCIICase::equal(name, known); });
}

// A leading backslash decides the test: "\Seen" is looked up as "Seen" among the settable names,
// while "$Label" only has to be an atom. "\Recent" is not in the list and throws. A backslash
// further on fails too, because it is not an atom character.
void writeFlag(WireWriter& out, std::string_view flag) {
    bool valid = flag.starts_with('\\') ? isSettableSystemFlag(flag.substr(1)) : isAtom(flag);
    if (!valid)
        throw IMAPEncodingError("The flag cannot be sent to the mail server.");
    out.text(flag);
}

// No flags gives "()", so a replacing STORE with an empty list still forms a complete command.
void writeFlagList(WireWriter& out, const std::vector<std::string>& flags) {
    out.text("(");
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (i > 0)
            out.text(" ");
        writeFlag(out, flags[i]);
    }
    out.text(")");
}

const char* statusItemName(StatusItem item) {
    switch (item) {
    case StatusItem::messages:
        return "MESSAGES";
    case StatusItem::recent:
        return "RECENT";
    case StatusItem::uidNext:
        return "UIDNEXT";
    case StatusItem::uidValidity:
        return "UIDVALIDITY";
    case StatusItem::unseen:
        return "UNSEEN";
    case StatusItem::highestModSeq:
        return "HIGHESTMODSEQ";
    case StatusItem::mailboxID:
        return "MAILBOXID";
    }
    // Each case returns, so only a value outside the enumeration gets here. A new item needs its
    // own case, or it would be written as an empty name.
    return "";
}

void writeStatusItems(WireWriter& out, const std::vector<StatusItem>& items) {
    out.text("(");
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.text(" ");
        out.text(statusItemName(items[i]));
    }
    out.text(")");
}

// The set is checked before any of it is written. Message numbers start at 1, and an empty set
// would leave a gap in the command where the server expects numbers.
void writeSet(WireWriter& out, const SequenceSet& set) {
    if (set.ranges.empty())
        throw IMAPEncodingError("An empty set of messages cannot be sent to the mail server.");
    for (const SequenceRange& range : set.ranges)
        if (range.first == 0 || range.last == 0u)
            throw IMAPEncodingError("A message number of 0 cannot be sent to the mail server.");
    out.text(set.wireText());
}

// Writes the part path, then the specifier, inside brackets. Part {1, 2} with kind text gives
// "[1.2.TEXT]", an empty part with kind header gives "[HEADER]", and an empty part with kind
// complete gives "[]".
void writeSection(WireWriter& out, const Section& section) {
    out.text("[");
    std::string path;
    for (std::uint32_t n : section.part) {
        if (n == 0)
            throw IMAPEncodingError("A body part number of 0 cannot be sent to the mail server.");
        if (!path.empty())
            path += '.';
        path += std::to_string(n);
    }
    out.text(path);
    // The dot separates the name from a part path, so it is left out when there is no path.
    auto specifier = [&](std::string_view name) {
        if (!path.empty())
            out.text(".");
        out.text(name);
    };
    switch (section.kind) {
    case Section::Kind::complete:
        break;
    case Section::Kind::header:
        specifier("HEADER");
        break;
    case Section::Kind::text:
        specifier("TEXT");
        break;
    case Section::Kind::mime:
        // MIME asks for the headers of one body part, so it has no meaning for the message as a
        // whole.
        if (path.empty())
            throw IMAPEncodingError("A MIME section needs a body part number.");
        specifier("MIME");
        break;
    case Section::Kind::headerFields:
    case Section::Kind::headerFieldsNot:
        if (section.fields.empty())
            throw IMAPEncodingError("A header field section needs a field name.");
        // The name brings its own opening parenthesis; the matching one is written after the loop
        // over the fields.
        specifier(section.kind == Section::Kind::headerFields ? "HEADER.FIELDS (" : "HEADER.FIELDS.NOT (");
        for (std::size_t i = 0; i < section.fields.size(); ++i) {
            if (i > 0)
                out.text(" ");
            // Field names come from outside, so they take the string forms too. One that needs a
            // synchronising literal splits the command into two pieces in the middle of this list.
            out.astring(section.fields[i]);
        }
        out.text(")");
        break;
    }
    out.text("]");
}

// Gives the bare item name. For body and bodyPeek the caller adds the section straight after it,
// with no space between.
const char* fetchItemName(FetchItem::Kind kind) {
    switch (kind) {
    case FetchItem::Kind::uid:
        return "UID";
    case FetchItem::Kind::flags:
        return "FLAGS";
    case FetchItem::Kind::internalDate:
        return "INTERNALDATE";
    case FetchItem::Kind::rfc822Size:
        return "RFC822.SIZE";
    case FetchItem::Kind::bodyStructure:
        return "BODYSTRUCTURE";
    case FetchItem::Kind::envelope:
        return "ENVELOPE";
    case FetchItem::Kind::modSeq:
        return "MODSEQ";
    case FetchItem::Kind::gmailMessageID:
        return "X-GM-MSGID";
    case FetchItem::Kind::gmailThreadID:
        return "X-GM-THRID";
    case FetchItem::Kind::gmailLabels:
        return "X-GM-LABELS";
    case FetchItem::Kind::body:
        return "BODY";
    case FetchItem::Kind::bodyPeek:
        return "BODY.PEEK";
    }
    return "";
}

// The day goes out without padding and the year with four digits: day 6, month 3, year 2025 gives
// "6-Mar-2025". A month without an abbreviation is refused, as is a year that would not fit the
// four digits.
void writeSearchDate(WireWriter& out, const SearchDate& date) {
    const char* month = monthAbbreviation(date.month);
    if (!month || date.day < 1 || date.day > 31 || date.year < 0 || date.year > 9999)
        throw IMAPEncodingError("The search date cannot be sent to the mail server.");
    out.number(std::uint64_t(date.day));
    out.text("-");
    out.text(month);
    out.text("-");
    std::string year = std::to_string(date.year);
    // Year 987 has three digits and gets one zero, giving "0987". The min keeps the unsigned
    // subtraction from wrapping around.
    out.text(std::string(4 - std::min<std::size_t>(4, year.size()), '0') + year);
}

// Writes a command without its tag and line end, which MessageWriter adds. There is no catch-all
// overload, so a type added to the Command variant does not compile until it has an overload here.
struct CommandWriter {
    WireWriter& out;

    void operator()(const CapabilityCommand&) { out.text("CAPABILITY"); }
    void operator()(const NoopCommand&) { out.text("NOOP"); }
    void operator()(const LogoutCommand&) { out.text("LOGOUT"); }
    void operator()(const IdleCommand&) { out.text("IDLE"); }
    void operator()(const UnselectCommand&) { out.text("UNSELECT"); }

    void operator()(const LoginCommand& c) {
        out.text("LOGIN ");
        out.astring(c.user);
        out.text(" ");
        out.astring(c.password);
    }

    void operator()(const AuthenticateCommand& c) {
        out.text("AUTHENTICATE ");
        out.atom(c.mechanism, "sign-in mechanism");
        if (c.initialResponse) {
            out.text(" ");
            // An absent response writes nothing, while an empty one must still show on the line,
            // and base64 of no bytes would leave only a trailing space.
            out.text(c.initialResponse->empty() ? "=" : Base64::encode(*c.initialResponse));
        }
    }

    void operator()(const ListCommand& c) {
        out.text("LIST ");
        // An empty reference is written as "", which keeps the pattern in second place.
        out.astring(c.reference);
        out.text(" ");
        out.listMailbox(c.pattern);
        if (!c.returnStatus.empty()) {
            out.text(" RETURN (STATUS ");
            writeStatusItems(out, c.returnStatus);
            out.text(")");
        }
    }

    void operator()(const StatusCommand& c) {
        if (c.items.empty())
            throw IMAPEncodingError("A STATUS command needs at least one item.");
        out.text("STATUS ");
        out.astring(c.mailbox);
        out.text(" ");
        writeStatusItems(out, c.items);
    }

    void operator()(const SelectCommand& c) {
        out.text(c.mode == SelectCommand::Mode::select ? "SELECT " : "EXAMINE ");
        out.astring(c.mailbox);
        if (c.condStore)
            out.text(" (CONDSTORE)");
    }

    void operator()(const UIDSearchCommand& c) {
        out.text("UID SEARCH ");
        if (c.since) {
            out.text("SINCE ");
            writeSearchDate(out, *c.since);
        } else {
            out.text("ALL");
        }
    }

    // The items always stand in parentheses, even a single one, and the modifier follows them.
    // Items uid and flags with changedSince 42 end the command in "(UID FLAGS) (CHANGEDSINCE 42)".
    void operator()(const UIDFetchCommand& c) {
        if (c.items.empty())
            throw IMAPEncodingError("A FETCH command needs at least one item.");
        out.text("UID FETCH ");
        writeSet(out, c.uids);
        out.text(" (");
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            if (i > 0)
                out.text(" ");
            out.text(fetchItemName(c.items[i].kind));
            if (c.items[i].kind == FetchItem::Kind::body || c.items[i].kind == FetchItem::Kind::bodyPeek)
                writeSection(out, c.items[i].section);
        }
        out.text(")");
        if (c.changedSince) {
            out.text(" (CHANGEDSINCE ");
            out.number(*c.changedSince);
            out.text(")");
        }
    }

    void operator()(const UIDStoreCommand& c) {
        out.text("UID STORE ");
        writeSet(out, c.uids);
        out.text(c.change == UIDStoreCommand::Change::add      ? " +FLAGS"
                 : c.change == UIDStoreCommand::Change::remove ? " -FLAGS"
                                                               : " FLAGS");
        // Both forms end in the space before the flag list. A silent add reads " +FLAGS.SILENT (",
        // a replace that is not silent " FLAGS (".
        out.text(c.silent ? ".SILENT " : " ");
        writeFlagList(out, c.flags);
    }

    void operator()(const UIDMoveCommand& c) {
        out.text("UID MOVE ");
        writeSet(out, c.uids);
        out.text(" ");
        out.astring(c.mailbox);
    }
};

// A plus sign may stand in an atom but not in a tag, because a server line that starts with "+" is
// a continuation request. A tag with one could be confused with it when the server echoes it.
void writeTag(WireWriter& out, std::string_view tag) {
    if (tag.find('+') != std::string_view::npos || !isAtom(tag))
        throw IMAPEncodingError("The command tag cannot be sent to the mail server.");
    out.text(tag);
}

// A tagged command is a whole line in one message. APPEND is spread over several, so the line end
// comes only with AppendFinish, and the messages must be encoded in the order start, begin, bytes,
// end, finish.
struct MessageWriter {
    WireWriter& out;

    void operator()(const TaggedCommand& m) {
        writeTag(out, m.tag);
        out.text(" ");
        std::visit(CommandWriter{out}, m.command);
        out.text("\r\n");
    }

    void operator()(const AppendStart& m) {
        writeTag(out, m.tag);
        out.text(" APPEND ");
        out.astring(m.mailbox);
    }

    // Flags and date are optional and each brings its own leading space. The literal header must
    // come last, since the message bytes follow it directly: one flag and 300 bytes give " (\Seen)
    // {300}" in synchronising mode.
    void operator()(const AppendBeginMessage& m) {
        const AppendDescription& d = m.description;
        if (!d.flags.empty()) {
            out.text(" ");
            writeFlagList(out, d.flags);
        }
        if (d.internalDate) {
            const InternalDate& date = *d.internalDate;
            // The fields go through make() only as a range check; its result is dropped and the
            // original date is written.
            if (!InternalDate::make(date.year, date.month, date.day, date.hour, date.minute, date.second,
                                    date.zoneMinutes))
                throw IMAPEncodingError("The message date cannot be sent to the mail server.");
            out.text(" \"" + date.wireText() + "\"");
        }
        out.text(" ");
        out.literalHeader(d.byteCount, d.binary);
    }

    // The bytes go out untouched. Over all AppendBytes of one message they must add up to the
    // declared byteCount, or the server would take the surplus for command text or keep waiting
    // for the rest.
    void operator()(const AppendBytes& m) { out.bytes(m.bytes); }
    void operator()(const AppendEndMessage&) {}
    void operator()(const AppendFinish&) { out.text("\r\n"); }

    void operator()(const ContinuationAnswer& m) {
        out.text(Base64::encode(m.bytes));
        out.text("\r\n");
    }

    void operator()(const IdleDone&) { out.text("DONE\r\n"); }
};

} // namespace

WireForm CommandEncoder::encode(const ClientMessage& message) const {
    WireWriter out(mode_);
    std::visit(MessageWriter{out}, message);
    return out.finish();
}

// The marks that say where to wait are lost here, so the result is for display and not for
// sending.
Bytes joined(const WireForm& form) {
    Bytes all;
    for (const WirePiece& piece : form)
        all.insert(all.end(), piece.bytes.begin(), piece.bytes.end());
    return all;
}

} // namespace tolmo::imap
