/*
 * Rewrites HTML into plainer markup, with bounds on its length, tags, attributes and nesting,
 * before a parser builds a tree from it. run() copies the text between tags and hands each "<" to
 * markup(), which reads one construct, moves position past it and writes what replaces it.
 * startTag() and endTag() keep two lists that follow the parser's own open and formatting
 * elements, so the depth of the tree can be foreseen; they must change in step with what is
 * written. Start tags beyond the limits are remembered so that their end tags go as well. Style
 * text is moved out to a list, with its index left on the emptied element.
 */
#include "TolmoMIME/HTML/HTMLPrepass.h"

#include "TolmoMIME/HTML/NameList.h"
#include "TolmoShared/ASCIICase.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace tolmo::HTMLPrepass {

namespace {

// Unlike std::isspace this leaves out the vertical tab and does not depend on the locale.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Attribute names that any allowlist could keep; the others are left out before parsing.
bool isPlainAttributeName(std::string_view name) {
    // Expects a name already in lower case, since capitals fail the test.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' ||
               c == '.';
    });
}

// Elements without content: startTag() writes them but does not put them on the open list, so they
// add no depth.
constexpr std::string_view voidElements[] = {"area",    "base",  "br",      "col",   "embed",   "hr",
                                             "img",     "input", "link",    "meta",  "param",   "source",
                                             "track",   "wbr",   "keygen",  "image", "isindex", "basefont",
                                             "bgsound", "frame", "menuitem"};
// The tree builder reopens these after a badly nested end tag, so one tag can give many elements;
// their number is therefore limited apart from the depth.
constexpr std::string_view formattingElements[] = {"a",    "b", "big",   "code",   "em",     "font", "i",
                                                   "nobr", "s", "small", "strike", "strong", "tt",   "u"};
// Elements that keep the formatting elements opened inside them from being reopened outside.
constexpr std::string_view markerElements[] = {"td",     "th",      "caption", "applet",
                                               "object", "marquee", "template"};
// Written as an empty pair of tags, without their attributes; the content is dropped.
constexpr std::string_view emptiedElements[] = {"script", "title",   "textarea",
                                                "iframe", "noembed", "noframes"};

// The value is a view, so it is valid only while the text it points into lives.
struct Attribute {
    std::string name;
    std::string_view value; // as written: character references are left to the parser
};

struct Tag {
    std::string name;
    std::vector<Attribute> attributes;
    bool end = false;
    bool selfClosing = false;
};

// An element written and not yet closed; the list runs from the outermost to the innermost.
struct OpenElement {
    std::string name;
    std::size_t formattingMark; // the formatting entries before a marker element; npos for others
};

// An entry can outlive its element: in "<p><b></p>" the end tag takes both off the open list, but
// b stays here because the tree builder will open it again.
struct FormattingEntry {
    std::string name;
    std::string identity; // name and attributes: the tree builder keeps at most three identical entries
};

// Makes one pass over the input. Nothing is read twice into the result, and run() moves the result
// out, so one object serves one document.
class Prepass {
public:
    explicit Prepass(std::string_view html) : input(html) {
        if (input.size() > largestInput) {
            std::size_t cut = largestInput;
            // input[cut] is the first byte left out. While it is a continuation byte the cut moves
            // back, so it ends on a lead byte and the split character is dropped whole.
            while (cut > 0 && (static_cast<unsigned char>(input[cut]) & 0xC0) == 0x80)
                --cut; // not inside a character
            input = input.substr(0, cut);
            result.cut = true;
        }
    }

    Prepared run() {
        result.html.reserve(input.size() + input.size() / 8 + 16);
        // Written first and once; declaration() drops any doctype in the input.
        result.html = "<!DOCTYPE html>";
        while (position < input.size()) {
            std::size_t lt = input.find('<', position);
            if (lt == std::string_view::npos)
                lt = input.size();
            // Text goes through unchanged, character references included.
            result.html.append(input.substr(position, lt - position));
            position = lt;
            if (position >= input.size())
                break;
            // Counts each "<" that is handled, a bare one too. Exactly mostTags of them pass; at
            // the next the rest of the input is dropped and the result marked as cut.
            if (tags++ >= mostTags) {
                result.cut = true;
                break;
            }
            markup();
        }
        return std::move(result);
    }

private:
    std::string_view input;
    // Index of the next unread byte; each branch of markup() moves it forward, which is what ends
    // the loop in run().
    std::size_t position = 0;
    std::size_t tags = 0;
    Prepared result;
    // Its length is the depth that deepestNesting limits.
    std::vector<OpenElement> open;
    std::vector<FormattingEntry> formatting;
    std::vector<std::string> leftOut; // start tags left out, innermost last, so their end tags go too
    // How many of each name leftOut holds, so endTag() need not search the list. The two must
    // change together.
    std::unordered_map<std::string, std::size_t> leftOutCounts;
    std::vector<std::string> documentAttributes; // given to html and body so far, over all their tags

    // Past the end this gives NUL, which the input may also contain, so atEnd() is asked where the
    // difference matters.
    char at(std::size_t index) const { return index < input.size() ? input[index] : '\0'; }
    bool atEnd(std::size_t index) const { return index >= input.size(); }

    // At a "<".
    void markup() {
        char next = at(position + 1);
        if (next == '!') {
            declaration();
        } else if (next == '/') {
            if (isAlpha(at(position + 2))) {
                position += 2;
                if (std::optional<Tag> tag = readTag(true))
                    endTag(*tag);
            } else if (at(position + 2) == '>') {
                position += 3; // "</>" is nothing
            } else if (atEnd(position + 2)) {
                // At the very end these two characters are text, so the "<" is escaped for the
                // parser to read it that way.
                result.html += "&lt;/";
                position += 2;
            } else {
                bogusComment(position + 2);
            }
        } else if (isAlpha(next)) {
            position += 1;
            // A tag the input breaks off gives none, and position is then at the end.
            if (std::optional<Tag> tag = readTag(false))
                startTag(*tag);
        } else if (next == '?') {
            bogusComment(position + 1);
        } else {
            // A "<" that starts nothing, as in "a < b", is text; escaped, it cannot join with what
            // comes after it.
            result.html += "&lt;";
            position += 1;
        }
    }

    void declaration() {
        std::size_t start = position + 2;
        // The "!" before it exists, so `start` is at most the input's length and compare() does
        // not throw.
        if (input.compare(start, 2, "--") == 0) {
            comment(start + 2);
        } else if (start + 7 <= input.size() && ASCIICase::equal(input.substr(start, 7), "doctype")) {
            std::size_t close = input.find('>', start);
            position = close == std::string_view::npos ? input.size() : close + 1; // one doctype: ours
        } else {
            // Takes in "<![CDATA[" too, which here ends at the first ">".
            bogusComment(start);
        }
    }

    // A comment ends at "-->" or "--!>", or at once as "<!-->" or "<!--->"; at the end of the input
    // otherwise.
    void comment(std::size_t text) {
        std::size_t end = input.size();
        if (at(text) == '>') {
            end = text + 1;
        } else if (at(text) == '-' && at(text + 1) == '>') {
            end = text + 2;
        } else {
            // The search goes on from the second dash, so in "--->" the last two dashes are found
            // as well.
            for (std::size_t dashes = input.find("--", text); dashes != std::string_view::npos;
                 dashes = input.find("--", dashes + 1)) {
                if (at(dashes + 2) == '>') {
                    end = dashes + 3;
                    break;
                }
                if (at(dashes + 2) == '!' && at(dashes + 3) == '>') {
                    end = dashes + 4;
                    break;
                }
            }
        }
        // The comment's text is dropped; an empty comment is left in its place.
        position = end;
        result.html += "<!---->";
    }

    void bogusComment(std::size_t text) {
        std::size_t close = input.find('>', text);
        position = close == std::string_view::npos ? input.size() : close + 1;
        result.html += "<!---->";
    }

    // From the first letter of the name to past the ">"; none when the input ends inside the tag, which the
    // tokenizer then drops.
    std::optional<Tag> readTag(bool end) {
        Tag tag;
        tag.end = end;
        std::size_t i = position;
        // Any character but a blank, "/" or ">" belongs to the name.
        while (!atEnd(i) && !isSpace(input[i]) && input[i] != '/' && input[i] != '>')
            ++i;
        tag.name = ASCIICase::lowercased(input.substr(position, i - position));
        // The tree builder merges the attributes of repeated html and body tags into one element,
        // so keep() counts theirs over the whole document.
        bool document = !end && (tag.name == "html" || tag.name == "body");
        while (true) {
            while (!atEnd(i) && (isSpace(input[i]) || input[i] == '/')) {
                // Only a "/" directly before ">" closes the tag itself; elsewhere it is skipped
                // like a blank. i stays on the "/" so that the test below steps over both.
                if (input[i] == '/' && at(i + 1) == '>') {
                    tag.selfClosing = true;
                    break;
                }
                ++i;
            }
            if (atEnd(i)) {
                position = input.size();
                return std::nullopt;
            }
            if (input[i] == '>' || (input[i] == '/' && at(i + 1) == '>')) {
                position = i + (input[i] == '>' ? 1 : 2);
                return tag;
            }
            // An attribute name: a first "=" belongs to it.
            std::size_t nameStart = i++;
            while (!atEnd(i) && !isSpace(input[i]) && input[i] != '/' && input[i] != '>' && input[i] != '=')
                ++i;
            std::string_view name = input.substr(nameStart, i - nameStart);
            std::string_view value;
            std::size_t afterName = i;
            while (!atEnd(i) && isSpace(input[i]))
                ++i;
            if (at(i) == '=') {
                ++i;
                while (!atEnd(i) && isSpace(input[i]))
                    ++i;
                char quote = at(i);
                if (quote == '"' || quote == '\'') {
                    // A quoted value may hold ">", so the tag's end is looked for only after the
                    // closing quote. Without one the tag runs to the end of the input and is
                    // dropped.
                    std::size_t close = input.find(quote, i + 1);
                    if (close == std::string_view::npos) {
                        position = input.size();
                        return std::nullopt;
                    }
                    value = input.substr(i + 1, close - i - 1);
                    i = close + 1;
                } else if (quote != '>') {
                    std::size_t valueStart = i;
                    // A "/" belongs to an unquoted value: in "href=a/b/>" the value is "a/b/" and
                    // the tag does not close itself.
                    while (!atEnd(i) && !isSpace(input[i]) && input[i] != '>')
                        ++i;
                    value = input.substr(valueStart, i - valueStart);
                }
            } else {
                i = afterName; // no value: what follows the blanks starts the next attribute
            }
            keep(tag, name, value, document);
        }
    }

    void keep(Tag& tag, std::string_view name, std::string_view value, bool document) {
        // End tags carry no attributes, and those beyond the limit are dropped without a trace.
        if (tag.end || tag.attributes.size() >= mostAttributes)
            return;
        std::string lowered = ASCIICase::lowercased(name);
        if (!isPlainAttributeName(lowered))
            return;
        for (const Attribute& attribute : tag.attributes) {
            if (attribute.name == lowered)
                return; // the first of a name wins
        }
        // Keeps the index that startTag() adds the only one on a style element, so the input
        // cannot name a sheet itself.
        if (tag.name == "style" && lowered == styleSheetAttribute)
            return;
        if (document) {
            // One limit serves html and body together. After "<body class=a>", a later "<body
            // class=b id=c>" keeps only its id.
            if (documentAttributes.size() >= mostAttributes ||
                std::find(documentAttributes.begin(), documentAttributes.end(), tag.name + ' ' + lowered) !=
                    documentAttributes.end())
                return; // the tree builder gives html and body only the attributes they lack
            documentAttributes.push_back(tag.name + ' ' + lowered);
        }
        tag.attributes.push_back({std::move(lowered), value});
    }

    // Values always go between double quotes, whatever the input used, so a quote inside is the
    // one character to escape. An "&" is left alone because the value still holds its character
    // references as written.
    void write(const Tag& tag) {
        std::string& out = result.html;
        out.push_back('<');
        if (tag.end)
            out.push_back('/');
        out += tag.name;
        for (const Attribute& attribute : tag.attributes) {
            out.push_back(' ');
            out += attribute.name;
            out += "=\"";
            for (char c : attribute.value) {
                if (c == '"')
                    out += "&quot;";
                else
                    out.push_back(c);
            }
            out.push_back('"');
        }
        if (tag.selfClosing)
            out.push_back('/');
        out.push_back('>');
    }

    // For text in which the input's "&" had no special meaning: "&lt;" is written "&amp;lt;" and
    // so still shows as four characters.
    void writeEscaped(std::string_view text) {
        for (char c : text) {
            if (c == '<')
                result.html += "&lt;";
            else if (c == '&')
                result.html += "&amp;";
            else
                result.html.push_back(c);
        }
    }

    // Where the raw text of `name` ends: the "<" of "</name" followed by a blank, "/" or ">".
    std::size_t rawTextEnd(std::string_view name) const {
        // When no end tag is found the raw text runs to the end of the input.
        for (std::size_t lt = input.find("</", position); lt != std::string_view::npos;
             lt = input.find("</", lt + 1)) {
            if (isEndTagOf(lt, name))
                return lt;
        }
        return input.size();
    }

    bool isEndTagOf(std::size_t lt, std::string_view name) const {
        if (at(lt) != '<' || at(lt + 1) != '/' || lt + 2 + name.size() > input.size())
            return false;
        if (!ASCIICase::equal(input.substr(lt + 2, name.size()), name))
            return false;
        // The character after the name decides: "</styles>" does not end a style element, and
        // neither does "</style" at the very end of the input.
        char after = at(lt + 2 + name.size());
        return isSpace(after) || after == '/' || after == '>';
    }

    bool startsWithLetter(std::size_t index) const { return isAlpha(at(index)); }

    // The letters from `index` in lower case, and whether "script" is followed by a blank, "/" or ">".
    bool isScriptWord(std::size_t index, std::size_t& after) const {
        std::size_t i = index;
        while (isAlpha(at(i)))
            ++i;
        // Set even when the word is not "script", so scriptEnd() can go on from there.
        after = i;
        char c = at(i);
        return (isSpace(c) || c == '/' || c == '>') && i - index == 6 &&
               ASCIICase::equal(input.substr(index, 6), "script");
    }

    // Script data ends at its end tag, except inside "<!--" where a "<script" opens a stretch that a
    // "</script" only closes again (the tokenizer's escaped and double-escaped states).
    std::size_t scriptEnd() const {
        // The dash states remember whether one or two dashes came just before, since ">" leaves
        // the comment only after two.
        enum class State {
            data,
            escaped,
            escapedDash,
            escapedDashDash,
            doubleEscaped,
            doubleDash,
            doubleDashDash
        };
        State state = State::data;
        std::size_t i = position;
        while (i < input.size()) {
            char c = input[i];
            switch (state) {
            case State::data:
                if (c == '<' && isEndTagOf(i, "script"))
                    return i;
                if (c == '<' && input.compare(i + 1, 3, "!--") == 0) {
                    // The dashes of "<!--" count already, so "<!-->" leads straight back to data.
                    state = State::escapedDashDash;
                    i += 4;
                    continue;
                }
                break;
            case State::escaped:
            case State::escapedDash:
            case State::escapedDashDash:
                if (c == '-') {
                    // A third dash keeps the state, so "--->" closes the comment too.
                    state = state == State::escaped ? State::escapedDash : State::escapedDashDash;
                } else if (c == '>' && state == State::escapedDashDash) {
                    state = State::data;
                } else if (c == '<') {
                    state = State::escaped;
                    // Inside a plain comment the end tag still ends the script.
                    if (isEndTagOf(i, "script"))
                        return i;
                    std::size_t after = 0;
                    if (startsWithLetter(i + 1)) {
                        if (isScriptWord(i + 1, after)) {
                            state = State::doubleEscaped;
                            i = after + 1;
                            continue;
                        }
                        // Goes on at the character after the letters, which may itself be a dash
                        // or a "<" and has to be judged.
                        i = after;
                        continue;
                    }
                } else {
                    state = State::escaped;
                }
                break;
            case State::doubleEscaped:
            case State::doubleDash:
            case State::doubleDashDash:
                if (c == '-') {
                    state = state == State::doubleEscaped ? State::doubleDash : State::doubleDashDash;
                } else if (c == '>' && state == State::doubleDashDash) {
                    state = State::data;
                } else if (c == '<') {
                    state = State::doubleEscaped;
                    std::size_t after = 0;
                    // Here the end tag only closes the inner stretch: in
                    // "<!--<script></script></script>" the first one leads back to escaped and the
                    // second ends the script.
                    if (at(i + 1) == '/' && startsWithLetter(i + 2)) {
                        if (isScriptWord(i + 2, after)) {
                            state = State::escaped;
                            i = after + 1;
                            continue;
                        }
                        i = after;
                        continue;
                    }
                } else {
                    state = State::doubleEscaped;
                }
                break;
            }
            ++i;
        }
        return input.size();
    }

    // Past the end tag that closes raw text (read as a tag, attributes and all), or to the end of the input.
    void skipPast(std::size_t end) {
        // `end` is at the "<" of the end tag or at the end of the input. Two characters on is the
        // first letter of the name, where readTag() expects to start; the tag it returns is not
        // needed.
        position = end;
        if (position < input.size()) {
            position += 2;
            readTag(true);
        }
    }

    // Elements with raw text come first, because their content must not be read as tags; they are
    // written already closed and never enter the open list. Then come the elements that add no
    // depth here, and last those that nest, for which both lists and the limits are consulted.
    void startTag(Tag& tag) {
        const std::string& name = tag.name;
        if (name == "style") {
            std::size_t end = rawTextEnd(name);
            // The attribute added below is a view into this string, so it has to live until
            // write() is done.
            std::string index = std::to_string(result.styleSheets.size());
            result.styleSheets.emplace_back(input.substr(position, end - position));
            tag.attributes.push_back({std::string(styleSheetAttribute), index});
            // A "/" in the tag has no effect on style, whose end tag is written in any case.
            tag.selfClosing = false;
            write(tag);
            result.html += "</style>";
            skipPast(end);
            return;
        }
        if (isListed(emptiedElements, name)) {
            // Script has its own rule for where it ends; the others end at their first end tag.
            std::size_t end = name == "script" ? scriptEnd() : rawTextEnd(name);
            result.html += "<" + name + "></" + name + ">";
            skipPast(end);
            return;
        }
        if (name == "xmp" || name == "plaintext") {
            // Nothing closes plaintext, so it takes the whole rest of the input. Both become pre,
            // with the content escaped as text.
            std::size_t end = name == "xmp" ? rawTextEnd(name) : input.size();
            result.html += "<pre>";
            writeEscaped(input.substr(position, end - position));
            result.html += "</pre>";
            skipPast(end);
            return;
        }
        // None of these goes on the open list, so they do not count towards the depth.
        if (name == "html" || name == "head" || name == "body" || isListed(voidElements, name)) {
            write(tag);
            return;
        }
        // Must come before the depth is tested: in a long list without end tags each new item
        // closes the one before, and would otherwise count as nested in it.
        closeImplied(name);
        bool isFormatting = isListed(formattingElements, name);
        // Also before the test, since it may take an entry off the list and so make room.
        if (isFormatting)
            reopenLimits(tag);
        if (open.size() >= deepestNesting || (isFormatting && formatting.size() >= mostOpenFormatting)) {
            // Only the tag is left out; the text and tags inside it are still read and written.
            leaveOut(name);
            return;
        }
        // With b and i open a td gets the mark 2; a font inside it is the third entry, and closing
        // the td cuts the list back to two.
        std::size_t mark = isListed(markerElements, name) ? formatting.size() : std::string::npos;
        open.push_back({name, mark});
        if (isFormatting)
            formatting.push_back({name, identity(tag)});
        write(tag);
    }

    static std::string identity(const Tag& tag) {
        std::string out = tag.name;
        for (const Attribute& attribute : tag.attributes) {
            // The NULs keep names and values apart, so different attributes cannot add up to the
            // same text.
            out += '\0' + attribute.name + '\0';
            out += attribute.value;
        }
        return out;
    }

    // What the tree builder does to the list of formatting elements before it adds one: a new "a" or
    // "nobr" closes the open one, and a fourth identical entry pushes out the first.
    void reopenLimits(const Tag& tag) {
        // Entries from before the innermost marker play no part.
        std::size_t sinceMarker = lastMarker();
        if (tag.name == "a" || tag.name == "nobr") {
            for (std::size_t i = formatting.size(); i-- > sinceMarker;) {
                if (formatting[i].name == tag.name) {
                    // This erases from the list being walked, so the loop must stop here.
                    closeFormatting(tag.name);
                    break;
                }
            }
        }
        std::string same = identity(tag);
        std::size_t count = 0, first = formatting.size();
        // Walks backwards, so `first` ends at the earliest match. With three equal entries present
        // that one goes, and the new one makes three again.
        for (std::size_t i = formatting.size(); i-- > sinceMarker;) {
            if (formatting[i].identity == same) {
                ++count;
                first = i;
            }
        }
        if (count >= 3)
            formatting.erase(formatting.begin() + static_cast<std::ptrdiff_t>(first));
    }

    std::size_t lastMarker() const {
        for (std::size_t i = open.size(); i-- > 0;) {
            // closeFormatting() may have removed entries from before the mark, which then lies
            // past the end of the list; hence the smaller of the two.
            if (open[i].formattingMark != std::string::npos)
                return std::min(open[i].formattingMark, formatting.size());
        }
        return 0;
    }

    void leaveOut(const std::string& name) {
        leftOut.push_back(name);
        ++leftOutCounts[name];
    }

    // Opening some elements closes an open one of the same name, up to the container they belong to: a new
    // list item closes the open item of its list, but not that of an outer list.
    void closeImplied(const std::string& name) {
        constexpr std::string_view closing[] = {"p",  "li",     "dd",    "dt",    "td",    "th",
                                                "tr", "option", "tbody", "thead", "tfoot", "optgroup"};
        if (!isListed(closing, name))
            return;
        constexpr std::string_view lists[] = {"ul", "ol", "menu"};
        // Where the search for an open element of the same name stops. For p that is anything but
        // a formatting element or span: "<p><b><p>" closes the first p, "<p><div><p>" does not.
        // Names not listed here are parts of a table and stop at it.
        auto isBoundary = [&](const std::string& container) {
            if (name == "p")
                return !isListed(formattingElements, container) && container != "span";
            if (name == "li")
                return isListed(lists, container);
            if (name == "dd" || name == "dt")
                return container == "dl";
            if (name == "option" || name == "optgroup")
                return container == "select";
            return container == "table";
        };
        for (std::size_t i = open.size(); i-- > 0;) {
            // Has to be tested before the boundary, because by the rule for p an open p is itself
            // a boundary.
            if (open[i].name == name) {
                // Nothing is written for this: the parser closes the element by itself, and only
                // the list has to follow.
                popOpen(i);
                return;
            }
            if (isBoundary(open[i].name))
                return;
        }
    }

    // Closes the open elements from `index` inwards; a marker closed takes the formatting entries after it.
    void popOpen(std::size_t index) {
        for (std::size_t i = index; i < open.size(); ++i) {
            // The comparison makes sure that resize() only ever shortens the list, also when a
            // mark lies past its end.
            if (open[i].formattingMark != std::string::npos && open[i].formattingMark < formatting.size())
                formatting.resize(open[i].formattingMark);
        }
        open.resize(index);
    }

    // Takes the innermost entry of that name from each list separately, since either may lack it.
    // Elements opened inside stay on the open list: after "<b><i></b>" it still holds i.
    void closeFormatting(const std::string& name) {
        for (std::size_t i = formatting.size(); i-- > 0;) {
            if (formatting[i].name == name) {
                formatting.erase(formatting.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        for (std::size_t i = open.size(); i-- > 0;) {
            if (open[i].name == name) {
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }

    void endTag(const Tag& tag) {
        const std::string& name = tag.name;
        // A count above zero means that the name is in leftOut, so the loop finds it before the
        // list runs empty. With div, span and b left out, "</div>" removes all three and writes
        // nothing.
        if (auto counted = leftOutCounts.find(name); counted != leftOutCounts.end() && counted->second > 0) {
            // Left-out elements are the innermost: the end tag is theirs, and those inside it close with it.
            while (true) {
                std::string last = std::move(leftOut.back());
                leftOut.pop_back();
                --leftOutCounts[last];
                if (last == name)
                    return;
            }
        }
        if (isListed(formattingElements, name)) {
            closeFormatting(name); // what it wrapped stays open: the tree builder reopens it
        } else {
            // An end tag that matches nothing open changes no list but is still written, and the
            // parser decides what it means.
            for (std::size_t i = open.size(); i-- > 0;) {
                if (open[i].name == name) {
                    popOpen(i);
                    break;
                }
            }
        }
        // Built anew to hold only the name, so "</p/>" is written as "</p>".
        Tag written;
        written.name = name;
        written.end = true;
        write(written);
    }
};

} // namespace

// Takes a new Prepass each time, as run() gives its result away.
Prepared prepared(std::string_view html) {
    return Prepass(html).run();
}

} // namespace tolmo::HTMLPrepass
