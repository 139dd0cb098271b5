/*
 * Turns parser output and wire forms into short text that tests can compare, and feeds the parser
 * the same bytes in different pieces. The parsing helpers run a fresh parser and pass its
 * responses through described, which calls describe for each and joins neighbouring byte chunks,
 * so the result does not depend on how the input was cut. expectSameForEverySplit compares the
 * typed responses instead and uses the text only to report a failure.
 */
#include "Transcript.h"

#include "JoinedChunks.h"

#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

// std::visit needs an overload for each alternative of the variant, so a new kind of code fails to
// compile here until it is given a text.
std::string codeText(const ResponseCode& code) {
    struct {
        std::string operator()(const CapabilityCode& c) {
            std::string text = "CAPABILITY";
            for (const auto& name : c.names)
                text += " " + name;
            return text;
        }
        std::string operator()(const UIDValidityCode& c) { return "UIDVALIDITY " + std::to_string(c.value); }
        std::string operator()(const UIDNextCode& c) { return "UIDNEXT " + std::to_string(c.value); }
        std::string operator()(const HighestModSeqCode& c) {
            return "HIGHESTMODSEQ " + (c.value ? std::to_string(*c.value) : std::string("absent"));
        }
        std::string operator()(const MailboxIDCode& c) { return "MAILBOXID " + c.id; }
        std::string operator()(const CopyUIDCode& c) {
            return "COPYUID " + std::to_string(c.uidValidity) + " " + c.source.wireText() + " " +
                   c.destination.wireText();
        }
        std::string operator()(const AppendUIDCode& c) {
            return "APPENDUID " + std::to_string(c.uidValidity) + " " + c.uids.wireText();
        }
        std::string operator()(const OtherCode& c) { return "other " + c.name; }
    } visitor;
    return std::visit(visitor, code);
}

// Each piece brings its own leading space, so the result can follow a status word directly and is
// empty when there is neither code nor text.
std::string textOfResponse(const ResponseText& text) {
    std::string result;
    if (text.code)
        result += " [" + codeText(*text.code) + "]";
    if (!text.text.empty())
        result += " " + text.text;
    return result;
}

// The separator depends on whether any text has been written, not on the position, so an empty
// first word leaves no trace: "" and "a" give "a".
std::string joinedWords(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// The three RFC822 forms return early and show no part, fields or origin. Other families are built
// up piece by piece: part 1.2 with kind MIME and origin 0 gives BODY[1.2.MIME]<0>.
std::string sectionText(const StreamedSection& kind) {
    switch (kind.family) {
    case StreamedSection::Family::rfc822:
        return "RFC822";
    case StreamedSection::Family::rfc822Header:
        return "RFC822.HEADER";
    case StreamedSection::Family::rfc822Text:
        return "RFC822.TEXT";
    default:
        break;
    }
    std::string text = kind.family == StreamedSection::Family::body ? "BODY[" : "BINARY[";
    for (std::size_t i = 0; i < kind.section.part.size(); ++i)
        text += (i ? "." : "") + std::to_string(kind.section.part[i]);
    // Indexed by the numeric value of the section kind, so the order must follow that enum. A kind
    // added there without a name here would read past the end of the array.
    static const char* names[] = {"", "HEADER", "HEADER.FIELDS", "HEADER.FIELDS.NOT", "TEXT", "MIME"};
    const char* name = names[int(kind.section.kind)];
    // The dot is needed only between a part number and a name: BODY[HEADER] has none,
    // BODY[1.HEADER] has one. An empty name adds nothing, so a whole part prints as BODY[1].
    if (*name)
        text += std::string(kind.section.part.empty() ? "" : ".") + name;
    if (!kind.section.fields.empty())
        text += " (" + joinedWords(kind.section.fields) + ")";
    text += "]";
    // Tests whether an origin is present, not its value, so an origin of 0 prints as <0> and stays
    // distinct from a section without one.
    if (kind.origin)
        text += "<" + std::to_string(*kind.origin) + ">";
    return text;
}

std::string attributeText(const FetchAttribute& attribute) {
    struct {
        std::string operator()(const FlagsAttribute& a) { return "FLAGS (" + joinedWords(a.flags) + ")"; }
        std::string operator()(const UIDAttribute& a) { return "UID " + std::to_string(a.uid); }
        std::string operator()(const InternalDateAttribute& a) { return "INTERNALDATE " + a.date.wireText(); }
        std::string operator()(const SizeAttribute& a) { return "RFC822.SIZE " + std::to_string(a.size); }
        std::string operator()(const BodyStructureAttribute& a) {
            return a.isValid ? "BODYSTRUCTURE " + describe(a.structure) : "BODYSTRUCTURE invalid";
        }
        std::string operator()(const GmailMessageIDAttribute& a) {
            return "X-GM-MSGID " + std::to_string(a.id);
        }
        std::string operator()(const GmailThreadIDAttribute& a) {
            return "X-GM-THRID " + std::to_string(a.id);
        }
        std::string operator()(const OtherAttribute& a) { return "other " + a.name; }
    } visitor;
    return std::visit(visitor, attribute);
}

} // namespace

// The last line gets its CRLF as well, so the text ends with a complete line.
std::string lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Marks with <wait> each place where sending must pause for the server's continuation, so a test
// sees both the bytes and where they are divided.
std::string rendered(const WireForm& form) {
    std::string text;
    for (const WirePiece& piece : form) {
        text += textOf(piece.bytes);
        if (piece.awaitsContinuation)
            text += "<wait>";
    }
    return text;
}

// Recurses through the parts. A multipart prints its subtype and its children, as in
// mixed[text/plain, image/png attachment], and returns before the disposition is looked at. Other
// kinds print type/subtype and the disposition's type, if there is one.
std::string describe(const BodyStructure& s) {
    if (s.kind == BodyStructure::Kind::multipart) {
        std::string text = s.subtype + "[";
        for (std::size_t i = 0; i < s.parts.size(); ++i)
            text += (i ? ", " : "") + describe(s.parts[i]);
        return text + "]";
    }
    std::string text = s.type + "/" + s.subtype;
    if (s.disposition)
        text += " " + s.disposition->type;
    // A message shows the structure it encloses in braces, as in message/rfc822 {text/plain}. The
    // check for emptiness guards parts[0].
    if (s.kind == BodyStructure::Kind::message && !s.parts.empty())
        text += " {" + describe(s.parts[0]) + "}";
    return text;
}

// What belongs to a FETCH is indented by two spaces between its start and its end, so a list of
// descriptions shows which events are nested.
std::string describe(const Response& response) {
    struct {
        std::string operator()(const TaggedResponse& r) {
            return r.tag + " " + statusWord(r.status) + textOfResponse(r.text);
        }
        std::string operator()(const UntaggedStatus& r) {
            return std::string("* ") + statusWord(r.status) + textOfResponse(r.text);
        }
        std::string operator()(const CapabilityResponse& r) { return "CAPABILITY " + joinedWords(r.names); }
        std::string operator()(const ListResponse& r) {
            return "LIST (" + joinedWords(r.attributes) + ") " +
                   (r.delimiter ? std::string(1, *r.delimiter) : std::string("NIL")) + " " +
                   textOf(r.mailbox);
        }
        std::string operator()(const StatusResponse& r) {
            std::string text = "STATUS " + textOf(r.mailbox);
            // Prints an item only when it holds a value, so MESSAGES=0 appears while an item the
            // server did not send is left out.
            auto item = [&](const char* name, auto value) {
                if (value)
                    text += std::string(" ") + name + "=" + std::to_string(*value);
            };
            item("MESSAGES", r.messages);
            item("RECENT", r.recent);
            item("UIDNEXT", r.uidNext);
            item("UIDVALIDITY", r.uidValidity);
            item("UNSEEN", r.unseen);
            item("HIGHESTMODSEQ", r.highestModSeq);
            if (r.mailboxID)
                text += " MAILBOXID=" + *r.mailboxID;
            return text;
        }
        std::string operator()(const SearchResponse& r) {
            std::string text = "SEARCH";
            for (auto n : r.numbers)
                text += " " + std::to_string(n);
            return text;
        }
        std::string operator()(const ExistsResponse& r) { return "EXISTS " + std::to_string(r.count); }
        std::string operator()(const RecentResponse& r) { return "RECENT " + std::to_string(r.count); }
        std::string operator()(const ExpungeResponse& r) {
            return "EXPUNGE " + std::to_string(r.sequenceNumber);
        }
        std::string operator()(const FlagsResponse& r) { return "FLAGS (" + joinedWords(r.flags) + ")"; }
        std::string operator()(const VanishedResponse& r) {
            return std::string("VANISHED ") + (r.earlier ? "(EARLIER) " : "") + r.uids.wireText();
        }
        std::string operator()(const OtherResponse& r) { return "other " + r.name; }
        std::string operator()(const FetchStart& r) {
            return (r.isUID ? "UIDFETCH " : "FETCH ") + std::to_string(r.number);
        }
        std::string operator()(const FetchAttributeEvent& r) { return "  " + attributeText(r.attribute); }
        std::string operator()(const StreamingBegin& r) {
            return "  BEGIN " + sectionText(r.kind) + " " + std::to_string(r.length);
        }
        std::string operator()(const StreamingBytes& r) { return "  BYTES " + textOf(r.bytes); }
        std::string operator()(const StreamingEnd&) { return "  END"; }
        std::string operator()(const FetchEnd&) { return "FETCH END"; }
        std::string operator()(const FetchFailedEnd& r) {
            return "FETCH FAILED " + std::to_string(r.number) +
                   (r.uid ? " UID " + std::to_string(*r.uid) : std::string()) + ": " + r.reason;
        }
        std::string operator()(const ContinuationRequest& r) { return "+ " + textOf(r.text); }
        std::string operator()(const AuthenticationChallenge& r) { return "CHALLENGE " + textOf(r.bytes); }
        std::string operator()(const IdleStarted&) { return "IDLE STARTED"; }
        std::string operator()(const ParseError& r) { return "PARSE ERROR " + r.reason; }
    } visitor;
    return std::visit(visitor, response);
}

// Chunk borders depend on how the input was fed, so a run of byte events becomes one entry: "he"
// and "llo" give "  BYTES hello".
std::vector<std::string> described(const std::vector<Response>& responses) {
    std::vector<std::string> result;
    bool inBytes = false;
    for (const Response& response : responses) {
        if (const auto* chunk = std::get_if<StreamingBytes>(&response)) {
            // True only when the last entry pushed was a byte chunk, so back() exists and is the
            // right one to extend. Any other response ends the run, which keeps the bytes of
            // separate sections apart.
            if (inBytes) {
                result.back() += textOf(chunk->bytes);
                continue;
            }
            inBytes = true;
        } else {
            inBytes = false;
        }
        result.push_back(describe(response));
    }
    return result;
}

std::vector<std::string> parsedWhole(std::string_view bytes, ParserLimits limits) {
    ResponseParser parser(limits);
    return described(parser.feed(spanOf(bytes)));
}

// One parser takes all the bytes, so its state has to survive between any two of them, and the
// responses gather in one list across the calls.
std::vector<std::string> parsedByteByByte(std::string_view bytes, ParserLimits limits) {
    ResponseParser parser(limits);
    std::vector<Response> all;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        parser.feed(spanOf(bytes.substr(i, 1)), all);
    return described(all);
}

// A split of 0 or of the full size makes one of the two feeds empty; beyond the size, substr
// throws.
std::vector<std::string> parsedSplitAt(std::string_view bytes, std::size_t split, ParserLimits limits) {
    ResponseParser parser(limits);
    std::vector<Response> all;
    parser.feed(spanOf(bytes.substr(0, split)), all);
    parser.feed(spanOf(bytes.substr(split)), all);
    return described(all);
}

// Each pass uses a new parser so that nothing carries over. A text of n bytes is parsed whole,
// byte by byte and at each of its n - 1 inner splits, so the cost grows with the square of the
// length and inputs should stay short.
void expectSameForEverySplit(std::string_view bytes, ParserLimits limits) {
    // The typed values themselves are compared, not only their descriptions.
    std::vector<Response> whole = joinedChunks(ResponseParser(limits).feed(spanOf(bytes)));
    {
        ResponseParser parser(limits);
        std::vector<Response> all;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            parser.feed(spanOf(bytes.substr(i, 1)), all);
        // Compares a bool, so a failure prints false with the message and not two whole lists of
        // responses.
        EXPECT_EQ(joinedChunks(std::move(all)) == whole, true) << "fed one byte at a time";
    }
    for (std::size_t split = 1; split < bytes.size(); ++split) {
        ResponseParser parser(limits);
        std::vector<Response> all;
        parser.feed(spanOf(bytes.substr(0, split)), all);
        parser.feed(spanOf(bytes.substr(split)), all);
        if (joinedChunks(std::move(all)) != whole) {
            // The bytes are parsed again for the message because the responses were moved into the
            // comparison. Returning at the first bad split keeps one fault from producing a
            // failure for each later byte.
            ADD_FAILURE() << "split at byte " << split << ": "
                          << testing::PrintToString(parsedSplitAt(bytes, split, limits));
            return;
        }
    }
}

} // namespace tolmo::imap::test
