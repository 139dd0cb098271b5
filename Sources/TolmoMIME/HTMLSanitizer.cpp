#include "TolmoMIME/HTMLSanitizer.h"

#include "TolmoMIME/UnicodeText.h"

#include <algorithm>
#include <gumbo.h>
#include <memory>
#include <vector>

namespace tolmo::HTMLSanitizer {

namespace {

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

// Dropped with everything inside; forms give way to their content, their controls go.
constexpr std::string_view droppedElements[] = {
    "script",   "style",    "template", "iframe",   "frame",  "frameset", "object",   "embed",
    "applet",   "noscript", "noembed",  "noframes", "svg",    "math",     "link",     "meta",
    "base",     "title",    "head",     "input",    "button", "select",   "textarea", "option",
    "optgroup", "datalist", "keygen",   "output",   "audio",  "video",    "source",   "track",
    "canvas",   "param",    "picture",  "map",      "area",   "portal"};

constexpr std::string_view voidElements[] = {"br", "hr", "img", "col", "wbr"};

constexpr std::string_view plainAttributes[] = {
    "abbr",     "align",   "alt",     "axis",   "bgcolor", "border",  "cellpadding", "cellspacing", "char",
    "charoff",  "class",   "clear",   "color",  "cols",    "colspan", "compact",     "datetime",    "dir",
    "face",     "frame",   "headers", "height", "hspace",  "lang",    "noshade",     "nowrap",      "open",
    "reversed", "rowspan", "rules",   "scope",  "size",    "span",    "start",       "summary",     "title",
    "type",     "valign",  "value",   "vspace", "width"};

constexpr std::string_view urlAttributes[] = {"href", "src", "cite", "background"};
constexpr std::string_view allowedSchemes[] = {"http", "https", "mailto", "cid"};

template <std::size_t N> bool contains(const std::string_view (&list)[N], std::string_view name) {
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

std::string elementName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    return UnicodeText::lowercased(std::string_view(original.data, original.length));
}

Treatment treatment(const GumboElement& element, const std::string& name) {
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return Treatment::drop;
    if (contains(droppedElements, name))
        return Treatment::drop;
    if (contains(keptElements, name))
        return Treatment::keep;
    return Treatment::unwrap;
}

// Browsers ignore tabs and line breaks anywhere in a URL and blanks and controls at its ends; so does this.
bool isAllowedURL(std::string_view value) {
    std::string url;
    for (char c : value) {
        if (c != '\t' && c != '\n' && c != '\r')
            url.push_back(c);
    }
    std::size_t begin = 0;
    while (begin < url.size() && static_cast<unsigned char>(url[begin]) <= 0x20)
        ++begin;
    std::string_view rest = std::string_view(url).substr(begin);
    std::size_t colon = rest.find(':');
    std::size_t pathStart = rest.find_first_of("/?#");
    if (colon == std::string_view::npos || (pathStart != std::string_view::npos && pathStart < colon)) {
        return true; // relative: no scheme of its own
    }
    std::string scheme = UnicodeText::lowercased(rest.substr(0, colon));
    return contains(allowedSchemes, scheme);
}

// A style attribute can run script in old engines and load remote content in all of them.
bool isQuietStyle(std::string_view value) {
    std::string lowered = UnicodeText::lowercased(value);
    // Comments and white space dropped in one pass, so that neither can split a refused word.
    std::string style;
    style.reserve(lowered.size());
    for (std::size_t i = 0; i < lowered.size();) {
        if (lowered.compare(i, 2, "/*") == 0) {
            std::size_t close = lowered.find("*/", i + 2);
            i = close == std::string::npos ? lowered.size() : close + 2;
            continue;
        }
        char c = lowered[i++];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            style += c;
    }
    constexpr std::string_view refused[] = {"expression", "url(",    "image(",     "image-set", "@import",
                                            "behavior",   "binding", "javascript", "vbscript",  "\\"};
    return std::none_of(std::begin(refused), std::end(refused),
                        [&](std::string_view word) { return style.find(word) != std::string::npos; });
}

void appendEscaped(std::string& out, std::string_view text, bool inAttribute) {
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
            if (inAttribute) {
                out += "&quot;";
            } else {
                out.push_back(c);
            }
            break;
        default:
            if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
                out += "&nbsp;";
                ++i;
            } else {
                out.push_back(c);
            }
        }
    }
}

void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
    out.push_back(' ');
    out.append(name);
    out += "=\"";
    appendEscaped(out, value, true);
    out.push_back('"');
}

void appendOpenTag(std::string& out, const std::string& name, const GumboElement& element) {
    out.push_back('<');
    out += name;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        if (attribute->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE)
            continue;
        std::string attributeName = UnicodeText::lowercased(attribute->name);
        std::string_view value = attribute->value;
        if (contains(plainAttributes, attributeName)) {
            appendAttribute(out, attributeName, value);
        } else if (attributeName == "style") {
            if (isQuietStyle(value))
                appendAttribute(out, attributeName, value);
        } else if (contains(urlAttributes, attributeName)) {
            if (isAllowedURL(value)) {
                appendAttribute(out, attributeName, value);
            } else if (attributeName == "href") {
                appendAttribute(out, attributeName, "#");
            }
        }
    }
    out.push_back('>');
}

const GumboNode* bodyOf(const GumboOutput& output) {
    if (output.root == nullptr || output.root->type != GUMBO_NODE_ELEMENT)
        return nullptr;
    const GumboVector& children = output.root->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY)
            return child;
    }
    return nullptr;
}

bool isTagNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The end of the tag that starts at `open` ("<"), past its ">", skipping ">" inside quoted attribute values.
std::size_t tagEnd(std::string_view html, std::size_t open) {
    char quote = 0;
    for (std::size_t i = open + 1; i < html.size(); ++i) {
        char c = html[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            if (html[i - 1] == '=' || html[i - 1] == ' ')
                quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return html.size();
}

// Opening some elements closes an open one of the same name, up to the container they belong to: a new list
// item closes the open item of its list, but not that of an outer list.
void closeSibling(std::vector<std::string>& open, const std::string& name) {
    constexpr std::string_view lists[] = {"ul", "ol", "menu"};
    constexpr std::string_view tables[] = {"table"};
    constexpr std::string_view definitions[] = {"dl"};
    constexpr std::string_view selects[] = {"select"};
    constexpr std::string_view inlines[] = {"a",     "b",    "big",    "code",   "em",  "font", "i",  "s",
                                            "small", "span", "strike", "strong", "sub", "sup",  "tt", "u"};
    auto boundary = [&](const std::string& container) {
        if (name == "p")
            return !contains(inlines, container);
        if (name == "li")
            return contains(lists, container);
        if (name == "dd" || name == "dt")
            return contains(definitions, container);
        if (name == "option" || name == "optgroup")
            return contains(selects, container);
        return contains(tables, container);
    };
    constexpr std::string_view closing[] = {"p",  "li",     "dd",    "dt",    "td",    "th",
                                            "tr", "option", "tbody", "thead", "tfoot", "optgroup"};
    if (!contains(closing, name))
        return;
    for (std::size_t i = open.size(); i-- > 0;) {
        if (open[i] == name) {
            open.resize(i);
            return;
        }
        if (boundary(open[i]))
            return;
    }
}

// The HTML tree builder checks its stack of open elements on every tag, which takes time quadratic in the
// nesting. So before parsing, opening tags that would nest deeper than any real message does are left out
// (their text stays), and so are the end tags that match them. The estimate errs on the deep side:
// siblings that close each other implicitly are counted as closed, other unclosed elements as open.
std::string withBoundedNesting(std::string_view html) {
    constexpr std::size_t deepest = 256;
    constexpr std::string_view voids[] = {"area", "base", "br",    "col",    "embed", "hr",  "img",   "input",
                                          "link", "meta", "param", "source", "track", "wbr", "keygen"};
    constexpr std::string_view formatting[] = {"a",    "b", "big",   "code",   "em",     "font", "i",
                                               "nobr", "s", "small", "strike", "strong", "tt",   "u"};
    std::vector<std::string> open;
    std::vector<std::string> leftOut;
    std::string out;
    out.reserve(html.size());
    std::size_t i = 0;
    while (i < html.size()) {
        std::size_t lt = html.find('<', i);
        if (lt == std::string_view::npos)
            lt = html.size();
        out.append(html.substr(i, lt - i));
        i = lt;
        if (i >= html.size())
            break;
        if (html.substr(i, 4) == "<!--") {
            std::size_t close = html.find("-->", i + 4);
            std::size_t end = close == std::string_view::npos ? html.size() : close + 3;
            out.append(html.substr(i, end - i));
            i = end;
            continue;
        }
        bool closing = i + 1 < html.size() && html[i + 1] == '/';
        std::size_t nameStart = i + (closing ? 2 : 1);
        if (nameStart >= html.size() || !isTagNameStart(html[nameStart])) {
            out.push_back('<');
            ++i;
            continue;
        }
        std::size_t nameEnd = nameStart;
        while (nameEnd < html.size() && html[nameEnd] != '>' && html[nameEnd] != '/' &&
               !UnicodeText::isWhitespace(static_cast<unsigned char>(html[nameEnd])))
            ++nameEnd;
        std::string name = UnicodeText::lowercased(html.substr(nameStart, nameEnd - nameStart));
        std::size_t end = tagEnd(html, i);
        std::string_view tag = html.substr(i, end - i);
        i = end;
        if (closing) {
            auto match = std::find(open.rbegin(), open.rend(), name);
            auto dropped = std::find(leftOut.rbegin(), leftOut.rend(), name);
            if (match == open.rend() && dropped != leftOut.rend()) {
                leftOut.erase(std::next(dropped).base());
                continue;
            }
            if (match != open.rend()) {
                // The end of a formatting element leaves what it wraps open: the tree builder reopens
                // formatting across misnested tags.
                if (contains(formatting, name)) {
                    open.erase(std::next(match).base());
                } else {
                    open.erase(std::next(match).base(), open.end());
                }
            }
            out.append(tag);
            continue;
        }
        if (contains(voids, name)) {
            out.append(tag);
            continue;
        }
        closeSibling(open, name);
        if (open.size() >= deepest) {
            if (leftOut.size() < deepest)
                leftOut.push_back(name);
            continue;
        }
        open.push_back(std::move(name));
        out.append(tag);
    }
    return out;
}

struct OutputCloser {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

// Walks the tree with a stack of its own: the depth of a message's HTML is the sender's choice.
void serialize(const GumboNode& body, std::string& out) {
    struct Frame {
        const GumboNode* node;
        unsigned next;
        std::string closeTag;
    };
    std::vector<Frame> stack;
    stack.push_back({&body, 0, {}});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const GumboVector& children = frame.node->v.element.children;
        if (frame.next >= children.length) {
            out += frame.closeTag;
            stack.pop_back();
            continue;
        }
        auto* child = static_cast<const GumboNode*>(children.data[frame.next++]);
        switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
            appendEscaped(out, child->v.text.text, false);
            break;
        case GUMBO_NODE_ELEMENT: {
            const GumboElement& element = child->v.element;
            std::string name = elementName(element);
            Treatment how = treatment(element, name);
            if (how == Treatment::drop)
                break;
            std::string closeTag;
            if (how == Treatment::keep) {
                appendOpenTag(out, name, element);
                if (contains(voidElements, name))
                    break;
                closeTag = "</" + name + ">";
            }
            stack.push_back({child, 0, std::move(closeTag)});
            break;
        }
        default:
            break; // comments, CDATA, templates
        }
    }
}

} // namespace

std::string strippingActiveContent(std::string_view html) {
    if (html.empty())
        return {};
    std::string bounded = withBoundedNesting(html);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // parse errors are of no use here, and hostile input makes many
    std::unique_ptr<GumboOutput, OutputCloser> output(
        gumbo_parse_with_options(&options, bounded.data(), bounded.size()));
    std::string out;
    if (!output)
        return out;
    if (const GumboNode* body = bodyOf(*output))
        serialize(*body, out);
    return out;
}

} // namespace tolmo::HTMLSanitizer
