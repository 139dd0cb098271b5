#pragma once

#include <string>
#include <string_view>

// URLs of mail HTML as a browser reads them, so that what is checked is what would be requested.
namespace tolmo::HTMLURL {

// Blanks and controls at either end and tabs and line breaks anywhere removed, the scheme in lower case, and
// for http and https backslashes before the query read as slashes and the slashes after the scheme made "//".
// A relative address that names a host ("//host", "\\host") is given https, as a page of the web would
// load it from that host.
std::string normalized(std::string_view url);

// The lower-case scheme of a normalised URL; empty for a relative one.
std::string_view scheme(std::string_view normalizedURL);

// A data: URL of a raster image type (PNG, JPEG, GIF, WebP, BMP), which cannot carry script.
bool isRasterImageData(std::string_view normalizedURL);

} // namespace tolmo::HTMLURL
