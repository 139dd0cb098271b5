/*
 * Parses HTML with Gumbo, walks the whole tree and collects a line of text for each thing refused.
 * activeContent drives the walk and hands each element to checkElement, which judges its
 * namespace, name and attributes. Style attributes and the text of style elements go on to
 * checkCSS, and addresses from both HTML and CSS are judged by isAllowedAddress. The checks append
 * to one shared list and don't stop at the first find, so one element can add several entries.
 */
#pragma once

// What must never survive sanitising, found by parsing the sanitiser's output again as a browser would:
// shared by the sanitiser's tests and its fuzzer.
#include "TolmoMIME/HTML/CSSTokenizer.h"
#include "TolmoMIME/HTML/HTMLURL.h"
#include "TolmoShared/ASCIICase.h"

#include <algorithm>
#include <gumbo.h>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo::testing {

namespace activeContentDetail {

inline bool isAllowedAddress(std::string_view value) {
    // The scheme is held as a view, so the normalized address needs a named string that outlives
    // it.
    std::string url = HTMLURL::normalized(value);
    std::string_view scheme = HTMLURL::scheme(url);
    // The empty entry lets through an address for which no scheme is found. The data scheme isn't
    // listed: such an address passes only as a raster image.
    constexpr std::string_view allowed[] = {"", "http", "https", "mailto", "tel", "cid"};
    return std::find(std::begin(allowed), std::end(allowed), scheme) != std::end(allowed) ||
           HTMLURL::isRasterImageData(url);
}

// Where a token of CSS stands: among rules (a selector or an at-rule's prelude) or among declarations.
enum class CSSPlace { rules, declarations };

// Problems in CSS: anything that runs script or loads by other means than url() of an allowed address.
// Declarations are read as browsers read them: a property is the first word of a declaration, so a name
// and colon inside a value ("width:behavior:1px") are part of that value.
inline void checkCSS(std::string_view css, CSSPlace start, std::vector<std::string>& problems) {
    std::vector<CSS::Token> tokens = CSS::tokenize(css);
    // The blocks now open, innermost last. The first entry is the starting place and is never
    // popped, so back() is always valid. For "@media print { a { color: red } }" read from rules,
    // the stack grows to rules, rules, declarations and shrinks back to rules.
    std::vector<CSSPlace> places{start};
    // True only until the first token other than whitespace of a declaration has been looked at;
    // preludeStart does the same for a rule.
    bool declarationStart = start == CSSPlace::declarations;
    bool preludeIsGroup =
        false; // the prelude read so far is of a rule that holds rules (@media and the like)
    bool preludeStart = start == CSSPlace::rules;
    std::vector<CSS::TokenType> brackets; // the closers awaited, innermost last
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const CSS::Token& token = tokens[i];
        std::string value = ASCIICase::lowercased(token.value);
        // These checks come before any tracking of place, so they hold in values, preludes and
        // brackets alike. Searching for a part of the name also catches prefixed forms such as
        // -webkit-image-set.
        if (token.type == CSS::TokenType::function &&
            (value.find("expression") != std::string::npos || value.find("image") != std::string::npos ||
             value == "element" || value == "-moz-element" || value == "paint"))
            problems.push_back("CSS function " + value);
        // An unquoted url(...) is a token of its own type, checked next; the quoted form arrives
        // as a function and is reported whatever its address.
        if (token.type == CSS::TokenType::function && value == "url")
            problems.push_back("url() with a string, not written as the browser reads it");
        if (token.type == CSS::TokenType::url && !isAllowedAddress(token.value))
            problems.push_back("CSS url " + token.value);
        if (token.type == CSS::TokenType::atKeyword && value == "import")
            problems.push_back("@import");
        // Skipped before the start flags are cleared, so blanks ahead of a property name don't
        // hide it.
        if (token.type == CSS::TokenType::whitespace)
            continue;
        CSSPlace place = places.back();
        if (place == CSSPlace::declarations && declarationStart && brackets.empty() &&
            token.type == CSS::TokenType::ident) {
            // A word is a property only if a colon follows, blanks allowed between. In
            // "width:behavior:1px" only width gets here, as the flag is down by the time behavior
            // is read.
            std::size_t next = i + 1;
            while (next < tokens.size() && tokens[next].type == CSS::TokenType::whitespace)
                ++next;
            if (next < tokens.size() && tokens[next].type == CSS::TokenType::colon) {
                // A search within the name, so that -moz-binding and -ms-behavior are caught too.
                if (value.find("behavior") != std::string::npos || value.find("binding") != std::string::npos)
                    problems.push_back("CSS property " + value);
                // Only the first word of the value is looked at; a value cut off by the end of the
                // CSS counts as empty.
                if (value == "position") {
                    std::size_t word = next + 1;
                    while (word < tokens.size() && tokens[word].type == CSS::TokenType::whitespace)
                        ++word;
                    std::string position =
                        word < tokens.size() ? ASCIICase::lowercased(tokens[word].value) : "";
                    if (position == "fixed" || position == "sticky")
                        problems.push_back("position " + position);
                }
            }
        }
        // The first token decides for the whole prelude. After @media the next block holds rules;
        // after a selector or @font-face it holds declarations.
        if (place == CSSPlace::rules && preludeStart) {
            constexpr std::string_view groups[] = {"media",         "supports",  "document",
                                                   "-moz-document", "keyframes", "-webkit-keyframes",
                                                   "layer",         "container"};
            preludeIsGroup = token.type == CSS::TokenType::atKeyword &&
                             std::find(std::begin(groups), std::end(groups), value) != std::end(groups);
        }
        // Both flags go down after each token; only the ends of blocks and statements below raise
        // them again.
        declarationStart = false;
        preludeStart = false;
        // Inside brackets nothing ends a declaration or a block but the bracket's own closer.
        switch (token.type) {
        // A function token includes its opening parenthesis, so it awaits a closer just as a bare
        // one does.
        case CSS::TokenType::function:
        case CSS::TokenType::openParen:
            brackets.push_back(CSS::TokenType::closeParen);
            break;
        case CSS::TokenType::openSquare:
            brackets.push_back(CSS::TokenType::closeSquare);
            break;
        case CSS::TokenType::openCurly:
            if (!brackets.empty()) {
                brackets.push_back(CSS::TokenType::closeCurly);
                break;
            }
            // A block nested in declarations is read as declarations too, so "a { b { position:
            // fixed } }" is reported.
            places.push_back(place == CSSPlace::rules && preludeIsGroup ? CSSPlace::rules
                                                                        : CSSPlace::declarations);
            declarationStart = places.back() == CSSPlace::declarations;
            preludeStart = places.back() == CSSPlace::rules;
            break;
        case CSS::TokenType::closeParen:
        case CSS::TokenType::closeSquare:
        case CSS::TokenType::closeCurly:
            if (!brackets.empty()) {
                // A closer that doesn't match the innermost bracket is ignored: in "calc(1px }"
                // the curly bracket ends no block.
                if (brackets.back() == token.type)
                    brackets.pop_back();
                break;
            }
            if (token.type != CSS::TokenType::closeCurly)
                break;
            // A stray closing bracket at the outermost level pops nothing but still starts a new
            // declaration or rule, so "color:red} position:fixed" in a style attribute is
            // reported.
            if (places.size() > 1)
                places.pop_back();
            declarationStart = places.back() == CSSPlace::declarations;
            preludeStart = places.back() == CSSPlace::rules;
            break;
        case CSS::TokenType::semicolon:
            if (!brackets.empty())
                break;
            declarationStart = place == CSSPlace::declarations;
            preludeStart = place == CSSPlace::rules;
            break;
        default:
            break;
        }
    }
}

// The node must be an element or template, since only then is v.element the valid member of
// Gumbo's union.
inline void checkElement(const GumboNode& node, std::vector<std::string>& problems) {
    constexpr std::string_view refusedElements[] = {
        "script",   "iframe",   "frame",    "frameset", "object",  "embed",  "applet", "form",  "input",
        "button",   "select",   "textarea", "meta",     "link",    "base",   "audio",  "video", "source",
        "template", "noscript", "portal",   "isindex",  "picture", "canvas", "map",    "area"};
    constexpr std::string_view addressAttributes[] = {
        "href",   "src",    "background", "cite",     "action",     "formaction", "data",
        "poster", "lowsrc", "dynsrc",     "longdesc", "xlink:href", "codebase",   "usemap"};
    // Refused whatever their value. action and formaction are also in the address list, so a bad
    // address there is reported twice.
    constexpr std::string_view refusedAttributes[] = {"srcdoc", "srcset", "formaction", "action",
                                                      "ping",   "target", "http-equiv"};
    const GumboElement& element = node.v.element;
    std::string name =
        element.tag == GUMBO_TAG_UNKNOWN
            ? ASCIICase::lowercased(std::string_view(element.original_tag.data, element.original_tag.length))
            : gumbo_normalized_tagname(element.tag);
    // SVG and MathML elements are refused as such, whatever their names.
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML)
        problems.push_back("foreign element " + name);
    if (std::find(std::begin(refusedElements), std::end(refusedElements), name) != std::end(refusedElements))
        problems.push_back("element " + name);
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        std::string attributeName = ASCIICase::lowercased(attribute->name);
        // rfind from position 0 is a test for a prefix, so any name beginning with "on" counts,
        // known event or not.
        if (attributeName.rfind("on", 0) == 0)
            problems.push_back("event attribute " + attributeName);
        if (std::find(std::begin(refusedAttributes), std::end(refusedAttributes), attributeName) !=
            std::end(refusedAttributes))
            problems.push_back("attribute " + attributeName);
        if (std::find(std::begin(addressAttributes), std::end(addressAttributes), attributeName) !=
                std::end(addressAttributes) &&
            !isAllowedAddress(attribute->value))
            problems.push_back(attributeName + "=" + attribute->value);
        // A style attribute holds bare declarations, while a style element below holds a sheet
        // that starts among rules.
        if (attributeName == "style")
            checkCSS(attribute->value, CSSPlace::declarations, problems);
    }
    if (element.tag == GUMBO_TAG_STYLE) {
        for (unsigned i = 0; i < element.children.length; ++i) {
            auto* child = static_cast<const GumboNode*>(element.children.data[i]);
            if (child->type == GUMBO_NODE_TEXT)
                checkCSS(child->v.text.text, CSSPlace::rules, problems);
        }
    }
}

} // namespace activeContentDetail

// Every element, attribute, address or style in sanitised HTML that could run script or load by other means
// than an allowed address; empty when there is none.
inline std::vector<std::string> activeContent(std::string_view html) {
    std::vector<std::string> problems;
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    // An explicit stack keeps deep nesting off the call stack. The last child is taken first, so
    // problems don't come in document order.
    std::vector<const GumboNode*> stack{output->root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        // Templates have a node type of their own in Gumbo and need walking too; text and comments
        // carry no element.
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        activeContentDetail::checkElement(*node, problems);
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            stack.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
    // The tree is freed only after the walk. The problems are strings of their own and outlive it.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return problems;
}

} // namespace tolmo::testing
