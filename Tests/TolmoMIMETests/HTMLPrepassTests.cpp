/*
 * Runs HTML through HTMLPrepass::prepared and checks the result in three ways: a parser must build
 * the same tree from it as from the input, its text must have one exact form, and its attributes,
 * nesting and open formatting must stay within bounds. tree() turns gumbo's parse into indented
 * text, so two documents compare as strings. prepared() takes off the leading doctype, so the
 * expected texts can leave it out.
 */
#include "TolmoMIME/HTML/HTMLPrepass.h"

#include <gtest/gtest.h>
#include <gumbo.h>
#include <string>
#include <utility>
#include <vector>

using namespace tolmo;

namespace {

constexpr std::string_view doctype = "<!DOCTYPE html>";

std::string prepared(const std::string& html) {
    std::string out = HTMLPrepass::prepared(html).html;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the output begins with the doctype.
    EXPECT_EQ(out.rfind(doctype, 0), 0u);
    return out.substr(doctype.size());
}

// The tree an HTML5 parser builds, one line per node: what the pre-pass must leave as it was. Comments,
// the text of elements the pre-pass empties and attribute names no allowlist keeps are left out.
std::string tree(const std::string& html) {
    GumboOutput* output = gumbo_parse(html.c_str());
    std::string out;
    // The walk keeps its own stack instead of recursing, so deep markup cannot exhaust the call
    // stack.
    std::vector<std::pair<const GumboNode*, int>> stack{{output->root, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        // Depth is part of the compared text: a node that moved from child to sibling changes its
        // line.
        std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
            out += indent + "\"" + node->v.text.text + "\"\n";
            continue;
        }
        if (node->type != GUMBO_NODE_ELEMENT)
            continue;
        const GumboElement& element = node->v.element;
        out += indent + "<" + gumbo_normalized_tagname(element.tag);
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            std::string name = attribute->name;
            // The pre-pass adds the style sheet attribute itself and drops names holding a quote
            // or "<", so comparing these would report differences that are intended.
            if (name != HTMLPrepass::styleSheetAttribute && name.find_first_of("\"'<=") == std::string::npos)
                out += " " + name + "=" + attribute->value;
        }
        out += ">\n";
        // The pre-pass removes what these elements hold but keeps the elements, so their tags are
        // compared and their children are not.
        GumboTag emptied[] = {GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE,   GUMBO_TAG_TITLE,   GUMBO_TAG_TEXTAREA,
                              GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES};
        if (std::find(std::begin(emptied), std::end(emptied), element.tag) != std::end(emptied))
            continue;
        // Children are pushed last to first, so the first is popped next and the lines come out in
        // document order. Testing before the decrement keeps the unsigned index from wrapping when
        // there are no children.
        for (unsigned i = element.children.length; i-- > 0;)
            stack.push_back({static_cast<const GumboNode*>(element.children.data[i]), depth + 1});
    }
    // This frees every node, so the text had to be copied into the string before.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return out;
}

// The pre-pass reads tags as the HTML tokenizer does: a parser builds the same tree from its output as from
// the input, comments, quotes and raw text included.
TEST(HTMLPrepass, readsMarkupAsTheTokenizerDoes) {
    // In the script that opens another inside a comment, the first end tag closes only the inner
    // one: "still script" is script text, and the second end tag closes the element.
    const std::string inputs[] = {
        "<!--><p>after a comment that ends at once</p>",
        "<!---><p>after</p>",
        "<!-- a --!><p>after a comment closed with a bang</p>",
        "<!-- a -- b ---><p>after</p><!-- never closed <p>hidden",
        "<div \"><p>after a quote after a blank</p></div>",
        "<div a=\"x>y\" b='1\"2' c=3'4 d e = f>text</div>",
        "<p CLASS=a class=b Title=t>first of a name wins</p>",
        "<a href=x/>self-closing is ignored</a><br/>",
        "<a/b/c>slashes between attributes</a>",
        "<div =x>an attribute named by its equals sign</div>",
        "a < b, 3<4, <3 and </ x> and </>",
        "<?xml version=\"1.0\"?><!DOCTYPE x><![CDATA[x]]><p>after bogus comments</p>",
        "<style>p { x: \"</p>\" }</style x=\"y>\"><p>after a style</p>",
        "<title><b>not a tag</b></title><textarea></textarea ><p>x</p></textarea>",
        "<script>if (a <!-- b) { </script><p>after</p>",
        "<script><!--<script>x</script>still script</script>--></script><p>after</p>",
        "<script><!-- x --></script><p>after</p>",
        "<iframe><p>not parsed</p></iframe><noembed><p>x</p></noembed><p>after</p>",
        "<table><tr><td>cell<td>cell</table><ul><li>a<li>b</ul>",
        "<b><p>misnested</b> text</p>",
        "x &amp; y &lt;p&gt; &#60;p&#62; &notin &am<!-- -->p;",
        "<p title=\"&quot;&amp;\" data-x='&lt;'>references in values</p>",
        "<body bgcolor=red><p>x</p><body text=blue bgcolor=green>",
        "<p>unclosed <b>bold <i>both",
    };
    for (const std::string& input : inputs) {
        // The output starts with a doctype, so the input needs one too: without it gumbo would
        // parse in quirks mode, where a table does not close an open paragraph, and the trees
        // could differ for that reason alone.
        std::string html = std::string(doctype) + input;
        EXPECT_EQ(tree(HTMLPrepass::prepared(html).html), tree(html)) << input;
    }
}

TEST(HTMLPrepass, writesOneUnambiguousForm) {
    // Names become lower case and values are always quoted, with a quote inside written as &quot;.
    // Sheets are numbered from 0 whatever number the input claims: tolmo-sheet=7 becomes 0. The
    // content of xmp is raw text, so its "&amp;" is five literal characters and needs "&amp;amp;"
    // once it stands in a pre.
    const std::pair<std::string, std::string> cases[] = {
        {"<!-- x --><P A=1 b='2' C=\"3\" d>t</P>", "<!----><p a=\"1\" b=\"2\" c=\"3\" d=\"\">t</p>"},
        {"<a x='1\"2' y=a\"b>", "<a x=\"1&quot;2\" y=\"a&quot;b\">"},
        {"a<b", "a"}, // the input ends inside a tag, which the tokenizer drops
        {"1 < 2", "1 &lt; 2"},
        {"<p on\"x=1 o<n=2 onclick=3>", "<p onclick=\"3\">"},
        {"<style media=all>a { b: c }</style>", "<style media=\"all\" tolmo-sheet=\"0\"></style>"},
        {"<style tolmo-sheet=7>x</style>", "<style tolmo-sheet=\"0\"></style>"},
        {"<script src=x>alert(1)</script>", "<script></script>"},
        {"<xmp><b>&amp;</b></xmp>", "<pre>&lt;b>&amp;amp;&lt;/b></pre>"},
        {"<plaintext></plaintext><b>", "<pre>&lt;/plaintext>&lt;b></pre>"},
        {"<!DOCTYPE html><p>x", "<p>x"},
        {"</p x=1>", "</p>"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(prepared(in), out) << in;
    // Sheets come back in document order, and an end tag that carries an attribute still ends its
    // sheet.
    HTMLPrepass::Prepared sheets = HTMLPrepass::prepared("<style>a{}</style><p><style>b{}</style x>");
    EXPECT_EQ(sheets.styleSheets, (std::vector<std::string>{"a{}", "b{}"}));
}

std::size_t count(const std::string& text, std::string_view piece) {
    std::size_t n = 0;
    for (std::size_t i = text.find(piece); i != std::string::npos; i = text.find(piece, i + 1))
        ++n;
    return n;
}

// The bounds that keep the tree builder linear, each applied where the tree builder would spend its time.
TEST(HTMLPrepass, boundsWhatTheTreeBuilderWouldRepeat) {
    std::string attributes = "<p";
    for (int i = 0; i < 1000; ++i)
        attributes += " a" + std::to_string(i) + "=x";
    // Each written attribute holds exactly one equals sign followed by a quote, so counting that
    // pair counts attributes.
    EXPECT_EQ(count(prepared(attributes + ">"), "=\""), HTMLPrepass::mostAttributes);

    // A parser merges the attributes of repeated body tags into one element, so the bound holds
    // for all of them together, not for each tag.
    std::string bodies;
    for (int i = 0; i < 1000; ++i)
        bodies += "<body a" + std::to_string(i) + "=x a0=y>";
    EXPECT_EQ(count(prepared(bodies), "=\""), HTMLPrepass::mostAttributes);

    std::string divs;
    for (int i = 0; i < 1000; ++i)
        divs += "<div>";
    for (int i = 0; i < 1000; ++i)
        divs += "</div>";
    // The comment in front ends at once, so the divs after it are real tags. End tags are dropped
    // along with the start tags they belong to: a surplus one would close a div that was kept.
    std::string nested = prepared("<!-->" + divs + "<p>after</p>");
    EXPECT_EQ(count(nested, "<div>"), HTMLPrepass::deepestNesting);
    EXPECT_EQ(count(nested, "</div>"), HTMLPrepass::deepestNesting);
    EXPECT_NE(nested.find("<p>after</p>"), std::string::npos);

    // The colours all differ because a parser keeps at most three identical formatting elements
    // open. Different ones pile up, and each new paragraph would open them all again.
    std::string fonts;
    for (int i = 0; i < 100; ++i)
        fonts += "<font color=#" + std::to_string(100000 + i) + ">";
    EXPECT_EQ(count(prepared("<p>" + fonts + "<p>x"), "<font"), HTMLPrepass::mostOpenFormatting);
    // Closed formatting, a new link closing the last, and cells closing what they opened leave room.
    EXPECT_EQ(count(prepared(std::string(100, 'x') +
                             [] {
                                 // Each round closes its b, lets the next link close the last and
                                 // ends its i with the cell, so nothing adds up and all 100 i tags
                                 // stay.
                                 std::string closed;
                                 for (int i = 0; i < 100; ++i)
                                     closed += "<b>x</b><a href=" + std::to_string(i) + ">x<td><i>x</td>";
                                 return closed;
                             }()),
                    "<i>"),
              100u);

    // Tags alone are cut by their bytes only, never by their count (three times the count that once cut).
    std::string tags;
    // A br has no content and stays open nowhere, so this input tests the number of tags without
    // touching the other bounds.
    for (std::size_t i = 0; i < 600'000; ++i)
        tags += "<br>";
    HTMLPrepass::Prepared whole = HTMLPrepass::prepared(tags);
    EXPECT_FALSE(whole.cut);
    EXPECT_EQ(count(whole.html, "<br>"), 600'000u);
    // Dropping tags that nest too deep does not count as cutting the document.
    EXPECT_FALSE(HTMLPrepass::prepared(divs).cut);
}

} // namespace
