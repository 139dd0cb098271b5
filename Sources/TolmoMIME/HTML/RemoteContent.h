#pragma once

#include <string_view>

namespace tolmo::RemoteContent {

// Whether the HTML names a resource to be fetched over http or https: an src, background or srcset
// attribute whose value begins with such an address or with one that names a host without a scheme
// ("//host", "\\host"), a url( of one, or an @import of one written straight after the keyword. Links are not
// remote content. On HTML from HTMLSanitizer, which writes every address it keeps in the form the browser
// reads (CSS included), this sees every remote load the page can make.
bool isReferenced(std::string_view html);

} // namespace tolmo::RemoteContent
