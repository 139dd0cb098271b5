#include "TolmoIMAP/WireReader.h"

#include "TolmoShared/ASCIICase.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolmo::imap::wire {
namespace {

template <typename Predicate> constexpr std::array<bool, 256> byteTable(Predicate predicate) {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[std::size_t(c)] = predicate(std::uint8_t(c));
    return table;
}

// Where a quoted string's plain run ends.
constexpr auto quotedStop =
    byteTable([](std::uint8_t c) { return c == '"' || c == '\\' || c == '\r' || c == '\n'; });

// The high bit of each of the eight bytes in `word` that is `c`. A borrow can also mark a byte above one that
// matched, never one below it, so the lowest mark is exact.
constexpr std::uint64_t bytesEqual(std::uint64_t word, std::uint8_t c) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    std::uint64_t x = word ^ (ones * c);
    return (x - ones) & ~x & (ones * 0x80);
}

// The length of the run of plain bytes at the start of `bytes`, looked at sixteen or eight at a time.
std::size_t plainQuotedRun(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= bytes.size(); i += 16) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')),
                                                  _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))),
                                     _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')),
                                                  _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))));
        if (int found = _mm_movemask_epi8(stops))
            return i + std::size_t(std::countr_zero(unsigned(found)));
    }
#endif
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        std::uint64_t stops =
            bytesEqual(word, '"') | bytesEqual(word, '\\') | bytesEqual(word, '\r') | bytesEqual(word, '\n');
        if (stops == 0)
            continue;
        if constexpr (std::endian::native == std::endian::little)
            return i + std::size_t(std::countr_zero(stops)) / 8;
        break;
    }
    while (i < bytes.size() && !quotedStop[bytes[i]])
        ++i;
    return i;
}

// Byte tables rather than predicates, so that a run of them is looked up byte by byte without a call.
constexpr auto wordChar = byteTable([](std::uint8_t c) {
    return c > 0x20 && c < 0x7f && c != '(' && c != ')' && c != '[' && c != ']' && c != '{' && c != '"';
});

// A flag or keyword is an atom, where "[" is an ATOM-CHAR and "]" is not; wildcards and backslashes are
// taken too, for "\*" and the system flags.
constexpr auto flagChar = byteTable([](std::uint8_t c) {
    return c > 0x20 && c < 0x7f && c != '(' && c != ')' && c != '{' && c != '"' && c != ']';
});

// ATOM-CHAR and "]", of bare strings and tags, read leniently: wildcards and "[" (as in "[Gmail]/Sent") are
// taken too.
constexpr auto aStringChar = byteTable([](std::uint8_t c) {
    return c > 0x20 && c < 0x7f && c != '(' && c != ')' && c != '{' && c != '"';
});

// The characters of an atom inside a generic value: anything up to a blank, parenthesis, quote or line end.
constexpr auto valueAtomChar =
    byteTable([](std::uint8_t c) { return c > 0x20 && c != 0x7f && c != '(' && c != ')' && c != '"'; });

// The bytes that a list being passed over must look at, each bit standing for one of up to sixteen bytes.
struct ListStops {
    std::uint32_t quotes = 0;
    std::uint32_t opens = 0;
    std::uint32_t closes = 0;
    // Escapes, what may begin a literal, and the control bytes the grammar refuses.
    std::uint32_t others = 0;
    std::size_t length = 0;
};

ListStops listStops(std::span<const std::uint8_t> bytes) {
    ListStops stops;
#if defined(__SSE2__)
    if (bytes.size() >= 16) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
        auto is = [&chunk](char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
        auto bits = [](__m128i found) { return std::uint32_t(_mm_movemask_epi8(found)); };
        __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(0x1f)), chunk);
        stops.quotes = bits(is('"'));
        stops.opens = bits(is('('));
        stops.closes = bits(is(')'));
        stops.others = bits(_mm_or_si128(_mm_or_si128(control, is(0x7f)),
                                         _mm_or_si128(is('\\'), _mm_or_si128(is('{'), is('~')))));
        stops.length = 16;
        return stops;
    }
#endif
    stops.length = std::min<std::size_t>(bytes.size(), 16);
    for (std::size_t i = 0; i < stops.length; ++i) {
        std::uint8_t c = bytes[i];
        std::uint32_t bit = 1u << i;
        if (c == '"')
            stops.quotes |= bit;
        else if (c == '(')
            stops.opens |= bit;
        else if (c == ')')
            stops.closes |= bit;
        else if (c < 0x20 || c == 0x7f || c == '\\' || c == '{' || c == '~')
            stops.others |= bit;
    }
    return stops;
}

// Bit i is set when an odd number of the bits up to and including i are.
std::uint32_t runningParity(std::uint32_t bits) {
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    return bits;
}

std::string unescaped(std::string_view quoted) {
    std::string text;
    text.reserve(quoted.size());
    for (std::size_t i = 0; i < quoted.size(); ++i)
        text += quoted[i] == '\\' ? quoted[++i] : quoted[i];
    return text;
}

// Drops a value as it is read.
struct SkipSink {
    void open(std::size_t) {}
    void close(std::size_t) {}
    void leaf(std::size_t, ValueTree::Node::Kind, std::string_view, bool) {}
};

} // namespace

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

void Reader::needMore(std::size_t atLeast) {
    throw NeedMore{atLeast};
}

void Reader::expected(char c) {
    throw Malformed{std::string("expected \"") + c + "\""};
}

bool Reader::atString() const {
    if (peekIs('"') || peekIs('{'))
        return true;
    if (!peekIs('~'))
        return false;
    if (at_ + 1 >= bytes_.size())
        throw NeedMore{at_ + 2};
    return bytes_[at_ + 1] == '{';
}

void Reader::lineEnd() {
    // A bare LF is taken as a line end too; some servers send one.
    if (skipIf('\r')) {
        expect('\n');
        return;
    }
    expect('\n');
}

std::string Reader::run(const std::array<bool, 256>& isChar, const char* missing) {
    std::size_t start = at_;
    while (isChar[peek()])
        ++at_;
    if (at_ == start)
        throw Malformed{missing};
    return std::string(view(start, at_));
}

std::string Reader::word() {
    return run(wordChar, "expected a word");
}

std::string Reader::upperWord() {
    return upper(word());
}

std::string Reader::flag() {
    return run(flagChar, "expected a flag");
}

std::string Reader::tag() {
    return run(aStringChar, "expected a tag");
}

std::uint64_t Reader::number64() {
    std::size_t start = at_;
    std::uint64_t n = 0;
    while (std::isdigit(peek())) {
        std::uint64_t digit = next() - '0';
        if (n > (UINT64_MAX - digit) / 10)
            throw Malformed{"number too large"};
        n = n * 10 + digit;
    }
    if (at_ == start)
        throw Malformed{"expected a number"};
    return n;
}

std::uint32_t Reader::number32() {
    std::uint64_t n = number64();
    if (n > UINT32_MAX)
        throw Malformed{"number too large"};
    return std::uint32_t(n);
}

// Inline: a response is mostly quoted strings.
inline std::string_view Reader::quotedInPlace(bool& escaped) {
    expect('"');
    std::size_t start = at_;
    at_ += plainQuotedRun(bytes_.subspan(at_));
    if (at_ < bytes_.size() && bytes_[at_] == '"') {
        ++at_;
        return view(start, at_ - 1); // most strings have no escapes
    }
    return quotedWithEscapes(start, escaped);
}

std::string_view Reader::quotedWithEscapes(std::size_t start, bool& escaped) {
    for (;;) {
        std::uint8_t c = next();
        if (c == '"')
            return view(start, at_ - 1);
        if (c == '\r' || c == '\n')
            throw Malformed{"line end in a quoted string"};
        // A backslash: the next byte is taken as it is.
        escaped = true;
        c = next();
        if (c == '\r' || c == '\n')
            throw Malformed{"line end in a quoted string"};
        at_ += plainQuotedRun(bytes_.subspan(at_));
    }
}

std::string Reader::quoted() {
    bool escaped = false;
    std::string_view text = quotedInPlace(escaped);
    return escaped ? unescaped(text) : std::string(text);
}

std::string_view Reader::literalInPlace() {
    std::size_t header = at_;
    skipIf('~');
    expect('{');
    std::uint64_t size = number64();
    skipIf('+');
    expect('}');
    if (size > literalLimit_) {
        // Refused from its header, so that passing over the rest of the line sees the header and passes over
        // the literal's bytes too, however the reads split them.
        at_ = header;
        throw Malformed{"literal larger than " + std::to_string(literalLimit_) + " bytes"};
    }
    lineEnd();
    // Only bytes that have arrived are taken: the declared size decides nothing about memory.
    if (bytes_.size() - at_ < size)
        throw NeedMore{at_ + std::size_t(size)};
    at_ += std::size_t(size);
    return view(at_ - std::size_t(size), at_);
}

std::string Reader::literal() {
    return std::string(literalInPlace());
}

std::optional<std::string> Reader::nstring() {
    if (atString())
        return string();
    std::string atom = word();
    if (!ASCIICase::equal(atom, "NIL"))
        throw Malformed{"expected a string or NIL"};
    return std::nullopt;
}

std::string Reader::string() {
    if (peekIs('"'))
        return quoted();
    if (atString())
        return literal();
    throw Malformed{"expected a string"};
}

std::string_view Reader::string(std::string& storage) {
    if (peekIs('"')) {
        bool escaped = false;
        std::string_view text = quotedInPlace(escaped);
        if (!escaped)
            return text;
        storage = unescaped(text);
        return storage;
    }
    if (atString())
        return literalInPlace();
    throw Malformed{"expected a string"};
}

std::string Reader::astring() {
    if (atString())
        return string();
    return run(aStringChar, "expected a string");
}

std::string Reader::restOfLine() {
    std::size_t start = at_;
    while (!atLineEnd())
        ++at_;
    std::string text(bytes_.begin() + start, bytes_.begin() + at_);
    lineEnd();
    return text;
}

void ValueTree::begin(std::size_t maxDepth) {
    nodes_.clear();
    open_.clear();
    unescaped_.clear();
    maxDepth_ = maxDepth;
    truncated_ = false;
}

std::string_view ValueTree::unescapedCopy(std::string_view quoted) {
    return unescaped_.emplace_back(unescaped(quoted));
}

// Iterative, so that a deeply nested value cannot exhaust the stack. The sink sees each list opened and
// closed and each other value, with the number of lists open around it.
template <typename Sink> void Reader::readValue(Sink& sink) {
    using Kind = ValueTree::Node::Kind;
    std::size_t depth = 0;
    do {
        std::uint8_t c = peek();
        if (depth > 0) {
            while (c == ' ') {
                ++at_;
                c = peek();
            }
            if (c == ')') {
                ++at_;
                sink.close(depth--);
                continue;
            }
        }
        bool escaped = false;
        switch (c) {
        case '(':
            ++at_;
            sink.open(depth++);
            continue;
        case '\r':
        case '\n':
            throw Malformed{"line end inside a list"};
        case '"': {
            std::string_view text = quotedInPlace(escaped);
            sink.leaf(depth, Kind::string, text, escaped);
            continue;
        }
        case '{':
        case '~':
            if (atString()) {
                sink.leaf(depth, Kind::string, literalInPlace(), false);
                continue;
            }
            break;
        default:
            break;
        }
        std::size_t start = at_;
        while (valueAtomChar[peek()])
            ++at_;
        if (at_ == start)
            throw Malformed{"unexpected character in a value"};
        std::string_view atom = view(start, at_);
        bool nil = ASCIICase::equal(atom, "NIL");
        sink.leaf(depth, nil ? Kind::nil : Kind::atom, nil ? std::string_view() : atom, false);
    } while (depth > 0);
}

void Reader::value(std::size_t maxDepth, bool& truncated, ValueTree& tree) {
    tree.begin(maxDepth);
    readValue(tree);
    truncated = tree.truncated();
}

void Reader::skipValue() {
    if (peekIs('(')) {
        skipList();
        return;
    }
    SkipSink sink;
    readValue(sink);
}

// Takes the bytes and finds the faults that readValue would. A window of bytes with no stop but quotes and
// parentheses that leaves the list open is passed over without a branch on its bytes; any other is looked
// at stop by stop.
void Reader::skipList() {
    const std::size_t size = bytes_.size();
    std::size_t depth = 0;
    bool quoted = false;
    std::size_t afterLiteral = 0; // where the last literal's bytes ended: an item may begin there
    std::size_t at = at_;
    for (;;) {
        if (at >= size)
            needMore(size + 1);
        ListStops found = listStops(bytes_.subspan(at));
        if (found.others == 0) {
            std::uint32_t outside = runningParity(found.quotes) ^ (quoted ? 0u : ~0u);
            auto opens = std::size_t(std::popcount(found.opens & outside));
            auto closes = std::size_t(std::popcount(found.closes & outside));
            if (closes < depth) {
                depth = depth + opens - closes;
                quoted ^= (std::popcount(found.quotes) & 1) != 0;
                at += found.length;
                continue;
            }
        }
        std::size_t next = at + found.length;
        for (std::uint32_t stops = found.quotes | found.opens | found.closes | found.others; stops != 0;
             stops &= stops - 1) {
            std::size_t stop = at + std::size_t(std::countr_zero(stops));
            std::uint8_t c = bytes_[stop];
            if (quoted) {
                if (c == '"') {
                    quoted = false;
                } else if (c == '\\') {
                    // The escaped byte is taken as it is, whatever it is but a line end.
                    if (stop + 1 >= size)
                        needMore(size + 1);
                    if (bytes_[stop + 1] == '\r' || bytes_[stop + 1] == '\n') {
                        at_ = stop + 2;
                        throw Malformed{"line end in a quoted string"};
                    }
                    next = stop + 2;
                    break;
                } else if (c == '\r' || c == '\n') {
                    at_ = stop + 1;
                    throw Malformed{"line end in a quoted string"};
                }
                continue;
            }
            if (c == '"') {
                quoted = true;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (--depth == 0) {
                    at_ = stop + 1;
                    return;
                }
            } else if (c == '{' || c == '~') {
                // Inside an atom these are the atom's; where an item begins they may begin a literal.
                if (stop != afterLiteral && valueAtomChar[bytes_[stop - 1]])
                    continue;
                at_ = stop;
                if (!atString())
                    continue;
                literalInPlace();
                afterLiteral = at_;
                next = at_;
                break;
            } else if (c == '\r' || c == '\n') {
                at_ = stop;
                throw Malformed{"line end inside a list"};
            } else if (c != '\\') {
                at_ = stop;
                throw Malformed{"unexpected character in a value"};
            }
        }
        at = next;
    }
}

SequenceSet Reader::sequenceSet() {
    SequenceSet set;
    do {
        SequenceRange range;
        range.first = number32();
        range.last = range.first;
        if (skipIf(':')) {
            if (skipIf('*'))
                range.last.reset();
            else
                range.last = number32();
        }
        set.ranges.push_back(range);
    } while (skipIf(','));
    return set;
}

} // namespace tolmo::imap::wire
