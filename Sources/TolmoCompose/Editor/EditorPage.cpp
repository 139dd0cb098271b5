/*
 * Builds the editor's page and the small scripts sent to it afterwards, all as plain strings.
 * page() joins the head, the starting markup as a string literal and the fixed script that moves
 * that markup into the editable element. Text from outside becomes script only through json(),
 * which the format commands use too; the nonce is inserted as it stands and must therefore hold
 * nothing but letters and digits.
 */
#include "TolmoCompose/Editor/EditorPage.h"

#include "TolmoMIME/UnicodeText.h"

#include <cstdio>

namespace tolmo::EditorPage {
namespace {

std::string colourScheme(bool dark) {
    return dark ? "dark" : "light";
}

// Leaves the body open for page() to finish. The policy starts from nothing allowed and adds back
// images, inline styles, which the page's own sheet and the quote's style attributes need, and
// scripts with this nonce. page() must put the same nonce on its script, or the browser will not
// run it and the editor stays empty.
std::string head(std::string_view nonce, bool dark) {
    return "<!doctype html><html><head><meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src cid: data:; "
           "style-src 'unsafe-inline'; script-src 'nonce-" +
           std::string(nonce) +
           "'\">\n"
           "<meta name=\"color-scheme\" content=\"" +
           colourScheme(dark) +
           "\">\n"
           "<style>\n"
           "html, body { margin: 0; height: 100%; background: Canvas; color: CanvasText; }\n"
           "#editor { min-height: 100%; box-sizing: border-box; padding: 14px 18px; outline: none;\n"
           "  font: 14px system-ui, sans-serif; line-height: 1.45; overflow-wrap: break-word; }\n"
           "blockquote[type=cite] { margin: 0 0 0 4px; padding-left: 10px; border-left: 2px solid #8a94a8; "
           "}\n"
           "img { max-width: 100%; height: auto; }\n"
           "</style></head>\n"
           "<body><div id=\"editor\" contenteditable=\"true\" spellcheck=\"true\"></div>\n";
}

// Parsed inert (a template loads nothing and runs nothing). A quoted message's style sheets become inline
// styles of the elements inside its quote (an element's own style attribute wins, a later rule over an
// earlier one; rules that are not plain style rules, such as @media or @import, are dropped), and every
// style element goes. Then it is moved into the editor, the caret before it.
constexpr std::string_view script = R"(
const editor = document.getElementById('editor');
const start = document.createElement('template');
start.innerHTML = startHTML;
const sheets = [];
for (const style of start.content.querySelectorAll('style')) {
  let quote = null;
  for (let above = style.parentElement; above; above = above.parentElement)
    if (above.matches('blockquote[type=cite]')) quote = above;
  const sheet = new CSSStyleSheet();
  try { sheet.replaceSync(style.textContent); } catch (error) {}
  if (quote) sheets.push([quote, sheet]);
  style.remove();
}
const ownStyles = new Map();
for (const element of start.content.querySelectorAll('[style]'))
  ownStyles.set(element, new Set(Array.from(element.style)));
for (const [quote, sheet] of sheets) {
  for (const rule of sheet.cssRules) {
    if (!(rule instanceof CSSStyleRule)) continue;
    let matched;
    try { matched = quote.querySelectorAll(rule.selectorText); } catch (error) { continue; }
    for (const element of matched) {
      const own = ownStyles.get(element);
      for (const name of Array.from(rule.style))
        if (!own || !own.has(name))
          element.style.setProperty(name, rule.style.getPropertyValue(name), rule.style.getPropertyPriority(name));
    }
  }
}
editor.append(start.content);
editor.focus();
const range = document.createRange(); range.setStart(editor, 0); range.collapse(true);
const selection = window.getSelection(); selection.removeAllRanges(); selection.addRange(range);
)";

} // namespace

// The script comes after the editable element, so it can find it, and `startHTML` is declared
// before the code that reads it. The braces make a block, which keeps the script's constants out
// of reach of scripts run later.
std::string page(std::string_view startHTML, std::string_view nonce, bool dark) {
    return head(nonce, dark) + "<script nonce=\"" + std::string(nonce) +
           "\">\n{\nconst startHTML = " + json(startHTML) + ";" + std::string(script) +
           "\n}\n</script></body></html>";
}

std::string json(std::string_view text) {
    std::string out = "\"";
    // Steps by whole code points: codePointAt sets `length`, and `index` moves on by it. Each
    // `continue` below goes to the next character; only the default case reaches the code after
    // the switch.
    for (std::size_t index = 0; index < text.size();) {
        std::size_t length = 0;
        const char32_t c = UnicodeText::codePointAt(text, index, length);
        index += length;
        switch (c) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '/':
            out += "\\/";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x2028 || c == 0x2029) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
            continue;
        }
        UnicodeText::appendUTF8(out, c);
    }
    return out + "\"";
}

// The command "bold" without a value gives document.execCommand("bold"); a value adds false and
// the value as second and third arguments. Both pass through json(), so a quotation mark in them
// cannot end the literal.
std::string formatScript(std::string_view command, std::optional<std::string_view> value) {
    const std::string tail = value ? ", false, " + json(*value) : std::string();
    return "document.execCommand(" + json(command) + tail + "); document.getElementById('editor').focus();";
}

// Changes the meta element in place, so the page is not reloaded and the typed text stays; the
// Canvas and CanvasText colours follow the scheme.
std::string appearanceScript(bool dark) {
    return "document.querySelector('meta[name=color-scheme]').content = '" + colourScheme(dark) + "';";
}

} // namespace tolmo::EditorPage
