#pragma once

#include <cstddef>
#include <gumbo.h>
#include <memory>
#include <string_view>

namespace tolmo {

// A parse by the HTML5 parser with all its memory counted and owned here. The parser is never trusted with
// more than `budget` bytes at once: past it the parse is abandoned and its memory given back whole. The
// tree is freed in one sweep rather than by the parser's recursive walk, so no depth can exhaust the stack.
class GuardedHTMLParse {
public:
    // None when the parse needed more than `budget` bytes.
    static std::unique_ptr<GuardedHTMLParse> parse(std::string_view html, std::size_t budget);

    ~GuardedHTMLParse();
    GuardedHTMLParse(const GuardedHTMLParse&) = delete;
    GuardedHTMLParse& operator=(const GuardedHTMLParse&) = delete;

    const GumboOutput& output() const { return *result; }

private:
    struct Arena;
    explicit GuardedHTMLParse(std::unique_ptr<Arena> arena, GumboOutput* result);

    std::unique_ptr<Arena> arena;
    GumboOutput* result;
};

} // namespace tolmo
