/*
 * Filters CSS by cutting it into tokens, judging ranges of them and writing back the ones it
 * accepts, so the output is built from tokens and not copied from the source. What is refused
 * falls away in the smallest unit that holds it: a selector, a declaration, a keyframe or a rule.
 * declarations filters a bare declaration list, while styleSheet gives a whole sheet to
 * SheetFilter, whose rules and atRule call each other for nested conditions. Both ways lead to
 * declarationList, and from there to keptValue, where values and their addresses are judged.
 */
#include "TolmoMIME/HTML/CSSFilter.h"

#include "TolmoMIME/HTML/CSSTokenizer.h"
#include "TolmoMIME/HTML/HTMLURL.h"
#include "TolmoMIME/HTML/NameList.h"
#include "TolmoShared/ASCIICase.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tolmo::CSSFilter {

namespace {

using CSS::Token;
using CSS::TokenType;
using Tokens = std::vector<Token>;

// Rules inside rules (@media in @media) deeper than this are dropped.
constexpr int deepestRuleNesting = 8;

// A function token stands for the name together with its "(", so it opens a bracket and is closed
// by a ")".
bool isOpener(TokenType type) {
    return type == TokenType::function || type == TokenType::openParen || type == TokenType::openSquare ||
           type == TokenType::openCurly;
}

TokenType closerOf(TokenType opener) {
    switch (opener) {
    case TokenType::openSquare:
        return TokenType::closeSquare;
    case TokenType::openCurly:
        return TokenType::closeCurly;
    default:
        return TokenType::closeParen;
    }
}

// One component value: a token, or a block or function up to its matching closer. `inner` ends before the
// closer (at `end` when the block runs to the end of the input), `next` after it.
struct Component {
    std::size_t inner;
    std::size_t next;
};

// Needs i < end. The result's `next` is greater than i and at most `end`, so loops that step by it
// move on and stop. For the tokens "f(", "a", ")" starting at 0, `inner` is 2 and `next` is 3. A
// closer that doesn't match the innermost opener is passed over like an ordinary token.
Component component(const Tokens& tokens, std::size_t i, std::size_t end) {
    if (!isOpener(tokens[i].type))
        return {i + 1, i + 1};
    std::vector<TokenType> closers{closerOf(tokens[i].type)};
    for (std::size_t j = i + 1; j < end; ++j) {
        TokenType type = tokens[j].type;
        if (isOpener(type)) {
            closers.push_back(closerOf(type));
        } else if (type == closers.back()) {
            closers.pop_back();
            if (closers.empty())
                return {j, j + 1};
        }
    }
    return {end, end};
}

// The ranges between top-level tokens of `separator`.
std::vector<std::pair<std::size_t, std::size_t>> split(const Tokens& tokens, std::size_t begin,
                                                       std::size_t end, TokenType separator) {
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    std::size_t start = begin;
    // Stepping by whole components hides separators inside brackets: "a, :is(b, c)" is cut at the
    // first comma alone.
    for (std::size_t i = begin; i < end; i = component(tokens, i, end).next) {
        if (tokens[i].type == separator) {
            pieces.emplace_back(start, i);
            start = i + 1;
        }
    }
    // Pushed even when empty, so callers must cope with empty ranges; keptDeclaration and
    // keptSelector refuse them.
    pieces.emplace_back(start, end);
    return pieces;
}

void trim(const Tokens& tokens, std::size_t& begin, std::size_t& end) {
    while (begin < end && tokens[begin].type == TokenType::whitespace)
        ++begin;
    while (end > begin && tokens[end - 1].type == TokenType::whitespace)
        --end;
}

// Drops leading blanks and makes one of a run, but a blank at the end stays, so callers pass
// ranges already trimmed.
void append(Tokens& out, const Token& token) {
    if (token.type == TokenType::whitespace && (out.empty() || out.back().type == TokenType::whitespace))
        return;
    out.push_back(token);
}

std::string serialized(const Tokens& tokens) {
    std::string out;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        CSS::serialize(tokens[i], out, i == 0 ? nullptr : &tokens[i - 1]);
    return out;
}

// An address that a stylesheet may name: its normalised form, or none when refused.
std::optional<std::string> keptAddress(std::string_view address) {
    // The scheme is read from the normalised form, so the address that is judged is the one that
    // is written. An address without a scheme is kept.
    std::string url = HTMLURL::normalized(address);
    std::string_view scheme = HTMLURL::scheme(url);
    if (scheme.empty() || scheme == "http" || scheme == "https" || scheme == "cid" ||
        HTMLURL::isRasterImageData(url))
        return url;
    return std::nullopt;
}

// Tokens of broken CSS, or that would read differently written back: nothing that holds one is kept.
bool isNeverKept(const Token& token) {
    switch (token.type) {
    case TokenType::badString:
    case TokenType::badURL:
    case TokenType::cdo:
    case TokenType::cdc:
        return true;
    case TokenType::delim:
        // Written back, a lone backslash could form an escape with whatever comes after it.
        return token.value == "\\";
    default:
        return false;
    }
}

// Functions that run script (expression() and its kin) or load what their strings name: url() is read on
// its own, and image(), image-set() and theirs go with these.
bool isRefusedFunction(const std::string& name) {
    // `name` must be in lower case already. "expression" and "image" match anywhere in a name,
    // which takes in prefixed forms such as "-webkit-image-set"; the listed names must match
    // whole.
    constexpr std::string_view refused[] = {"cross-fade", "-webkit-cross-fade", "element", "-moz-element",
                                            "paint",      "-webkit-canvas",     "src"};
    return name.find("expression") != std::string::npos || name.find("image") != std::string::npos ||
           isListed(refused, name);
}

// The value's tokens fit to be written back, with every url() as a url token of its normalised address;
// none when anything in it is refused or its brackets do not match. Names that only comments kept apart
// ("ex/**/pression(") are judged joined, as a reader that drops comments would see them, and are written
// with a blank between them, so what is written is what was judged.
std::optional<Tokens> keptValue(const Tokens& tokens, std::size_t begin, std::size_t end) {
    // One pass over the tokens in which the first refusal gives up the entire value. `closers`
    // holds the closers still owed, innermost last, and `value` collects the output.
    Tokens value;
    std::vector<TokenType> closers;
    std::string joined; // the names of the tokens just before this one with nothing but comments between
    // Tokens accepted in the loop go out through here. Without the blank, two of them could be
    // read back as one token that was never judged.
    auto keep = [&](const Token& token) {
        if (!value.empty() && value.back().type != TokenType::whitespace &&
            token.type != TokenType::whitespace && CSS::runTogether(value.back(), token))
            value.push_back(Token{TokenType::whitespace, " ", {}});
        append(value, token);
    };
    for (std::size_t i = begin; i < end; ++i) {
        const Token& token = tokens[i];
        if (isNeverKept(token))
            return std::nullopt;
        // Tokens that can spell part of a name. Any other kind, whitespace included, ends the run
        // held in `joined`.
        bool joins = token.type == TokenType::ident || token.type == TokenType::function ||
                     token.type == TokenType::delim || token.type == TokenType::number ||
                     token.type == TokenType::dimension;
        if (!joins)
            joined.clear();
        switch (token.type) {
        case TokenType::openCurly:
        case TokenType::closeCurly:
        case TokenType::atKeyword:
            return std::nullopt;
        case TokenType::url: {
            std::optional<std::string> address = keptAddress(token.value);
            if (!address)
                return std::nullopt;
            // Leaves the switch by `continue`: a url token opens no bracket and adds nothing to
            // `joined`.
            keep(Token{TokenType::url, std::move(*address), {}});
            continue;
        }
        case TokenType::function: {
            std::string name = ASCIICase::lowercased(token.value);
            if (isRefusedFunction(name))
                return std::nullopt;
            if (!joined.empty()) {
                std::string whole = ASCIICase::lowercased(joined) + name;
                if (isRefusedFunction(whole) || whole == "url")
                    return std::nullopt;
                joined.clear();
            }
            // The quoted form, url("..."), comes as a function token and a string. Just one string
            // is accepted, with blanks around it; anything more before the ")" refuses the value.
            if (name == "url") {
                std::size_t j = i + 1;
                while (j < end && tokens[j].type == TokenType::whitespace)
                    ++j;
                if (j >= end || tokens[j].type != TokenType::string)
                    return std::nullopt;
                std::optional<std::string> address = keptAddress(tokens[j].value);
                if (!address)
                    return std::nullopt;
                ++j;
                while (j < end && tokens[j].type == TokenType::whitespace)
                    ++j;
                // Reaching the end of the range without a ")" is accepted, since CSS closes an
                // open function at the end of the input.
                if (j < end && tokens[j].type != TokenType::closeParen)
                    return std::nullopt;
                keep(Token{TokenType::url, std::move(*address), {}});
                // Leaves i on the ")" for the loop to step over. That closer must not reach the
                // case below, because none was pushed for this function. Without a ")" j equals
                // `end`, and the loop stops.
                i = j;
                continue;
            }
            break;
        }
        case TokenType::closeParen:
        case TokenType::closeSquare:
            // A closer has to match the innermost open bracket, so "(]" or a stray ")" refuses the
            // value.
            if (closers.empty() || closers.back() != token.type)
                return std::nullopt;
            closers.pop_back();
            break;
        default:
            break;
        }
        // A function's name is left out because its "(" ends the run. A dimension adds both its
        // number and its unit, since together they may be part of a name.
        if (joins && token.type != TokenType::function)
            joined += token.type == TokenType::dimension ? token.value + token.unit : token.value;
        if (isOpener(token.type))
            closers.push_back(closerOf(token.type));
        keep(token);
    }
    while (!closers.empty()) { // as CSS closes them at the end of the input
        // The innermost closer comes first, so "f([a" is completed to "f([a])".
        value.push_back(Token{closers.back(), {}, {}});
        closers.pop_back();
    }
    return value;
}

// `position: fixed` or `sticky` would lay the message over the pane around it; other values are kept.
bool isQuietPosition(const Tokens& value) {
    constexpr std::string_view allowed[] = {"static",  "relative", "absolute", "inherit",
                                            "initial", "unset",    "revert"};
    // Blanks are left out, so spacing around "!" makes no difference to the count below.
    std::vector<const Token*> words;
    for (const Token& token : value) {
        if (token.type != TokenType::whitespace)
            words.push_back(&token);
    }
    // Takes off "!important" before judging: "fixed !important" becomes "fixed" and is refused. A
    // value such as var(--x) also has three words, but the second is no "!", so it stays at three
    // and is refused.
    if (words.size() == 3 && words[1]->type == TokenType::delim && words[1]->value == "!" &&
        words[2]->type == TokenType::ident && ASCIICase::lowercased(words[2]->value) == "important")
        words.resize(1);
    return words.size() == 1 && words[0]->type == TokenType::ident &&
           isListed(allowed, ASCIICase::lowercased(words[0]->value));
}

// One declaration, "name: value", or none when refused.
std::optional<std::string> keptDeclaration(const Tokens& tokens, std::size_t begin, std::size_t end) {
    trim(tokens, begin, end);
    if (begin == end || tokens[begin].type != TokenType::ident)
        return std::nullopt;
    std::string name = ASCIICase::lowercased(tokens[begin].value);
    // Matched anywhere in the name, which catches "-moz-binding" but also drops "scroll-behavior".
    if (name.find("behavior") != std::string::npos || name.find("binding") != std::string::npos)
        return std::nullopt;
    std::size_t colon = begin + 1;
    while (colon < end && tokens[colon].type == TokenType::whitespace)
        ++colon;
    if (colon >= end || tokens[colon].type != TokenType::colon)
        return std::nullopt;
    std::size_t valueBegin = colon + 1;
    trim(tokens, valueBegin, end);
    std::optional<Tokens> value = keptValue(tokens, valueBegin, end);
    // A declaration without a value, such as "color:", is dropped as well.
    if (!value || value->empty())
        return std::nullopt;
    if (name == "position" && !isQuietPosition(*value))
        return std::nullopt;
    std::string out;
    // Written from its own token; the lower-cased name serves just for the checks.
    CSS::serialize(tokens[begin], out, nullptr);
    out += ": ";
    out += serialized(*value);
    return out;
}

// A refused declaration doesn't take its neighbours along: "color: red; behavior: x; top: 0" gives
// "color: red; top: 0". Callers take an empty result as a sign that the block has nothing worth
// writing.
std::string declarationList(const Tokens& tokens, std::size_t begin, std::size_t end) {
    std::string out;
    for (auto [from, to] : split(tokens, begin, end, TokenType::semicolon)) {
        if (std::optional<std::string> kept = keptDeclaration(tokens, from, to)) {
            if (!out.empty())
                out += "; ";
            out += *kept;
        }
    }
    return out;
}

// Whether the token after `previous` stands where an element name would (the start of a compound).
bool isAtCompoundStart(const Token* previous) {
    if (previous == nullptr)
        return true;
    switch (previous->type) {
    case TokenType::whitespace:
    case TokenType::comma:
    case TokenType::function:
    case TokenType::openParen:
        return true;
    case TokenType::delim:
        // "|" ends a namespace prefix, so in "*|body" the name "body" is still judged as an
        // element.
        return previous->value == ">" || previous->value == "+" || previous->value == "~" ||
               previous->value == "|";
    default:
        return false;
    }
}

// One complex selector written back with its ids prefixed, or none when it could match outside the message.
std::optional<std::string> keptSelector(const Tokens& tokens, std::size_t begin, std::size_t end,
                                        std::string_view idPrefix) {
    constexpr std::string_view outsideElements[] = {"html", "head",  "body",   "title", "meta",
                                                    "link", "style", "script", "base"};
    constexpr std::string_view outsidePseudoClasses[] = {"root", "host", "host-context", "scope"};
    // Walks the selector once, refusing it at the first token that could reach outside. With the
    // prefix "m-", "div > #a" becomes "div > #m-a"; "body p" is refused for "body", and "*" alone
    // because nothing anchors it.
    trim(tokens, begin, end);
    bool anchored = false; // some element, class or id holds the match inside the message
    int nesting = 0;
    Tokens out;
    for (std::size_t i = begin; i < end; ++i) {
        const Token& token = tokens[i];
        const Token* previous = i == begin ? nullptr : &tokens[i - 1];
        if (isNeverKept(token))
            return std::nullopt;
        switch (token.type) {
        case TokenType::url:
        case TokenType::openCurly:
        case TokenType::closeCurly:
        case TokenType::atKeyword:
        case TokenType::semicolon:
            return std::nullopt;
        case TokenType::ident:
        case TokenType::function: {
            std::string name = ASCIICase::lowercased(token.value);
            // Also true for the second colon of "::", so pseudo-elements are not taken for element
            // names.
            bool pseudo = previous != nullptr && previous->type == TokenType::colon;
            if (pseudo && isListed(outsidePseudoClasses, name))
                return std::nullopt;
            if (token.type == TokenType::function && name == "url")
                return std::nullopt;
            if (token.type == TokenType::ident && isAtCompoundStart(previous)) {
                if (isListed(outsideElements, name))
                    return std::nullopt;
                // Names inside brackets don't anchor, as they may say what the element is not:
                // ":not(p)" alone is refused, while "div:not(p)" is kept.
                anchored = anchored || nesting == 0;
            } else if (token.type == TokenType::ident && previous != nullptr &&
                       previous->type == TokenType::delim && previous->value == ".") {
                anchored = anchored || nesting == 0;
            }
            break;
        }
        case TokenType::hash:
            anchored = anchored || nesting == 0;
            // The prefix goes on at any depth, so the id in ":not(#a)" is changed too and still
            // agrees with ids prefixed the same way.
            out.push_back(Token{TokenType::hash, std::string(idPrefix) + token.value, {}});
            continue;
        case TokenType::closeParen:
        case TokenType::closeSquare:
            --nesting;
            break;
        default:
            break;
        }
        if (isOpener(token.type))
            ++nesting;
        append(out, token);
    }
    // Unlike a value, a selector with brackets left open is refused and not completed.
    if (!anchored || nesting != 0)
        return std::nullopt;
    return serialized(out);
}

// Each selector is judged by itself, so "body, p { ... }" lives on as "p { ... }". The result is
// empty when none is kept.
std::string selectorList(const Tokens& tokens, std::size_t begin, std::size_t end,
                         std::string_view idPrefix) {
    std::string out;
    for (auto [from, to] : split(tokens, begin, end, TokenType::comma)) {
        if (std::optional<std::string> kept = keptSelector(tokens, from, to, idPrefix)) {
            if (!out.empty())
                out += ", ";
            out += *kept;
        }
    }
    return out;
}

// A keyframe's selector ("from", "to", percentages) written back, or empty when it is anything else.
std::string keyframeSelector(const Tokens& tokens, std::size_t begin, std::size_t end) {
    // Expects a trimmed range. "0%, 50%" passes, but a bare "0" is a number and not a percentage,
    // so it gives the empty text.
    Tokens out;
    for (std::size_t i = begin; i < end; ++i) {
        TokenType type = tokens[i].type;
        if (type != TokenType::ident && type != TokenType::percentage && type != TokenType::comma &&
            type != TokenType::whitespace)
            return {};
        append(out, tokens[i]);
    }
    return serialized(out);
}

// The prelude of @media or @supports: conditions only, nothing that loads or nests rules.
std::optional<std::string> conditionPrelude(const Tokens& tokens, std::size_t begin, std::size_t end) {
    // "(min-width: 600px)" passes because its bracket is a plain "(", whereas a function such as
    // selector() refuses the prelude. None means refused; a prelude that is merely empty comes
    // back as empty text.
    trim(tokens, begin, end);
    Tokens out;
    for (std::size_t i = begin; i < end; ++i) {
        const Token& token = tokens[i];
        TokenType type = token.type;
        if (isNeverKept(token) || type == TokenType::url || type == TokenType::string ||
            type == TokenType::function || type == TokenType::atKeyword)
            return std::nullopt;
        append(out, token);
    }
    return serialized(out);
}

// Holds a reference to the tokens and a view of the prefix, so both must outlive it. Nothing in it
// changes during the walk: positions and depth are passed as arguments, which lets rules call
// itself through atRule.
class SheetFilter {
public:
    SheetFilter(const Tokens& tokens, std::string_view idPrefix) : tokens(tokens), idPrefix(idPrefix) {}

    // Each round skips one separator or takes one whole rule, then sets i behind it, so a refused
    // rule doesn't disturb the next.
    std::string rules(std::size_t begin, std::size_t end, int depth) const {
        std::string out;
        std::size_t i = begin;
        while (i < end) {
            const Token& token = tokens[i];
            if (token.type == TokenType::whitespace || token.type == TokenType::cdo ||
                token.type == TokenType::cdc || token.type == TokenType::semicolon) {
                ++i;
                continue;
            }
            // The prelude runs to the first top-level "{" (or ";" for an at-rule).
            bool atRule = token.type == TokenType::atKeyword;
            std::size_t preludeBegin = atRule ? i + 1 : i;
            std::size_t j = preludeBegin;
            // Stepping by component keeps a "{" inside brackets from ending the prelude. A ";"
            // ends an at-rule only; in "x; p { top: 0 }" it stays in the prelude, and keptSelector
            // refuses the selector that holds it.
            while (j < end && tokens[j].type != TokenType::openCurly &&
                   !(atRule && tokens[j].type == TokenType::semicolon))
                j = component(tokens, j, end).next;
            if (j >= end || tokens[j].type == TokenType::semicolon) {
                i = j + 1; // a statement at-rule (@import, @charset, @namespace) or a rule without a block
                continue;
            }
            // A block still open at `end` runs up to there and is filtered like any other; the "}"
            // in the output is written anew.
            Component block = component(tokens, j, end);
            std::string rule = atRule ? this->atRule(ASCIICase::lowercased(token.value), preludeBegin, j,
                                                     j + 1, block.inner, depth)
                                      : styleRule(preludeBegin, j, j + 1, block.inner);
            if (!rule.empty()) {
                out += rule;
                out.push_back('\n');
            }
            i = block.next;
        }
        return out;
    }

private:
    const Tokens& tokens;
    std::string_view idPrefix;

    // Both halves must leave something, or the rule is dropped, so no empty selector or empty
    // block is written.
    std::string styleRule(std::size_t preludeBegin, std::size_t preludeEnd, std::size_t blockBegin,
                          std::size_t blockEnd) const {
        std::string selectors = selectorList(tokens, preludeBegin, preludeEnd, idPrefix);
        if (selectors.empty())
            return {};
        std::string body = declarationList(tokens, blockBegin, blockEnd);
        if (body.empty())
            return {};
        return selectors + " { " + body + " }";
    }

    std::string atRule(const std::string& name, std::size_t preludeBegin, std::size_t preludeEnd,
                       std::size_t blockBegin, std::size_t blockEnd, int depth) const {
        // The top level has depth 0, so eight conditions may nest and a ninth is dropped, which
        // also bounds the recursion. Style rules directly inside the eighth are still kept, as
        // styleRule doesn't look at the depth.
        if (depth >= deepestRuleNesting)
            return {};
        if (name == "media" || name == "supports") {
            std::optional<std::string> prelude = conditionPrelude(tokens, preludeBegin, preludeEnd);
            if (!prelude)
                return {};
            // The nested rules go through the same filter one level deeper; when none is left, the
            // condition around them goes too.
            std::string inner = rules(blockBegin, blockEnd, depth + 1);
            if (inner.empty())
                return {};
            return "@" + name + " " + *prelude + " {\n" + inner + "}";
        }
        // There are no selectors here, and a url() in its src descriptor is judged by keptValue
        // like one in any other declaration.
        if (name == "font-face") {
            std::string body = declarationList(tokens, blockBegin, blockEnd);
            return body.empty() ? std::string() : "@font-face { " + body + " }";
        }
        if (name == "keyframes" || name == "-webkit-keyframes") {
            std::size_t begin = preludeBegin, end = preludeEnd;
            trim(tokens, begin, end);
            // The name must be one ident; a quoted name or a missing one drops the whole rule.
            if (end != begin + 1 || tokens[begin].type != TokenType::ident)
                return {};
            std::string frames;
            for (std::size_t i = blockBegin; i < blockEnd;) {
                std::size_t j = i;
                while (j < blockEnd && tokens[j].type != TokenType::openCurly)
                    j = component(tokens, j, blockEnd).next;
                // Tokens left without a block end the walk, and the frames collected so far are
                // kept.
                if (j >= blockEnd)
                    break;
                Component block = component(tokens, j, blockEnd);
                std::size_t selectorBegin = i, selectorEnd = j;
                trim(tokens, selectorBegin, selectorEnd);
                std::string selector = keyframeSelector(tokens, selectorBegin, selectorEnd);
                std::string body = declarationList(tokens, j + 1, block.inner);
                if (!selector.empty() && !body.empty())
                    frames += selector + " { " + body + " }\n";
                i = block.next;
            }
            std::string frameName;
            // Written without the id prefix, because keptValue doesn't prefix names either and an
            // animation must still find its keyframes.
            CSS::serialize(tokens[begin], frameName, nullptr);
            return frames.empty() ? std::string() : "@" + name + " " + frameName + " {\n" + frames + "}";
        }
        return {}; // @import, @page, @namespace, @layer and every other at-rule
    }
};

} // namespace

std::optional<std::string> declarations(std::string_view style) {
    // None means that tokenize, given the limit mostTokens, returned no tokens, whereas an empty
    // text means that nothing in the style was kept.
    std::optional<Tokens> tokens = CSS::tokenize(style, mostTokens);
    if (!tokens)
        return std::nullopt;
    return declarationList(*tokens, 0, tokens->size());
}

std::optional<std::string> styleSheet(std::string_view sheet, std::string_view idPrefix) {
    std::optional<Tokens> tokens = CSS::tokenize(sheet, mostTokens);
    if (!tokens)
        return std::nullopt;
    // The filter refers to `tokens`, which lives until the function returns, so a temporary is
    // enough. The walk starts at depth 0 over the whole sheet.
    return SheetFilter(*tokens, idPrefix).rules(0, tokens->size(), 0);
}

} // namespace tolmo::CSSFilter
