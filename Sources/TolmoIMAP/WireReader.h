#pragma once

// The grammar of server responses over bytes that may not all have arrived yet. Used only inside the
// response parser: a read that runs past the end throws NeedMore, and the parser retries the whole
// element once more bytes have come; a read that cannot succeed throws Malformed.

#include "TolmoIMAP/Bytes.h"
#include "TolmoIMAP/SequenceSet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo::imap::wire {

struct NeedMore {
    // How many bytes from the start of the element must be there before another try can succeed.
    std::size_t atLeast = 0;
};

struct Malformed {
    std::string reason;
};

// A parenthesised value read without knowing its meaning (a BODYSTRUCTURE), kept flat so that reading one
// allocates nothing once the tree has grown to its size: the nodes in the order they were read, each list's
// items linked from the first. Texts point into the bytes read, or into the tree's own copies of quoted
// strings with escapes; the tree is valid as long as those bytes are.
class ValueTree {
public:
    struct Node {
        enum class Kind : std::uint8_t { nil, atom, string, list };
        Kind kind = Kind::nil;
        std::uint32_t itemCount = 0; // list
        std::uint32_t firstItem = 0; // list: its first item, when it has one
        std::uint32_t lastItem = 0;
        std::uint32_t nextItem = 0; // the next item of the same list, when there is one
        std::string_view text;      // atom or string
    };

    // The items of one list, read in order.
    class Items {
    public:
        Items(const ValueTree& tree, const Node& list)
            : tree_(tree), next_(list.firstItem), left_(list.itemCount) {}
        bool done() const { return left_ == 0; }
        std::size_t left() const { return left_; }
        // The item `ahead` places after the next one, without moving on; there must be that many.
        const Node& peek(std::size_t ahead = 0) const {
            std::uint32_t at = next_;
            for (; ahead > 0; --ahead)
                at = tree_.nodes_[at].nextItem;
            return tree_.nodes_[at];
        }
        const Node& next() {
            const Node& item = tree_.nodes_[next_];
            next_ = item.nextItem;
            --left_;
            return item;
        }

    private:
        const ValueTree& tree_;
        std::uint32_t next_;
        std::size_t left_;
    };

    const Node& root() const { return nodes_.front(); }
    // Whether lists nested deeper than the tree keeps were dropped.
    bool truncated() const { return truncated_; }

    // Building, as the reader reads a value: lists nested at most `maxDepth` deep are kept. `depth` is how
    // many lists are open around what is read, kept or not.
    void begin(std::size_t maxDepth);
    void open(std::size_t depth);
    void close(std::size_t depth);
    void leaf(std::size_t depth, Node::Kind kind, std::string_view text, bool escaped);

private:
    Node& add(Node::Kind kind, std::string_view text);
    std::string_view unescapedCopy(std::string_view quoted);

    std::vector<Node> nodes_;
    std::vector<std::uint32_t> open_; // kept lists being read, innermost last
    std::deque<std::string> unescaped_;
    std::size_t maxDepth_ = 0;
    bool truncated_ = false;
};

// Inline: a structure has a node for every few bytes.
inline ValueTree::Node& ValueTree::add(Node::Kind kind, std::string_view text) {
    auto at = std::uint32_t(nodes_.size());
    Node& node = nodes_.emplace_back();
    node.kind = kind;
    node.text = text;
    if (!open_.empty()) {
        Node& list = nodes_[open_.back()];
        if (list.itemCount++ == 0)
            list.firstItem = at;
        else
            nodes_[list.lastItem].nextItem = at;
        list.lastItem = at;
    }
    return nodes_.back();
}

inline void ValueTree::open(std::size_t depth) {
    if (open_.size() == depth && depth < maxDepth_) {
        add(Node::Kind::list, {});
        open_.push_back(std::uint32_t(nodes_.size() - 1));
    } else {
        truncated_ = true;
    }
}

inline void ValueTree::close(std::size_t depth) {
    // `depth` counts the list being closed: it was kept when no dropped list is open inside it.
    if (open_.size() == depth)
        open_.pop_back();
}

inline void ValueTree::leaf(std::size_t depth, Node::Kind kind, std::string_view text, bool escaped) {
    if (open_.size() != depth)
        return; // inside a dropped list
    add(kind, escaped ? unescapedCopy(text) : text);
}

class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, std::size_t literalLimit)
        : bytes_(bytes), literalLimit_(literalLimit) {}

    std::size_t position() const { return at_; }
    void seek(std::size_t at) { at_ = at; }
    // The bytes read between two positions.
    std::string_view text(std::size_t from, std::size_t to) const { return view(from, to); }

    // Inline, as every byte of a response passes through them; the faults are thrown out of line.
    std::uint8_t peek() const {
        if (at_ >= bytes_.size())
            needMore(at_ + 1);
        return bytes_[at_];
    }
    bool peekIs(char c) const { return peek() == std::uint8_t(c); }
    bool atLineEnd() const { return peekIs('\r') || peekIs('\n'); }
    // At a quoted string, a literal "{n}" or a binary literal "~{n}" (a "~" alone begins an atom).
    bool atString() const;
    std::uint8_t next() {
        std::uint8_t c = peek();
        ++at_;
        return c;
    }
    void expect(char c) {
        // The offending byte stays unread, so that skipping to the line end after an error starts at it.
        if (peek() != std::uint8_t(c))
            expected(c);
        ++at_;
    }
    bool skipIf(char c) {
        if (!peekIs(c))
            return false;
        ++at_;
        return true;
    }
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
    // A quoted string or literal in place: the view points into the bytes read, or into `storage` when the
    // quoted string had escapes.
    std::string_view string(std::string& storage);
    std::string astring();

    // The rest of the line, without the line end, which is consumed.
    std::string restOfLine();

    // Any value: NIL, number, atom, string or parenthesised list, nested at most `maxDepth` deep; deeper
    // content is read and dropped, and `truncated` is set.
    void value(std::size_t maxDepth, bool& truncated, ValueTree& tree);
    // Any value, read as `value` reads it (the same bytes taken, the same faults) and dropped.
    void skipValue();

    SequenceSet sequenceSet();

private:
    [[noreturn]] static void needMore(std::size_t atLeast);
    [[noreturn]] static void expected(char c);
    template <typename Sink> void readValue(Sink& sink);
    // A parenthesised list, passed over as skipValue passes over it, most of its bytes sixteen at a time.
    void skipList();
    // The bytes up to the first that is not `isChar`; Malformed with `missing` when there is none.
    std::string run(const std::array<bool, 256>& isChar, const char* missing);
    // The bytes between the quotes, escapes still in; `escaped` is set when there are any.
    std::string_view quotedInPlace(bool& escaped);
    std::string_view quotedWithEscapes(std::size_t start, bool& escaped);
    std::string_view literalInPlace();
    std::string_view view(std::size_t from, std::size_t to) const {
        return {reinterpret_cast<const char*>(bytes_.data()) + from, to - from};
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t literalLimit_;
    std::size_t at_ = 0;
};

// ASCII letters upper-cased; other bytes as they are.
std::string upper(std::string text);

} // namespace tolmo::imap::wire
