/*
 * Builds new HTML from a parsed message, writing only the elements and attributes its lists name
 * and the URLs and styles that pass their filters. The input goes through the prepass, then a
 * Gumbo parse under a memory budget, then a Serializer that appends everything to one string. Text
 * of style elements is taken from the prepass result by index and not from the tree, so that
 * result must outlive the serializer. When there is no parse, the text alone is taken from the
 * prepassed HTML. Ids and what refers to them get the same prefix, so links within the message
 * keep working.
 */
#include "TolmoMIME/HTMLSanitizer.h"

#include "TolmoMIME/HTML/CSSFilter.h"
#include "TolmoMIME/HTML/CSSTokenizer.h"
#include "TolmoMIME/HTML/GuardedHTMLParse.h"
#include "TolmoMIME/HTML/HTMLPrepass.h"
#include "TolmoMIME/HTML/HTMLURL.h"
#include "TolmoMIME/UnicodeText.h"
#include "TolmoShared/ASCIICase.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

namespace tolmo::HTMLSanitizer {

namespace {

// What happens to an element: keep writes its tags and content, unwrap only its content, and drop
// skips the whole subtree.
enum class Treatment { keep, unwrap, drop };

constexpr std::string_view keptElements[] = {
    "a",      "abbr",       "acronym", "address", "article", "aside",  "b",    "bdi",     "bdo",
    "big",    "blockquote", "br",      "caption", "center",  "cite",   "code", "col",     "colgroup",
    "dd",     "del",        "details", "dfn",     "div",     "dl",     "dt",   "em",      "figcaption",
    "figure", "font",       "footer",  "h1",      "h2",      "h3",     "h4",   "h5",      "h6",
    "header", "hr",         "i",       "img",     "ins",     "kbd",    "li",   "main",    "mark",
    "nav",    "ol",         "p",       "pre",     "q",       "rp",     "rt",   "ruby",    "s",
    "samp",   "section",    "small",   "span",    "strike",  "strong", "sub",  "summary", "sup",
    "table",  "tbody",      "td",      "tfoot",   "th",      "thead",  "time", "tr",      "tt",
    "u",      "ul",         "var",     "wbr"};

// Dropped with everything inside; forms, buttons and pictures give way to their content, controls go.
constexpr std::string_view droppedElements[] = {
    "applet",   "area",     "audio",  "base",     "canvas",   "datalist", "embed", "frame",  "frameset",
    "head",     "iframe",   "input",  "keygen",   "link",     "map",      "math",  "meta",   "noembed",
    "noframes", "noscript", "object", "optgroup", "option",   "output",   "param", "portal", "script",
    "select",   "source",   "svg",    "template", "textarea", "title",    "track", "video"};

// These get no end tag and their children aren't visited. A void element added to the kept list
// belongs here as well, or it would be written with an end tag.
constexpr std::string_view voidElements[] = {"br", "col", "hr", "img", "wbr"};

// Values of these are written with escaping and no other check, so an attribute that takes a URL,
// an id or CSS must not be added here.
constexpr std::string_view plainAttributes[] = {
    "abbr",    "align",   "alt",    "axis",   "bgcolor", "border",  "cellpadding", "cellspacing", "char",
    "charoff", "class",   "clear",  "color",  "cols",    "colspan", "compact",     "datetime",    "dir",
    "face",    "frame",   "height", "hspace", "lang",    "noshade", "nowrap",      "open",        "reversed",
    "role",    "rowspan", "rules",  "scope",  "size",    "span",    "start",       "summary",     "title",
    "type",    "valign",  "value",  "vspace", "width"};

// Attributes that name other elements by id, so they follow the ids' prefix.
constexpr std::string_view idReferenceAttributes[] = {
    "aria-activedescendant", "aria-controls",   "aria-describedby", "aria-details", "aria-errormessage",
    "aria-flowto",           "aria-labelledby", "aria-owns",        "headers"};

template <std::size_t N> constexpr bool isSorted(const std::string_view (&list)[N]) {
    return std::is_sorted(std::begin(list), std::end(list));
}
// A binary search in an unsorted list could miss a name that is there, so a wrongly placed entry
// stops the build.
static_assert(isSorted(keptElements) && isSorted(droppedElements) && isSorted(voidElements) &&
              isSorted(plainAttributes) && isSorted(idReferenceAttributes));

// Every element and attribute is looked up here, so the lists are sorted.
template <std::size_t N> bool contains(const std::string_view (&list)[N], std::string_view name) {
    return std::binary_search(std::begin(list), std::end(list), name);
}

std::string elementName(const GumboElement& element) {
    // Gumbo has no name for a tag it doesn't know, so that name is cut out of the source text,
    // where it may be in any case.
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece original = element.original_tag;
    // Narrows the piece from the whole tag to the name alone, in place.
    gumbo_tag_from_original_text(&original);
    return UnicodeText::lowercased(std::string_view(original.data, original.length));
}

Treatment treatment(const GumboElement& element, const std::string& name) {
    // Checked before the names, as an element inside svg or math may share its name with a kept
    // HTML element.
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return Treatment::drop;
    if (contains(droppedElements, name))
        return Treatment::drop;
    if (contains(keptElements, name))
        return Treatment::keep;
    // In neither list: form or button, for instance, vanish while what they contain stays in
    // place.
    return Treatment::unwrap;
}

const char* attributeValue(const GumboElement& element, const char* name) {
    // A missing attribute gives null, while one present without a value gives an empty string;
    // callers rely on the difference.
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute == nullptr ? nullptr : attribute->value;
}

// The URL as the browser reads it when its scheme is one `attribute` may load or link to; none otherwise.
std::optional<std::string> keptURL(std::string_view attribute, std::string_view value) {
    std::string url = HTMLURL::normalized(value);
    std::string_view scheme = HTMLURL::scheme(url);
    // Relative addresses and web addresses pass for every attribute, including cite, which may
    // have nothing else.
    if (scheme.empty() || scheme == "http" || scheme == "https")
        return url;
    // Mail, telephone and cid links are followed on a click; a "javascript:" address falls through
    // to none here.
    if (attribute == "href")
        return scheme == "mailto" || scheme == "tel" || scheme == "cid" ? std::optional(url) : std::nullopt;
    // What is loaded with the page may come from a part of the message (cid) or be an image held
    // in the address itself.
    if (attribute == "src" || attribute == "background")
        return scheme == "cid" || HTMLURL::isRasterImageData(url) ? std::optional(url) : std::nullopt;
    return std::nullopt;
}

std::string prefixedIDs(std::string_view list) {
    std::string out;
    std::size_t i = 0;
    while (i < list.size()) {
        // Starting at the next non-blank drops blanks at the ends and collapses those between: " a
        // b " gives two prefixed ids with one space between them.
        std::size_t start = list.find_first_not_of(" \t\n\r\f", i);
        if (start == std::string_view::npos)
            break;
        std::size_t end = std::min(list.find_first_of(" \t\n\r\f", start), list.size());
        if (!out.empty())
            out.push_back(' ');
        out += idPrefix;
        out.append(list.substr(start, end - start));
        i = end;
    }
    return out;
}

// The wrapper of a body whose links have colours of its own; no id of the message has it, as they are all
// prefixed.
constexpr std::string_view bodyID = "message-body";
// If the wrapper's id began with the prefix, an id in the message could come out equal to it and
// catch the link colour rules.
static_assert(!bodyID.starts_with(idPrefix));

// A colour of the body's bgcolor, text or link attributes as CSS: a hex colour (with or without "#") or a
// name.
std::string legacyColor(std::string_view value) {
    value = UnicodeText::trimWhitespace(value);
    std::string_view hex = !value.empty() && value[0] == '#' ? value.substr(1) : value;
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    // Tried before names, so "facade" is read as six hex digits and becomes "#facade". A value of
    // another length such as "#12345" is no colour here, as the "#" also fails the test for
    // letters.
    if ((hex.size() == 3 || hex.size() == 6) && std::all_of(hex.begin(), hex.end(), isHex))
        return "#" + std::string(hex);
    auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    // The result goes straight into CSS, so letters alone are let through: nothing in it can end
    // the declaration or the rule. The name itself isn't checked; a browser ignores one it doesn't
    // know.
    if (!value.empty() && value.size() <= 32 && std::all_of(value.begin(), value.end(), isLetter))
        return ASCIICase::lowercased(value);
    return {};
}

// Writes one parsed tree to one string. It keeps a reference to the prepass result, and run moves
// the string out, so an object serves for a single run; the two flags are read afterwards.
class Serializer {
public:
    Serializer(const HTMLPrepass::Prepared& prepared, std::size_t outputLimit)
        : prepared(prepared), outputLimit(outputLimit) {}

    // Set once the output passes its limit; from then on the walk only closes what is open.
    bool cut = false;
    bool styleLeftOut = false; // a sheet or style too large to filter

    std::string run(const GumboOutput& output) {
        const GumboNode* root = output.root;
        // Without a root element there is nothing to walk and the result is empty.
        if (root == nullptr || root->type != GUMBO_NODE_ELEMENT)
            return std::move(out);
        const GumboVector& children = root->v.element.children;
        // Before the message's sheets, so that theirs win where they say otherwise.
        for (unsigned i = 0; i < children.length; ++i) {
            auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY)
                out += linkColors(child->v.element);
        }
        // The head's sheets come before the body, and the rest of the head is left behind.
        for (unsigned i = 0; i < children.length; ++i) {
            auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_HEAD)
                headStyles(*child);
        }
        for (unsigned i = 0; i < children.length; ++i) {
            auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY)
                body(*child);
        }
        return std::move(out);
    }

private:
    const HTMLPrepass::Prepared& prepared;
    std::size_t outputLimit;
    std::string out;

    void headStyles(const GumboNode& head) {
        const GumboVector& children = head.v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_STYLE)
                styleElement(child->v.element);
        }
    }

    void styleElement(const GumboElement& element) {
        const char* index = attributeValue(element, HTMLPrepass::styleSheetAttribute.data());
        // Only a style element carrying the index has text to look up; the text of the element
        // itself is never read.
        if (index == nullptr)
            return;
        std::size_t sheet = 0;
        std::string_view digits(index);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), sheet);
        // The whole value must be a number within range: "3x" stops before its end and is refused,
        // as are an empty value and an index past the last sheet.
        if (error != std::errc() || end != digits.data() + digits.size() ||
            sheet >= prepared.styleSheets.size())
            return;
        const std::string& text = prepared.styleSheets[sheet];
        const char* media = attributeValue(element, "media");
        // A sheet for some media only stays so as a rule of those media, filtered like any other.
        std::optional<std::string> css = CSSFilter::styleSheet(
            media == nullptr ? text : "@media " + std::string(media) + " {\n" + text + "\n}", idPrefix);
        // No value means the filter gave up, which the reader is told about; an empty string means
        // that nothing in the sheet was kept, which passes silently.
        if (!css)
            styleLeftOut = true;
        if (!css || css->empty())
            return;
        out += "<style>";
        out += *css;
        out += "</style>";
    }

    // Style of an attribute, empty when none is kept.
    std::string declarations(std::string_view style) {
        std::optional<std::string> kept = CSSFilter::declarations(style);
        if (!kept)
            styleLeftOut = true;
        // A style that was refused and one with nothing left look the same to callers, who then
        // write no attribute; the flag alone tells them apart.
        return kept.value_or("");
    }

    // The body's link colours as rules for the links inside the wrapper, of no weight against the message's
    // own rules, as the attributes have none; empty when it sets none.
    static std::string linkColors(const GumboElement& body) {
        std::string rules;
        // The order matters: the rules weigh the same, so the later one wins, and a visited link
        // being pressed takes the active colour. With link="red" the first rule is
        // ":where(#message-body a:link) { color: red }".
        for (auto [attribute, state] :
             {std::pair{"link", "link"}, std::pair{"vlink", "visited"}, std::pair{"alink", "active"}}) {
            const char* value = attributeValue(body, attribute);
            std::string color = value == nullptr ? std::string() : legacyColor(value);
            if (!color.empty())
                rules += ":where(#" + std::string(bodyID) + " a:" + state + ") { color: " + color + " }\n";
        }
        return rules.empty() ? rules : "<style>" + rules + "</style>";
    }

    // The body's look on a div of its own: the reading pane's page keeps its own body.
    void body(const GumboNode& body) {
        const GumboElement& element = body.v.element;
        std::string style;
        // Joins declarations with "; " and skips empty ones, so no stray separator appears when a
        // part was refused.
        auto add = [&](const std::string& declaration) {
            if (declaration.empty())
                return;
            if (!style.empty())
                style += "; ";
            style += declaration;
        };
        // The old attributes go first and the style attribute last, so that on a conflict the
        // later declaration, from the style, wins as it would in a browser.
        if (const char* color = attributeValue(element, "bgcolor"); color && !legacyColor(color).empty())
            add("background-color: " + legacyColor(color));
        if (const char* color = attributeValue(element, "text"); color && !legacyColor(color).empty())
            add("color: " + legacyColor(color));
        if (const char* image = attributeValue(element, "background")) {
            if (std::optional<std::string> url = keptURL("background", image)) {
                std::string declaration = "background-image: ";
                // Written as a CSS url token and not by joining strings, because the address may
                // contain quotes or parentheses that would end the url early.
                CSS::serialize(CSS::Token{CSS::TokenType::url, *url, {}}, declaration, nullptr);
                add(declaration);
            }
        }
        if (const char* attribute = attributeValue(element, "style"))
            add(declarations(attribute));
        // The rules themselves were written before the head's sheets; here it only matters whether
        // they exist, as their selector needs the wrapper's id.
        bool linksColored = !linkColors(element).empty();
        // With neither a style nor link colours a wrapper would do nothing, so the content is
        // written bare.
        if (style.empty() && !linksColored) {
            children(body);
            return;
        }
        out += "<div";
        if (linksColored)
            appendAttribute("id", bodyID);
        if (!style.empty())
            appendAttribute("style", style);
        out += ">";
        children(body);
        out += "</div>";
    }

    void appendEscaped(std::string_view text, bool inAttribute) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                // A double quote ends an attribute value but is ordinary in text, so it is
                // replaced only in the former.
                if (inAttribute)
                    out += "&quot;";
                else
                    out.push_back(c);
                break;
            default:
                // The two bytes C2 A0 are a no-break space in UTF-8. Written by name it stays
                // visible in the source; the second byte is skipped, as the pair stands for one
                // character.
                if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
                    out += "&nbsp;";
                    ++i;
                } else {
                    out.push_back(c);
                }
            }
        }
    }

    void appendAttribute(std::string_view name, std::string_view value) {
        out.push_back(' ');
        out.append(name);
        out += "=\"";
        appendEscaped(value, true);
        out.push_back('"');
    }

    void appendURLAttribute(std::string_view name, std::string_view value) {
        std::optional<std::string> url = keptURL(name, value);
        if (!url) {
            // A refused link keeps an href of "#", so it still is a link but leads nowhere; other
            // refused attributes are left out altogether.
            if (name == "href")
                appendAttribute(name, "#");
            return;
        }
        // Links to a place in the message follow the prefix of the ids: "#top" becomes "#", the
        // prefix, then "top". A lone "#" names no id and stays as it is.
        if (name == "href" && url->size() > 1 && (*url)[0] == '#')
            appendAttribute(name, "#" + std::string(idPrefix) + url->substr(1));
        else
            appendAttribute(name, *url);
    }

    void appendOpenTag(const std::string& name, const GumboElement& element) {
        out.push_back('<');
        out += name;
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            // Attributes such as xlink:href have a namespace of their own and are passed over.
            if (attribute->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE)
                continue;
            std::string attributeName = ASCIICase::lowercased(attribute->name);
            std::string_view value = attribute->value;
            // Must come before the test for "aria-": "aria-controls" would pass that one too and
            // be written without the prefix, pointing at an id that no longer exists.
            if (contains(idReferenceAttributes, attributeName)) {
                appendAttribute(attributeName, prefixedIDs(value));
            } else if (contains(plainAttributes, attributeName) || attributeName.rfind("aria-", 0) == 0) {
                appendAttribute(attributeName, value);
            } else if (attributeName == "id" || (attributeName == "name" && name == "a")) {
                // An empty id would turn into the bare prefix and so become a real id, shared by
                // all elements that had none.
                if (!value.empty())
                    appendAttribute(attributeName, std::string(idPrefix) + std::string(value));
            } else if (attributeName == "style") {
                std::string style = declarations(value);
                if (!style.empty())
                    appendAttribute(attributeName, style);
            } else if (attributeName == "href" || attributeName == "src" || attributeName == "background" ||
                       attributeName == "cite") {
                appendURLAttribute(attributeName, value);
            }
        }
        out.push_back('>');
    }

    // Walks the tree with a stack of its own: the depth of a message's HTML is the sender's choice.
    void children(const GumboNode& parent) {
        // One open element: the index of the child to visit next and the text that closes it,
        // which is empty for the starting node and for unwrapped elements.
        struct Frame {
            const GumboNode* node;
            unsigned next;
            std::string closeTag;
        };
        std::vector<Frame> stack;
        stack.push_back({&parent, 0, {}});
        while (!stack.empty()) {
            // This reference is good only until the push at the end of the loop, which may move
            // the stack's storage; nothing may use it after that.
            Frame& frame = stack.back();
            const GumboVector& children = frame.node->v.element.children;
            // After a cut every open element still gets its end tag, so the shortened output stays
            // balanced.
            if (frame.next >= children.length || cut) {
                out += frame.closeTag;
                stack.pop_back();
                continue;
            }
            // Checked between nodes, so the output can pass the limit by one text or tag and the
            // end tags still owed. The limit bounds growth and is no exact size.
            if (out.size() > outputLimit) {
                cut = true;
                continue;
            }
            // The index advances before the child is handled, so the parent goes on with the next
            // sibling once the child's frame is gone.
            auto* child = static_cast<const GumboNode*>(children.data[frame.next++]);
            if (child->parse_flags & GUMBO_INSERTION_FROM_ISINDEX)
                continue; // the parser's own prompt text and controls
            switch (child->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
                appendEscaped(child->v.text.text, false);
                break;
            case GUMBO_NODE_ELEMENT: {
                const GumboElement& element = child->v.element;
                std::string name = elementName(element);
                // Handled ahead of the lists because style is in none of them and would be
                // unwrapped. A sheet in the body is written where it stands.
                if (name == "style" && element.tag_namespace == GUMBO_NAMESPACE_HTML) {
                    styleElement(element);
                    break;
                }
                Treatment how = treatment(element, name);
                if (how == Treatment::drop)
                    break;
                std::string closeTag;
                if (how == Treatment::keep) {
                    appendOpenTag(name, element);
                    if (contains(voidElements, name))
                        break;
                    closeTag = "</" + name + ">";
                }
                // An unwrapped element is pushed with an empty end tag, so its children are
                // written as if they stood directly in its parent.
                stack.push_back({child, 0, std::move(closeTag)});
                break;
            }
            default:
                break; // comments, CDATA, templates
            }
        }
    }
};

void appendNote(std::string& out, std::string_view note) {
    // The note is written without escaping, so it must already be valid HTML.
    out += "<p>";
    out += note;
    out += "</p>";
}

// The text of bounded HTML without its markup, a line break where a block ended; references stay for the
// browser to read. Only for HTML whose tree the parser could not hold.
std::string textOf(const HTMLPrepass::Prepared& prepared) {
    constexpr std::string_view breaking[] = {"blockquote", "br", "dd",  "div",   "dl", "dt", "h1",
                                             "h2",         "h3", "h4",  "h5",    "h6", "hr", "li",
                                             "ol",         "p",  "pre", "table", "tr", "ul"};
    static_assert(isSorted(breaking));
    const std::string& html = prepared.html;
    std::string out;
    appendNote(out, textNote);
    out += "<p>";
    // True while nothing has been written since the last break. Starting so avoids an empty first
    // line, and "</p><p>" between two texts gives one break, not two.
    bool lineBroken = true;
    std::size_t i = 0;
    while (i < html.size()) {
        std::size_t lt = html.find('<', i);
        if (lt == std::string::npos)
            lt = html.size();
        if (lt > i) {
            // Copied without escaping: this is already HTML text, and escaping it again would show
            // "&amp;lt;" as "&lt;" to the reader.
            out.append(html, i, lt - i);
            lineBroken = false;
        }
        if (lt >= html.size())
            break;
        // Tags of bounded HTML quote every value and comments are empty, so the tag ends at the first ">"
        // outside quotes.
        bool quoted = false;
        std::size_t end = lt + 1;
        // A ">" inside quotes belongs to the value: in <a title="x>y"> the tag ends at the second
        // one.
        while (end < html.size() && (quoted || html[end] != '>')) {
            if (html[end] == '"')
                quoted = !quoted;
            ++end;
        }
        std::size_t nameStart = lt + (html[lt + 1] == '/' ? 2 : 1);
        std::size_t nameEnd = html.find_first_of(" />", nameStart);
        // With no delimiter found, the end of the tag bounds the name instead.
        std::string_view name(html.data() + nameStart, std::min(nameEnd, end) - nameStart);
        // What stands inside these isn't text to show, so the scan jumps to the ">" of the next
        // end tag. If there is none, the position becomes npos and the step below ends the loop.
        if (name == "style" || name == "script" || name == "title" || name == "textarea") {
            end = html.find('>', html.find("</", end));
        }
        // Opening and closing tags both count, so "a<div>b" is broken before the "b" as well.
        if (!lineBroken && contains(breaking, name)) {
            out += "<br>";
            lineBroken = true;
        }
        i = std::min(end, html.size()) + 1;
    }
    out += "</p>";
    return out;
}

// What the parser may hold for a body of `size` bytes: real mail needs under ten times its size, markup of
// nothing but tags up to seventy, which the bound on tags keeps under the fixed part.
std::size_t parseBudget(std::size_t size) {
    // A body of 1 MiB, for example, may use 64 + 16 = 80 MiB.
    return (64u << 20) + 16 * size;
}

} // namespace

std::string strippingActiveContent(std::string_view html) {
    if (html.empty())
        return {};
    HTMLPrepass::Prepared prepared = HTMLPrepass::prepared(html);
    std::unique_ptr<GuardedHTMLParse> parse =
        GuardedHTMLParse::parse(prepared.html, parseBudget(html.size()));
    // The text version opens with a note of its own, so the one about a cut isn't added to it.
    if (!parse)
        return textOf(prepared);
    // The limit, like the parse budget, follows the size of the original input and not that of the
    // prepassed HTML.
    Serializer serializer(prepared, largestOutput(html.size()));
    std::string out = serializer.run(parse->output());
    // Shortened input, shortened output and a style left out share one note, placed after the
    // closed body so that it appears once and outside the message's elements.
    if (prepared.cut || serializer.cut || serializer.styleLeftOut)
        appendNote(out, cutNote);
    return out;
}

} // namespace tolmo::HTMLSanitizer
