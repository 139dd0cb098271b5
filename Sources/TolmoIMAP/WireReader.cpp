#include "TolmoIMAP/WireReader.h"

#include <cctype>

namespace tolmo::imap::wire {
namespace {

bool isWordChar(std::uint8_t c) {
    if (c <= 0x20 || c >= 0x7f)
        return false;
    switch (c) {
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '"':
        return false;
    default:
        return true;
    }
}

// A flag or keyword is an atom, where "[" is an ATOM-CHAR and "]" is not; wildcards and backslashes are
// taken too, for "\*" and the system flags.
bool isFlagChar(std::uint8_t c) {
    return c > 0x20 && c < 0x7f && c != '(' && c != ')' && c != '{' && c != '"' && c != ']';
}

// ATOM-CHAR and "]", read leniently: wildcards and "[" (as in "[Gmail]/Sent") are taken too.
bool isAStringChar(std::uint8_t c) {
    return c > 0x20 && c < 0x7f && c != '(' && c != ')' && c != '{' && c != '"';
}

bool isTagChar(std::uint8_t c) {
    return c > 0x20 && c < 0x7f && c != '(' && c != ')' && c != '{' && c != '"';
}

// The characters of an atom inside a generic value: anything up to a blank, parenthesis, quote or line end.
bool isValueAtomChar(std::uint8_t c) {
    return c > 0x20 && c != 0x7f && c != '(' && c != ')' && c != '"';
}

} // namespace

std::string upper(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::uint8_t Reader::peek() const {
    if (at_ >= bytes_.size())
        throw NeedMore{at_ + 1};
    return bytes_[at_];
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

std::uint8_t Reader::next() {
    std::uint8_t c = peek();
    ++at_;
    return c;
}

void Reader::expect(char c) {
    // The offending byte stays unread, so that skipping to the line end after an error starts at it.
    if (peek() != std::uint8_t(c))
        throw Malformed{std::string("expected \"") + c + "\""};
    ++at_;
}

bool Reader::skipIf(char c) {
    if (!peekIs(c))
        return false;
    ++at_;
    return true;
}

void Reader::lineEnd() {
    // A bare LF is taken as a line end too; some servers send one.
    if (skipIf('\r')) {
        expect('\n');
        return;
    }
    expect('\n');
}

std::string Reader::word() {
    std::size_t start = at_;
    while (isWordChar(peek()))
        ++at_;
    if (at_ == start)
        throw Malformed{"expected a word"};
    return std::string(bytes_.begin() + start, bytes_.begin() + at_);
}

std::string Reader::upperWord() {
    return upper(word());
}

std::string Reader::flag() {
    std::size_t start = at_;
    while (isFlagChar(peek()))
        ++at_;
    if (at_ == start)
        throw Malformed{"expected a flag"};
    return std::string(bytes_.begin() + start, bytes_.begin() + at_);
}

std::string Reader::tag() {
    std::size_t start = at_;
    while (isTagChar(peek()))
        ++at_;
    if (at_ == start)
        throw Malformed{"expected a tag"};
    return std::string(bytes_.begin() + start, bytes_.begin() + at_);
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

std::string Reader::quoted() {
    expect('"');
    std::string text;
    for (;;) {
        std::uint8_t c = next();
        if (c == '"')
            return text;
        if (c == '\r' || c == '\n')
            throw Malformed{"line end in a quoted string"};
        if (c == '\\') {
            c = next();
            if (c == '\r' || c == '\n')
                throw Malformed{"line end in a quoted string"};
        }
        text += char(c);
    }
}

std::string Reader::literal() {
    skipIf('~');
    expect('{');
    std::uint64_t size = number64();
    skipIf('+');
    expect('}');
    // Refused before its line end, so that passing over the rest of the line passes over its bytes too.
    if (size > literalLimit_)
        throw Malformed{"literal larger than " + std::to_string(literalLimit_) + " bytes"};
    lineEnd();
    // Only bytes that have arrived are taken: the declared size decides nothing about memory.
    if (bytes_.size() - at_ < size)
        throw NeedMore{at_ + std::size_t(size)};
    std::string text(bytes_.begin() + at_, bytes_.begin() + at_ + size);
    at_ += size;
    return text;
}

std::optional<std::string> Reader::nstring() {
    if (atString())
        return string();
    std::string atom = word();
    if (upper(atom) != "NIL")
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

std::string Reader::astring() {
    if (atString())
        return string();
    std::size_t start = at_;
    while (isAStringChar(peek()))
        ++at_;
    if (at_ == start)
        throw Malformed{"expected a string"};
    return std::string(bytes_.begin() + start, bytes_.begin() + at_);
}

std::string Reader::restOfLine() {
    std::size_t start = at_;
    while (!atLineEnd())
        ++at_;
    std::string text(bytes_.begin() + start, bytes_.begin() + at_);
    lineEnd();
    return text;
}

Node Reader::value(std::size_t maxDepth, bool& truncated) {
    // Iterative, so that a deeply nested value cannot exhaust the stack.
    Node root;
    std::vector<Node*> open; // the lists being filled, innermost last
    std::size_t dropped = 0; // lists opened beyond maxDepth
    auto place = [&](Node node) -> Node* {
        if (open.empty()) {
            root = std::move(node);
            return &root;
        }
        open.back()->items.push_back(std::move(node));
        return &open.back()->items.back();
    };
    do {
        if (!open.empty() || dropped > 0) {
            while (skipIf(' ')) {
            }
            if (skipIf(')')) {
                if (dropped > 0)
                    --dropped;
                else
                    open.pop_back();
                continue;
            }
        }
        if (peekIs('(')) {
            ++at_;
            if (dropped > 0 || open.size() >= maxDepth) {
                truncated = true;
                ++dropped;
            } else {
                Node* list = place(Node{Node::Kind::list, {}, {}});
                open.push_back(list);
            }
            continue;
        }
        if (atLineEnd())
            throw Malformed{"line end inside a list"};
        Node node;
        if (atString()) {
            node = Node{Node::Kind::string, string(), {}};
        } else {
            std::size_t start = at_;
            while (isValueAtomChar(peek()))
                ++at_;
            if (at_ == start)
                throw Malformed{"unexpected character in a value"};
            std::string atom(bytes_.begin() + start, bytes_.begin() + at_);
            node = upper(atom) == "NIL" ? Node{} : Node{Node::Kind::atom, std::move(atom), {}};
        }
        if (dropped == 0)
            place(std::move(node));
    } while (!open.empty() || dropped > 0);
    return root;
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
