#pragma once

// The grammar of server responses over bytes that may not all have arrived yet. Used only inside the
// response parser: a read that runs past the end throws NeedMore, and the parser retries the whole
// element once more bytes have come; a read that cannot succeed throws Malformed.

#include "TolmoIMAP/Bytes.h"
#include "TolmoIMAP/SequenceSet.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolmo::imap::wire {

struct NeedMore {
    // How many bytes from the start of the element must be there before another try can succeed.
    std::size_t atLeast = 0;
};

struct Malformed {
    std::string reason;
};

// A parenthesised value read without knowing its meaning (ENVELOPE, BODYSTRUCTURE, extension data).
struct Node {
    enum class Kind { nil, atom, string, list };
    Kind kind = Kind::nil;
    std::string text;        // atom or string
    std::vector<Node> items; // list
};

class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, std::size_t literalLimit)
        : bytes_(bytes), literalLimit_(literalLimit) {}

    std::size_t position() const { return at_; }
    void seek(std::size_t at) { at_ = at; }

    std::uint8_t peek() const;
    bool peekIs(char c) const { return peek() == std::uint8_t(c); }
    bool atLineEnd() const { return peekIs('\r') || peekIs('\n'); }
    // At a quoted string, a literal "{n}" or a binary literal "~{n}" (a "~" alone begins an atom).
    bool atString() const;
    std::uint8_t next();
    void expect(char c);
    bool skipIf(char c);
    void space() { expect(' '); }
    void lineEnd();

    // Letters, digits and the like, up to a blank, a parenthesis, a bracket or a line end; never empty.
    std::string word();
    std::string upperWord();
    // A flag, keyword or mailbox attribute: an atom that may contain "[", led by a backslash for a system
    // flag; never empty.
    std::string flag();
    // A word made of ATOM-CHAR and "]" too (a tag); never empty.
    std::string tag();
    std::uint64_t number64();
    std::uint32_t number32();

    std::string quoted();
    // A literal "{n}" (or "{n+}", "~{n}") and its bytes, at most the literal limit.
    std::string literal();
    std::optional<std::string> nstring();
    std::string string();
    std::string astring();

    // The rest of the line, without the line end, which is consumed.
    std::string restOfLine();

    // Any value: NIL, number, atom, string or parenthesised list, nested at most `maxDepth` deep; deeper
    // content is read and dropped, and `truncated` is set.
    Node value(std::size_t maxDepth, bool& truncated);

    SequenceSet sequenceSet();

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t literalLimit_;
    std::size_t at_ = 0;
};

std::string upper(std::string text);

} // namespace tolmo::imap::wire
