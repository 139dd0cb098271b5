#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolmo::HTMLSanitizer {

// HTML that a page running scripts may load: the input read by the HTML tokenizer's rules into a bounded
// form, parsed as an HTML5 document and its body written back through an allowlist of elements,
// attributes and URL schemes. Scripts, forms and their controls, frames, objects, embeds, media, SVG and
// MathML are dropped with their content; other unknown elements give way to their content; every event
// attribute goes; style attributes and style elements keep the declarations and rules that can neither
// run nor load anything but by url(); kept URLs are written as the browser reads them; ids and names get
// `idPrefix`, and links to them follow. The body's colours and background move to a wrapping div.
// Any input takes time and memory linear in its size: a body past the bounds is cut with a note, and one
// whose tree would grow out of proportion is shown as its text.
std::string strippingActiveContent(std::string_view html);

// Past this the output is cut with `cutNote` (a few tags may close after it).
constexpr std::size_t largestOutput(std::size_t inputSize) {
    return (32u << 20) + 8 * inputSize;
}

inline constexpr std::string_view idPrefix = "msg-";

inline constexpr std::string_view cutNote = "This message is too long to show in full.";
inline constexpr std::string_view textNote =
    "This message is shown as text: its layout is too complex to show.";

} // namespace tolmo::HTMLSanitizer
