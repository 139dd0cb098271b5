#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo::HTMLPrepass {

// HTML read by the rules of the HTML tokenizer (tags, attributes and their values, comments in all their
// forms, raw-text elements) and written again in one form that leaves a parser nothing to guess, with
// every bound that keeps the tree builder linear already applied: few attributes per element, bounded
// nesting and open formatting elements, a bounded number of tags and bytes. Script, title, textarea and
// frame elements come out empty; xmp and plaintext as pre with their text escaped; comments empty;
// each style element empty but for `styleSheetAttribute`, the index of its text in `styleSheets`.
struct Prepared {
    std::string html;
    std::vector<std::string> styleSheets;
    bool cut = false; // the input was longer than the bounds allow: only its start is in `html`
};

Prepared prepared(std::string_view html);

inline constexpr std::string_view styleSheetAttribute = "tolmo-sheet";

// The bounds.
inline constexpr std::size_t largestInput = 8 << 20;
// As many as the bytes allow ("<b>" is the shortest tag): a body under largestInput is never cut by its
// count of tags; the parse's memory bound holds markup of tags alone.
inline constexpr std::size_t mostTags = largestInput / 3;
inline constexpr std::size_t mostAttributes = 64; // per element, and for html and body over all their tags
inline constexpr std::size_t deepestNesting = 256;
inline constexpr std::size_t mostOpenFormatting = 16; // formatting elements the tree builder would reopen

} // namespace tolmo::HTMLPrepass
