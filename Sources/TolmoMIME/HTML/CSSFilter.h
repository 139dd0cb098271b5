#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Style from mail made harmless and kept: every declaration is judged on its own and only the refused ones
// go. Refused: anything that runs script (expression(), behavior, bindings), loads by other means than url()
// (@import, image-set() and its kin), names an address of a refused scheme, or lays the message over the
// reading pane (position fixed or sticky). Addresses of url() are written in their normalised form, so
// that whoever looks for remote loads in the result sees every one of them.
namespace tolmo::CSSFilter {

// What one style attribute or sheet may hold. The filter holds a few hundred bytes for each token at once,
// so this keeps it to tens of megabytes, far above any real sheet.
inline constexpr std::size_t mostTokens = 250'000;

// A style attribute: the declarations kept, joined by "; ", empty when none is; none when it holds more
// than mostTokens.
std::optional<std::string> declarations(std::string_view style);

// A style sheet: its rules with the declarations kept, rules whose selectors could reach outside the
// message (html, body, :root and the like, or no class, id or element name to hold them inside) removed,
// and id selectors given `idPrefix` as the message's ids are; none when it holds more than mostTokens.
std::optional<std::string> styleSheet(std::string_view sheet, std::string_view idPrefix);

} // namespace tolmo::CSSFilter
