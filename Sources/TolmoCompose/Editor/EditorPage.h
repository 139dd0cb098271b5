#pragma once

// The editor's page and the scripts the composer sends it. The page is fixed: its style sheet, one editable
// element that is the whole body, and one script of ours, allowed by its nonce alone, that places the
// starting markup into the element through the DOM. The markup travels as a JSON string inside that script,
// so nothing in it (a stray "</div>", an unclosed comment, "</script>") can end the element or the script
// early; a quote's style sheets are applied to the elements inside the quote as inline styles and removed, so
// they restyle neither the editor nor the new text. Nothing outside may load: the policy allows images only
// from inline parts and data.

#include <optional>
#include <string>
#include <string_view>

namespace tolmo::EditorPage {

// The whole page. `startHTML` is markup (a sanitised quote or the empty paragraph); `nonce` a fresh random
// token of letters and digits; `dark` picks the page's colours.
std::string page(std::string_view startHTML, std::string_view nonce, bool dark);

// The text as a JavaScript string literal, quotation marks included, safe inside a script element: quotes,
// backslashes, "/", "<", ">", "&", control characters and the two line separators escaped; invalid UTF-8
// read as U+FFFD.
std::string json(std::string_view text);

// One editing command on the selection, the editable element focused again after it.
std::string formatScript(std::string_view command, std::optional<std::string_view> value);
// The page's colours switched to dark or light.
std::string appearanceScript(bool dark);

inline constexpr std::string_view readScript = "document.getElementById('editor').innerHTML";

} // namespace tolmo::EditorPage
