#pragma once

#include <string>
#include <string_view>

namespace tolmo::HTMLSanitizer {

// HTML that a page running scripts may load: the input parsed as an HTML5 document and its body written
// back through an allowlist of elements, attributes and URL schemes (http, https, mailto, cid). Scripts,
// style sheets, forms and their controls, frames, objects, embeds, media, SVG and MathML are dropped with
// their content; other unknown elements give way to their content; every event attribute goes; a style
// attribute that could run or load anything goes; a link to a refused address points to "#".
std::string strippingActiveContent(std::string_view html);

} // namespace tolmo::HTMLSanitizer
