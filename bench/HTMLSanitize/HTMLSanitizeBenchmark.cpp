// Sanitising time against input size for each hostile shape of HTML and for an ordinary newsletter: every
// shape must grow linearly (the complexity fit and its error follow the rows of each). Past 200,000 tags a
// body is cut, which flattens the largest sizes of the tag-only shapes.
#include "TolmoMIME/HTMLSanitizer.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <string>

namespace {

// Stops at the first whole piece that reaches the size, so the result can run over by less than
// one piece: "<div>" for 16,384 bytes gives 3,277 pieces, 16,385 bytes. The piece must not be
// empty, or the loop would not end.
std::string repeated(std::string_view piece, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes)
        out += piece;
    return out;
}

// Pieces that differ from each other, so that no rule of "identical elements" can fold them.
std::string numbered(const std::function<std::string(std::size_t)>& piece, std::size_t bytes) {
    std::string out;
    for (std::size_t i = 0; out.size() < bytes; ++i)
        out += piece(i);
    return out;
}

// The caller has built the input before the loop starts, so only sanitising is timed. The
// complexity fit gets the real length of the input, wrapper included, rather than the size asked
// for.
void sanitize(benchmark::State& state, const std::string& html) {
    for (auto _ : state)
        benchmark::DoNotOptimize(tolmo::HTMLSanitizer::strippingActiveContent(html));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
    state.SetComplexityN(static_cast<int64_t>(html.size()));
}

std::size_t size(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0));
}

// HTML drops an attribute whose name the tag already has, so a parser must compare names. Distinct
// names keep all of them alive, and a comparison with each earlier one would show as quadratic
// time.
void attributesOnOneTag(benchmark::State& state) {
    sanitize(state, "<p " +
                        numbered([](std::size_t i) { return "a" + std::to_string(i) + "=x "; }, size(state)) +
                        ">end");
}

// HTML merges the attributes of a later body tag into the first body element, so every tag here
// adds one more name to the same element.
void repeatedBodyTags(benchmark::State& state) {
    sanitize(state,
             numbered([](std::size_t i) { return "<body a" + std::to_string(i) + "=x>"; }, size(state)));
}

void repeatedHTMLTags(benchmark::State& state) {
    sanitize(state,
             numbered([](std::size_t i) { return "<html a" + std::to_string(i) + "=x>"; }, size(state)));
}

// By HTML's rules "<!-->" is already a whole, empty comment. A scan that went on looking for "-->"
// would take all the nesting after it for comment text.
void nestingBehindShortComment(benchmark::State& state) {
    sanitize(state, "<!-->" + repeated("<div>", size(state)));
}

// "--!>" also ends a comment in HTML, so the tags that follow are real and nest.
void nestingBehindBangComment(benchmark::State& state) {
    sanitize(state, "<!-- x --!>" + repeated("<div>", size(state)));
}

// A quote where an attribute name is expected becomes part of the name and opens no value, so the
// next ">" ends the tag. Code that pairs quotes would swallow the nested tags.
void nestingBehindQuoteInTag(benchmark::State& state) {
    sanitize(state, "<div \">" + repeated("<div>", size(state)));
}

// Each table sits in the cell of the one before. A piece is three tags in 15 bytes, so 200,000
// tags are reached at about a million bytes.
void nestedTables(benchmark::State& state) {
    sanitize(state, repeated("<table><tr><td>", size(state)));
}

// The b is closed while the p inside it is still open, which makes an HTML parser split and clone
// the formatting element each time.
void misnestedFormatting(benchmark::State& state) {
    sanitize(state, repeated("<b><p></b>", size(state)));
}

// The fonts are never closed, so the text in each new paragraph makes the parser open them all
// again: 4,096 paragraphs call for about a million font elements. The colours differ because HTML
// keeps at most three identical entries in its list of open formatting.
void reopenedFormatting(benchmark::State& state) {
    std::string fonts;
    for (int i = 0; i < 250; ++i)
        fonts += "<font color=\"#" + std::to_string(100000 + i) + "\">";
    sanitize(state, "<p>" + fonts + repeated("<p>x", size(state)));
}

// The one declaration comes after all the comments, so the style parser has to get past every one
// of them to reach it.
void commentsInStyle(benchmark::State& state) {
    sanitize(state, "<p style=\"" + repeated("/**/", size(state)) + "color: red\">x</p>");
}

void largeStyleSheet(benchmark::State& state) {
    sanitize(state, "<style>" +
                        numbered(
                            [](std::size_t i) {
                                return ".c" + std::to_string(i) + " td, #i" + std::to_string(i) +
                                       " { color: #333; background: url(https://e.x/" + std::to_string(i) +
                                       ".png) } ";
                            },
                            size(state)) +
                        "</style><p>x</p>");
}

// No block is closed, so every rule nests in the one before: at 16 bytes each, 16,384 bytes are
// 1,024 levels deep.
void nestedMediaRules(benchmark::State& state) {
    sanitize(state, "<style>" + repeated("@media screen { ", size(state)) + "</style><p>x</p>");
}

// The well-formed case to compare the others with: closed tags, inline styles, an entity in a link
// and a style rule that matches the cells' class.
void newsletterRows(benchmark::State& state) {
    std::string row =
        "<tr><td style=\"padding: 4px; color: #333\" class=\"item\"><a href=\"https://example.com/"
        "item?id=1&amp;utm=mail\"><img src=\"https://example.com/i.png\" width=\"80\" alt=\"\"></a>"
        "</td><td><p>Quarterly numbers and <b>news</b> for the team, with thanks.</p></td></tr>";
    sanitize(state, "<html><head><style>.item { padding: 4px }</style></head><body><table>" +
                        repeated(row, size(state)) + "</table></body></html>");
}

// Five sizes from 16 KiB to 4 MiB, each four times the last, fitted against a straight line. One
// macro for all shapes keeps their rows comparable.
#define HOSTILE(shape)                                                                                       \
    BENCHMARK(shape)->RangeMultiplier(4)->Range(1 << 14, 1 << 22)->Complexity(benchmark::oN)

HOSTILE(attributesOnOneTag);
HOSTILE(repeatedBodyTags);
HOSTILE(repeatedHTMLTags);
HOSTILE(nestingBehindShortComment);
HOSTILE(nestingBehindBangComment);
HOSTILE(nestingBehindQuoteInTag);
HOSTILE(nestedTables);
HOSTILE(misnestedFormatting);
HOSTILE(reopenedFormatting);
HOSTILE(commentsInStyle);
HOSTILE(largeStyleSheet);
HOSTILE(nestedMediaRules);
HOSTILE(newsletterRows);

} // namespace
