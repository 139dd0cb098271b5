/*
 * Turns the bytes of an IMAP server, fed in pieces of any size, into a list of Response values. A
 * small state machine does it: feed joins new bytes to an unfinished element, parse runs step
 * until it can go no further, and step hands the bytes to the code for the current state. Whole
 * responses, single FETCH attributes, SEARCH numbers and VANISHED ranges are each one element,
 * read through a Reader; section literals are passed on as they come. An element that runs out of
 * bytes is undone and tried again later, and a malformed one is reported and the rest of its
 * response skipped, literals included.
 */
#include "TolmoIMAP/ResponseParser.h"

#include "TolmoIMAP/BodyStructureReader.h"
#include "TolmoIMAP/WireReader.h"
#include "TolmoShared/ASCIICase.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tolmo::imap {

using wire::Malformed;
using wire::NeedMore;
using wire::Reader;

namespace {

// Enough of a line's end to recognise a literal header "~{n+}\r\n" of 20 digits that a read split.
constexpr std::size_t literalHeaderTail = 32;

// The wire value is unsigned; one beyond INT64_MAX becomes none instead of wrapping to a negative
// number.
std::optional<std::int64_t> signedModSeq(std::uint64_t value) {
    if (value > std::uint64_t(INT64_MAX))
        return std::nullopt;
    return std::int64_t(value);
}

// "(" objectid ")" of RFC 8474: 1 to 255 letters, digits, "_" and "-".
std::string objectID(Reader& r) {
    r.expect('(');
    std::string id = r.word();
    if (id.size() > 255 || !std::all_of(id.begin(), id.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '-';
        }))
        throw Malformed{"an object id that is not 1 to 255 letters, digits, \"_\" or \"-\""};
    r.expect(')');
    return id;
}

// Reads what follows the status word, through the line end: an optional bracketed code, then free
// text. A status with nothing after it is accepted and gives an empty text. Running out of bytes
// is not caught here, so it reaches step and the whole response is read again.
ResponseText responseText(Reader& r) {
    ResponseText result;
    if (r.atLineEnd()) {
        r.lineEnd();
        return result;
    }
    r.space();
    if (r.skipIf('[')) {
        std::string name = r.upperWord();
        std::size_t afterName = r.position();
        try {
            if (name == "CAPABILITY") {
                CapabilityCode code;
                // Each blank may be followed by a name or by the closing bracket, so a blank
                // before "]" adds no empty name.
                while (r.skipIf(' '))
                    if (!r.peekIs(']'))
                        code.names.push_back(r.word());
                result.code = code;
            } else if (name == "UIDVALIDITY") {
                r.space();
                result.code = UIDValidityCode{r.number32()};
            } else if (name == "UIDNEXT") {
                r.space();
                result.code = UIDNextCode{r.number32()};
            } else if (name == "HIGHESTMODSEQ") {
                r.space();
                result.code = HighestModSeqCode{signedModSeq(r.number64())};
            } else if (name == "MAILBOXID") {
                r.space();
                result.code = MailboxIDCode{objectID(r)};
            } else if (name == "COPYUID") {
                CopyUIDCode code;
                r.space();
                code.uidValidity = r.number32();
                r.space();
                code.source = r.sequenceSet();
                r.space();
                code.destination = r.sequenceSet();
                result.code = code;
            } else if (name == "APPENDUID") {
                AppendUIDCode code;
                r.space();
                code.uidValidity = r.number32();
                r.space();
                code.uids = r.sequenceSet();
                result.code = code;
            }
            if (result.code)
                r.expect(']');
        } catch (const Malformed&) {
            // A known code with arguments this client cannot read is passed over like an unknown one.
            result.code.reset();
            // Going back to just after the name makes the search for "]" start from a known place.
            // "[UIDNEXT 5 x]" sets the code, fails at the blank where "]" is expected, and ends as
            // OtherCode "UIDNEXT"; without the reset above, the 5 would be kept.
            r.seek(afterName);
        }
        if (!result.code) {
            // The search stops at the line end, so a missing "]" cannot make it run into the next
            // response.
            while (!r.peekIs(']')) {
                if (r.atLineEnd())
                    throw Malformed{"response code without \"]\""};
                r.next();
            }
            r.expect(']');
            result.code = OtherCode{name};
        }
        r.skipIf(' ');
    }
    result.text = r.restOfLine();
    return result;
}

// Inside a parenthesised list: passes over blanks, and over the closing ")" when the list ends there.
bool moreInList(Reader& r) {
    while (r.skipIf(' ')) {
    }
    return !r.skipIf(')');
}

std::vector<std::string> flagList(Reader& r) {
    std::vector<std::string> flags;
    r.expect('(');
    flags.reserve(4); // most messages have a few
    while (moreInList(r))
        flags.push_back(r.flag());
    return flags;
}

// Blanks and line end at the end of a response; some servers leave a blank before the line end.
void endOfResponse(Reader& r) {
    while (r.skipIf(' ')) {
    }
    r.lineEnd();
}

ListResponse listResponse(Reader& r) {
    ListResponse list;
    r.space();
    list.attributes = flagList(r);
    r.space();
    if (r.peekIs('"')) {
        std::string delimiter = r.quoted();
        if (delimiter.size() != 1)
            throw Malformed{"a hierarchy delimiter of more than one character"};
        list.delimiter = delimiter[0];
    } else if (r.upperWord() != "NIL") {
        throw Malformed{"expected a hierarchy delimiter"};
    }
    r.space();
    list.mailbox = bytesOf(r.astring());
    // Extended data (CHILDINFO, OLDNAME) is read and passed over.
    while (r.skipIf(' ')) {
        // The blank just passed was a trailing one, with no value after it to skip.
        if (r.atLineEnd())
            break;
        r.skipValue();
    }
    r.lineEnd();
    return list;
}

StatusResponse statusResponse(Reader& r) {
    StatusResponse status;
    r.space();
    status.mailbox = bytesOf(r.astring());
    r.space();
    r.expect('(');
    while (moreInList(r)) {
        std::string item = r.upperWord();
        r.space();
        if (item == "MESSAGES")
            status.messages = r.number32();
        else if (item == "RECENT")
            status.recent = r.number32();
        else if (item == "UIDNEXT")
            status.uidNext = r.number32();
        else if (item == "UIDVALIDITY")
            status.uidValidity = r.number32();
        else if (item == "UNSEEN")
            status.unseen = r.number32();
        else if (item == "HIGHESTMODSEQ")
            status.highestModSeq = signedModSeq(r.number64());
        else if (item == "MAILBOXID") {
            // An id this client cannot read leaves the folder's counts as good as they are.
            const std::size_t at = r.position();
            try {
                status.mailboxID = objectID(r);
            } catch (const Malformed&) {
                // objectID may have stopped in the middle of the parentheses; skipValue has to
                // start at the opening one to pass over the whole value.
                r.seek(at);
                r.skipValue();
            }
        } else
            r.skipValue();
    }
    endOfResponse(r);
    return status;
}

// The reverse of statusWord(Status). The comparison is exact, so callers pass a word that
// upperWord has read.
std::optional<Status> statusWord(const std::string& word) {
    if (word == "OK")
        return Status::ok;
    if (word == "NO")
        return Status::no;
    if (word == "BAD")
        return Status::bad;
    if (word == "BYE")
        return Status::bye;
    if (word == "PREAUTH")
        return Status::preauth;
    return std::nullopt;
}

// The parts of a date as read, before any range check. The zone is still its four digits as one
// number, 730 for "0730", with the sign apart.
struct DateFields {
    int day = 0, year = 0, hour = 0, minute = 0, second = 0, zone = 0;
    char month[4] = {};
    char sign = 0;
};

// The form every server writes, "17-Jul-1996 02:44:25 -0700" with the day possibly led by a blank or
// standing alone, read without the cost of sscanf; anything else is left to it.
std::optional<DateFields> canonicalDateFields(std::string_view text) {
    if (text.starts_with(' '))
        text.remove_prefix(1);
    // The form after the day is 24 characters long, "-Jul-1996 02:44:25 -0700", so the total is 25
    // or 26 and the day has size minus 24 digits. This fixed length also keeps the reads of the
    // month and the sign, which have no bounds check, inside the text.
    if (text.size() != 25 && text.size() != 26) // a day of one digit or two
        return std::nullopt;
    std::size_t at = 0;
    auto digits = [&](std::size_t count, int& value) {
        value = 0;
        for (std::size_t i = 0; i < count; ++i, ++at) {
            if (at >= text.size() || text[at] < '0' || text[at] > '9')
                return false;
            value = value * 10 + (text[at] - '0');
        }
        return true;
    };
    // Moves on even when the character differs, which does no harm because every caller then gives
    // up.
    auto literal = [&](char c) { return at < text.size() && text[at++] == c; };
    DateFields f;
    if (!digits(text.size() - 24, f.day) || !literal('-'))
        return std::nullopt;
    for (int i = 0; i < 3; ++i)
        f.month[i] = text[at++];
    if (!literal('-') || !digits(4, f.year) || !literal(' ') || !digits(2, f.hour) || !literal(':') ||
        !digits(2, f.minute) || !literal(':') || !digits(2, f.second) || !literal(' '))
        return std::nullopt;
    f.sign = text[at++];
    if (!digits(4, f.zone) || at != text.size())
        return std::nullopt;
    return f;
}

std::optional<DateFields> scannedDateFields(std::string_view view) {
    // sscanf needs a terminating zero, which a view does not promise, hence the copy. This reader
    // takes looser forms, such as the one-digit hour in "17-Jul-1996 2:44:25 -0700".
    std::string text(view);
    DateFields f;
    // Set by %n, which does not count among the 8 conversions; comparing it with the size refuses
    // a date with anything after its zone.
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%d-%3c-%4d %2d:%2d:%2d %c%4d%n", &f.day, f.month, &f.year, &f.hour,
                    &f.minute, &f.second, &f.sign, &f.zone, &consumed) != 8 ||
        std::size_t(consumed) != text.size())
        return std::nullopt;
    return f;
}

// "17-Jul-1996 02:44:25 -0700", the day possibly led by a blank.
std::optional<InternalDate> internalDate(std::string_view text) {
    std::optional<DateFields> fields = canonicalDateFields(text);
    if (!fields)
        fields = scannedDateFields(text);
    // sscanf lets a zone carry a sign of its own, so "+-700" arrives here as sign "+" and zone
    // -700 and is refused, as is a zone whose minutes reach 60.
    if (!fields || (fields->sign != '+' && fields->sign != '-') || fields->zone < 0 ||
        fields->zone % 100 >= 60)
        return std::nullopt;
    const DateFields& f = *fields;
    // Stays 0 when no month name matches, and InternalDate::make refuses 0, so an unknown month
    // needs no check of its own.
    int monthNumber = 0;
    for (int m = 1; m <= 12 && monthNumber == 0; ++m)
        if (ASCIICase::equal(std::string_view(f.month, 3), monthAbbreviation(m)))
            monthNumber = m;
    // Hours and minutes are split out of the decimal number: 0730 is 730, so 7 * 60 + 30 = 450
    // minutes.
    int zoneMinutes = (f.zone / 100) * 60 + f.zone % 100;
    return InternalDate::make(f.year, monthNumber, f.day, f.hour, f.minute, f.second,
                              f.sign == '-' ? -zoneMinutes : zoneMinutes);
}

// Reads a section from "[" through "]". In "[1.2.HEADER]" the loop takes 1 and 2 with their dots
// and stops at the letter, which starts the name; in "[1.2]" it stops because no dot follows. "[]"
// leaves the part empty and the kind at its default.
Section section(Reader& r) {
    Section result;
    r.expect('[');
    while (std::isdigit(r.peek())) {
        result.part.push_back(r.number32());
        if (!r.skipIf('.'))
            break;
    }
    if (!r.peekIs(']')) {
        std::string name = r.upperWord();
        if (name == "HEADER")
            result.kind = Section::Kind::header;
        else if (name == "TEXT")
            result.kind = Section::Kind::text;
        else if (name == "MIME")
            result.kind = Section::Kind::mime;
        else if (name == "HEADER.FIELDS" || name == "HEADER.FIELDS.NOT") {
            result.kind =
                name == "HEADER.FIELDS" ? Section::Kind::headerFields : Section::Kind::headerFieldsNot;
            r.space();
            r.expect('(');
            while (moreInList(r)) {
                result.fields.push_back(r.astring());
            }
        } else {
            throw Malformed{"unknown section " + name};
        }
    }
    r.expect(']');
    return result;
}

enum class AttributeName {
    uid,
    flags,
    internalDate,
    rfc822Size,
    gmailMessageID,
    gmailThreadID,
    bodyStructure,
    body,
    bodyPeek,
    binary,
    binaryPeek,
    binarySize,
    rfc822,
    rfc822Header,
    rfc822Text,
    other,
};

constexpr std::pair<std::string_view, AttributeName> attributeNames[] = {
    {"UID", AttributeName::uid},
    {"FLAGS", AttributeName::flags},
    {"INTERNALDATE", AttributeName::internalDate},
    {"RFC822.SIZE", AttributeName::rfc822Size},
    {"X-GM-MSGID", AttributeName::gmailMessageID},
    {"X-GM-THRID", AttributeName::gmailThreadID},
    {"BODYSTRUCTURE", AttributeName::bodyStructure},
    {"BODY", AttributeName::body},
    {"BODY.PEEK", AttributeName::bodyPeek},
    {"BINARY", AttributeName::binary},
    {"BINARY.PEEK", AttributeName::binaryPeek},
    {"BINARY.SIZE", AttributeName::binarySize},
    {"RFC822", AttributeName::rfc822},
    {"RFC822.HEADER", AttributeName::rfc822Header},
    {"RFC822.TEXT", AttributeName::rfc822Text},
};

// "[", "<", "(" and the blank are not among these, so a name ends where its section, partial range
// or value begins.
bool isAttributeNameChar(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// The name of a FETCH attribute, up to its section, partial range or value, as it was sent.
std::string_view attributeName(Reader& r) {
    std::size_t start = r.position();
    while (isAttributeNameChar(r.peek()))
        r.next();
    if (r.position() == start)
        throw Malformed{"expected a FETCH attribute"};
    return r.text(start, r.position());
}

// Whole names are compared without regard to case, so the order of the table does not matter
// although "BODY" begins several other names.
AttributeName known(std::string_view name) {
    for (const auto& [text, known] : attributeNames)
        if (ASCIICase::equal(name, text))
            return known;
    return AttributeName::other;
}

} // namespace

std::vector<Response> ResponseParser::feed(std::span<const std::uint8_t> bytes) {
    std::vector<Response> out;
    feed(bytes, out);
    return out;
}

// Appends to `out` and leaves in buffer_ the bytes not yet used. The caller's bytes need not
// outlive the call, since whatever is still needed is copied before it returns.
void ResponseParser::feed(std::span<const std::uint8_t> bytes, std::vector<Response>& out) {
    // The bytes are parsed where they lie; only what an unfinished element needs is copied. Bytes join the
    // element left waiting a line at a time, until it is parsed; the rest is parsed in place.
    while (!buffer_.empty() && !bytes.empty()) {
        // How much of the joined buffer came from earlier calls. Once position_ reaches this mark,
        // everything still unread lies in the caller's bytes too.
        std::size_t waiting = buffer_.size();
        auto lineFeed = std::find(bytes.begin(), bytes.end(), '\n');
        std::size_t taken =
            lineFeed == bytes.end() ? bytes.size() : std::size_t(lineFeed - bytes.begin()) + 1;
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(taken));
        bytes = bytes.subspan(taken);
        parse(buffer_, out);
        if (position_ >= waiting) {
            // The waiting element is parsed: what is left of the taken bytes is parsed again in place.
            std::size_t left = buffer_.size() - position_;
            // The span is moved back over the unread bytes. With 10 waiting, 20 taken and 25
            // parsed, 5 are left, so it starts 5 bytes earlier. These 5 are never more than were
            // just taken, because position_ has passed the waiting part.
            bytes = std::span<const std::uint8_t>(bytes.data() - left, bytes.size() + left);
            buffer_.clear();
        } else {
            buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(position_));
        }
        position_ = 0;
    }
    if (bytes.empty())
        return;
    parse(bytes, out);
    // buffer_ is empty when this point is reached, as the loop above ends with either no buffer or
    // no bytes, so nothing waiting is overwritten.
    buffer_.assign(bytes.begin() + std::ptrdiff_t(position_), bytes.end());
    position_ = 0;
}

// Runs steps over one stretch of bytes. position_ is left at the end of what was used, for feed to
// read, while data_ is cleared because it is a view of memory that may change or go away after the
// call.
void ResponseParser::parse(std::span<const std::uint8_t> bytes, std::vector<Response>& out) {
    data_ = bytes;
    position_ = 0;
    while (step(out)) {
    }
    data_ = {};
}

// Does one unit of work and tells whether another may follow; false means that more bytes are
// needed. Every true comes with bytes used or a change of state, so the loop in parse ends.
bool ResponseParser::step(std::vector<Response>& out) {
    switch (state_) {
    case State::streaming:
        return stream(out);
    case State::skipLine:
        return skipLine();
    case State::skipLiteral:
        return skipLiteral();
    default:
        break;
    }
    std::size_t available = data_.size() - position_;
    if (available == 0)
        return false;
    std::span<const std::uint8_t> element = data_.subspan(position_);
    // The scanner can put off a try only while the element is within its limit. Beyond that the
    // try must happen, since it is what finds the element too large.
    if (scanner_ && available <= limits_.elementBytes &&
        !scanner_->worthTrying(element, limits_.literalBytes))
        return false;
    // The reader sees at most elementBytes, so an element that runs out of bytes with more than
    // that available is too long, not unfinished.
    Reader reader(element.first(std::min(available, limits_.elementBytes)), limits_.literalBytes);
    std::size_t given = out.size();
    try {
        parseElement(reader, out);
    } catch (const NeedMore& needMore) {
        // What the element gave so far is taken back; it is given again, whole, by the try that succeeds.
        out.erase(out.begin() + std::ptrdiff_t(given), out.end());
        // Nothing has been used, so position_ stays at the start of the element, and the scanner
        // goes on counting from there when feed comes with more bytes.
        if (available <= limits_.elementBytes) {
            if (scanner_)
                scanner_->tried(available, needMore.atLeast);
            else
                scanner_.emplace(state_ == State::response ? wire::ElementScanner::Mode::line
                                                           : wire::ElementScanner::Mode::list,
                                 available, needMore.atLeast);
            return false;
        }
        fail("a response element larger than " + std::to_string(limits_.elementBytes) + " bytes", out);
        return true;
    } catch (const Malformed& malformed) {
        out.erase(out.begin() + std::ptrdiff_t(given), out.end());
        // Skipping begins where the reader stopped, not at the start of the element, so that
        // literals it has already passed are not searched for line feeds.
        position_ += reader.position();
        fail(malformed.reason, out);
        return true;
    }
    scanner_.reset();
    position_ += reader.position();
    return true;
}

// Reports a fault and arranges for the rest of the response to be skipped. Inside a FETCH the
// report is the prepared fetch_, which closes the message in place of FetchEnd; elsewhere it is a
// ParseError. The scanner goes because it was watching the element now given up.
void ResponseParser::fail(std::string reason, std::vector<Response>& out) {
    scanner_.reset();
    if (state_ == State::fetch) {
        fetch_.reason = std::move(reason);
        out.push_back(std::move(fetch_));
    } else {
        out.push_back(ParseError{std::move(reason)});
    }
    state_ = State::skipLine;
}

// Passes on a literal's bytes as they arrive, without gathering them. A literal of 10 bytes that
// comes as 4 and then 8 gives chunks of 4 and 6 and then the end; the last 2 bytes are read as
// FETCH data.
bool ResponseParser::stream(std::vector<Response>& out) {
    // Checked before the available bytes, so the end is given at once after the last chunk, and an
    // empty literal gives its end with no chunk.
    if (remaining_ == 0) {
        out.push_back(StreamingEnd{});
        state_ = State::fetch;
        return true;
    }
    std::size_t available = data_.size() - position_;
    if (available == 0)
        return false;
    // The minimum is taken in 64 bits, as the declared length may not fit size_t; the result is no
    // more than `available`, so the cast loses nothing.
    std::size_t take = std::size_t(std::min<std::uint64_t>(available, remaining_));
    auto from = data_.begin() + std::ptrdiff_t(position_);
    out.push_back(StreamingBytes{Bytes(from, from + std::ptrdiff_t(take))});
    position_ += take;
    remaining_ -= take;
    return true;
}

bool ResponseParser::skipLine() {
    auto from = data_.begin() + std::ptrdiff_t(position_);
    auto lineFeed = std::find(from, data_.end(), '\n');
    if (lineFeed == data_.end()) {
        // Nothing of a skipped line is kept but the tail that may begin a literal header.
        std::size_t available = data_.size() - position_;
        // The longest header, "~{n+}" with 20 digits and its CR LF, is 26 bytes and so fits in the
        // tail. A line of any length can thus be skipped without the buffer growing.
        if (available > literalHeaderTail)
            position_ = data_.size() - literalHeaderTail;
        return false;
    }
    std::span<const std::uint8_t> line = data_.subspan(position_);
    std::size_t lineFeedAt = std::size_t(lineFeed - from);
    position_ += lineFeedAt + 1;
    // A line that ends in "{n}" (or "{n+}") is followed by n bytes that belong to it.
    if (auto literal = wire::literalHeaderBefore(line, lineFeedAt)) {
        remaining_ = *literal;
        state_ = State::skipLiteral;
        return true;
    }
    state_ = State::response;
    return true;
}

bool ResponseParser::skipLiteral() {
    std::size_t available = data_.size() - position_;
    std::size_t take = std::size_t(std::min<std::uint64_t>(available, remaining_));
    position_ += take;
    remaining_ -= take;
    if (remaining_ > 0)
        return false;
    // After its literal the response continues, so the next line still belongs to it and is
    // skipped too, until a line ends without a literal header.
    state_ = State::skipLine;
    return true;
}

// Reads one element in the current state. The functions called here change state_ and firstItem_
// after their last read, so a try that runs out of bytes can be repeated from the same state. A
// new branch has to keep to that order.
void ResponseParser::parseElement(Reader& r, std::vector<Response>& out) {
    switch (state_) {
    case State::response:
        responseStart(r, out);
        break;
    case State::fetch:
        fetchAttribute(r, out);
        break;
    case State::search:
        searchNumber(r, out);
        break;
    case State::vanished:
        vanishedRange(r, out);
        break;
    default:
        break;
    }
}

// Reads one whole response, or just the beginning of a FETCH, SEARCH or VANISHED, whose items are
// then read as elements of their own. The first character decides: "+" is a continuation request,
// "*" is untagged data, and anything else begins a tag.
void ResponseParser::responseStart(Reader& r, std::vector<Response>& out) {
    if (r.atLineEnd()) {
        r.lineEnd(); // a stray empty line
        return;
    }
    if (r.skipIf('+')) {
        r.skipIf(' ');
        out.push_back(ContinuationRequest{bytesOf(r.restOfLine())});
        return;
    }
    if (!r.skipIf('*')) {
        TaggedResponse tagged;
        tagged.tag = r.tag();
        r.space();
        auto status = statusWord(r.upperWord());
        // BYE and PREAUTH exist only as untagged responses, so after a tag they are as wrong as an
        // unknown word.
        if (!status || *status == Status::bye || *status == Status::preauth)
            throw Malformed{"a tagged response without OK, NO or BAD"};
        tagged.status = *status;
        tagged.text = responseText(r);
        out.push_back(std::move(tagged));
        return;
    }
    r.space();
    if (std::isdigit(r.peek())) {
        std::uint32_t number = r.number32();
        r.space();
        std::string kind = r.upperWord();
        if (kind == "FETCH" || kind == "UIDFETCH") {
            r.space();
            r.expect('(');
            bool isUID = kind == "UIDFETCH";
            out.push_back(FetchStart{number, isUID});
            // The report of a failed message is made ready now, since the number is not at hand
            // when a later attribute fails. In the UID-only form the number is itself the UID;
            // otherwise the UID is filled in when its attribute is read.
            fetch_ = FetchFailedEnd{number, isUID ? std::optional(number) : std::nullopt, {}};
            state_ = State::fetch;
            firstItem_ = true;
            return;
        }
        if (kind == "EXISTS" || kind == "RECENT" || kind == "EXPUNGE") {
            endOfResponse(r);
            if (kind == "EXISTS")
                out.push_back(ExistsResponse{number});
            else if (kind == "RECENT")
                out.push_back(RecentResponse{number});
            else
                out.push_back(ExpungeResponse{number});
            return;
        }
        // The reader has stopped after the name; skipLine passes over whatever follows, with any
        // literals in it.
        out.push_back(OtherResponse{kind});
        state_ = State::skipLine;
        return;
    }
    std::string kind = r.upperWord();
    if (auto status = statusWord(kind)) {
        out.push_back(UntaggedStatus{*status, responseText(r)});
    } else if (kind == "CAPABILITY") {
        CapabilityResponse capability;
        while (r.skipIf(' '))
            if (!r.atLineEnd())
                capability.names.push_back(r.word());
        r.lineEnd();
        out.push_back(std::move(capability));
    } else if (kind == "LIST" || kind == "LSUB") {
        out.push_back(listResponse(r));
    } else if (kind == "STATUS") {
        out.push_back(statusResponse(r));
    } else if (kind == "FLAGS") {
        r.space();
        FlagsResponse flags{flagList(r)};
        endOfResponse(r);
        out.push_back(std::move(flags));
    } else if (kind == "SEARCH") {
        // The numbers are left unread here. Each becomes an element of its own, so a long answer
        // that arrives in pieces is not read again from its first number.
        search_ = {};
        searchGiven_ = false;
        state_ = State::search;
    } else if (kind == "VANISHED") {
        r.space();
        bool earlier = false;
        if (r.skipIf('(')) {
            if (r.upperWord() != "EARLIER")
                throw Malformed{"unknown VANISHED modifier"};
            r.expect(')');
            r.space();
            earlier = true;
        }
        vanished_ = VanishedResponse{earlier, {}};
        vanishedGiven_ = false;
        firstItem_ = true;
        state_ = State::vanished;
    } else {
        out.push_back(OtherResponse{kind});
        state_ = State::skipLine;
    }
}

// Reads one blank and the number after it, or the line end. With a limit of 2, "1 2 3" gives {1,
// 2} and {3}.
void ResponseParser::searchNumber(Reader& r, std::vector<Response>& out) {
    if (!r.skipIf(' ')) {
        r.lineEnd();
        // An empty answer still gives one empty SearchResponse, so the caller learns that the
        // search found nothing. When full pieces have been given and nothing is left over, no
        // empty one follows them.
        if (!search_.numbers.empty() || !searchGiven_)
            out.push_back(std::move(search_));
        search_ = {};
        state_ = State::response;
        return;
    }
    if (r.atLineEnd())
        return; // a blank before the line end
    if (r.peekIs('(')) {
        r.skipValue(); // "(MODSEQ n)" after the numbers of a CONDSTORE search
        return;
    }
    std::uint32_t number = r.number32();
    search_.numbers.push_back(number);
    if (search_.numbers.size() >= limits_.numbersPerResponse) {
        out.push_back(std::move(search_));
        search_ = {};
        searchGiven_ = true;
    }
}

// Reads one number or range, with the comma before it unless it is the first. "1:3,5" gives the
// ranges 1 to 3 and 5 to 5; whatever is not a comma after a range has to be the end of the
// response.
void ResponseParser::vanishedRange(Reader& r, std::vector<Response>& out) {
    if (!firstItem_ && !r.skipIf(',')) {
        endOfResponse(r);
        if (!vanished_.uids.ranges.empty() || !vanishedGiven_)
            out.push_back(std::move(vanished_));
        vanished_ = {};
        state_ = State::response;
        return;
    }
    SequenceRange range;
    range.first = r.number32();
    range.last = range.first;
    if (r.skipIf(':'))
        range.last = r.number32();
    firstItem_ = false;
    vanished_.uids.ranges.push_back(range);
    if (vanished_.uids.ranges.size() >= limits_.numbersPerResponse) {
        // A copy is given and only the ranges are cleared, so `earlier` stays set for the pieces
        // that follow.
        out.push_back(vanished_);
        vanished_.uids.ranges.clear();
        vanishedGiven_ = true;
    }
}

// Reads one attribute with its value, or the closing ")" and the line end. The value of a section
// sent as a literal is not part of the element: reading stops after the header and stream takes
// over, then comes back here for the next attribute.
void ResponseParser::fetchAttribute(Reader& r, std::vector<Response>& out) {
    // A blank must separate two attributes, but none is needed after the opening "(" or before the
    // closing ")".
    if (!firstItem_ && !r.peekIs(')'))
        r.space();
    while (r.skipIf(' ')) {
    }
    if (r.skipIf(')')) {
        endOfResponse(r);
        out.push_back(FetchEnd{});
        state_ = State::response;
        return;
    }
    std::string_view sentName = attributeName(r);
    AttributeName name = known(sentName);

    std::optional<StreamedSection> streamed;
    bool isBody = name == AttributeName::body || name == AttributeName::bodyPeek;
    // The "[" tells a section from a structure: "BODY[TEXT]" is streamed, while "BODY (" falls
    // through to the switch below and is read like BODYSTRUCTURE.
    if ((isBody || name == AttributeName::binary || name == AttributeName::binaryPeek) && r.peekIs('[')) {
        StreamedSection kind;
        kind.family = isBody ? StreamedSection::Family::body : StreamedSection::Family::binary;
        kind.section = section(r);
        if (r.skipIf('<')) {
            kind.origin = r.number64();
            r.expect('>');
        }
        streamed = kind;
    } else if (name == AttributeName::rfc822) {
        streamed = StreamedSection{StreamedSection::Family::rfc822, {}, {}};
    } else if (name == AttributeName::rfc822Header) {
        streamed = StreamedSection{StreamedSection::Family::rfc822Header, {}, {}};
    } else if (name == AttributeName::rfc822Text) {
        streamed = StreamedSection{StreamedSection::Family::rfc822Text, {}, {}};
    } else if (name == AttributeName::binarySize && r.peekIs('[')) {
        // The section is read just to get past it; the size after it is skipped in the default
        // case below.
        section(r);
    }
    r.space();

    if (streamed) {
        if (r.peekIs('{') || r.peekIs('~')) {
            // A section's literal header; its bytes are streamed, not read here.
            r.skipIf('~');
            r.expect('{');
            std::uint64_t length = r.number64();
            r.skipIf('+');
            r.expect('}');
            // The literal's bytes begin right after this line end, so the element stops exactly at
            // the first of them.
            r.lineEnd();
            out.push_back(StreamingBegin{*streamed, length});
            remaining_ = length;
            state_ = State::streaming;
        } else {
            // A quoted string or NIL is already whole, so begin, bytes and end are all given here
            // and the state stays at fetch. NIL and an empty string both give a length of 0 and no
            // bytes.
            std::optional<std::string> value = r.nstring();
            out.push_back(StreamingBegin{*streamed, value ? value->size() : 0});
            if (value && !value->empty())
                out.push_back(StreamingBytes{bytesOf(*value)});
            out.push_back(StreamingEnd{});
        }
        firstItem_ = false;
        return;
    }

    // Read in place in its event: a structure is large, and moving it is much of the cost of reading it.
    FetchAttribute& attribute =
        std::get<FetchAttributeEvent>(out.emplace_back(std::in_place_type<FetchAttributeEvent>)).attribute;
    // The event is already in `out` while its value is being read. If a read fails, step erases
    // it; until then nothing else may be added to `out`, as growing the vector would leave
    // `attribute` dangling.
    switch (name) {
    case AttributeName::uid: {
        std::uint32_t uid = r.number32();
        fetch_.uid = uid;
        attribute = UIDAttribute{uid};
        break;
    }
    case AttributeName::flags:
        attribute.emplace<FlagsAttribute>().flags = flagList(r);
        break;
    case AttributeName::internalDate: {
        std::string storage;
        // A date that cannot be read is no fault of the whole message: the attribute is given by
        // name alone and the ones after it are still read.
        if (auto date = internalDate(r.string(storage)))
            attribute = InternalDateAttribute{*date};
        else
            attribute = OtherAttribute{"INTERNALDATE"};
        break;
    }
    case AttributeName::rfc822Size:
        attribute = SizeAttribute{r.number64()};
        break;
    case AttributeName::gmailMessageID:
        attribute = GmailMessageIDAttribute{r.number64()};
        break;
    case AttributeName::gmailThreadID:
        attribute = GmailThreadIDAttribute{r.number64()};
        break;
    case AttributeName::bodyStructure:
    case AttributeName::body: {
        bool truncated = false;
        // The value is read into a general tree first, down to a limited depth. If that cuts
        // something off, the tree is not turned into a structure, and the attribute is given with
        // `isValid` false while the message goes on.
        r.value(wire::bodyStructureMaxDepth * 2 + 2, truncated, structureTree_);
        auto& structure = attribute.emplace<BodyStructureAttribute>();
        structure.isValid = !truncated && wire::readBodyStructure(structureTree_, structure.structure);
        break;
    }
    default:
        r.skipValue();
        // The name is a view of the sent bytes, so it is copied before it is put in upper case.
        attribute = OtherAttribute{wire::upper(std::string(sentName))};
        break;
    }
    firstItem_ = false;
}

} // namespace tolmo::imap
