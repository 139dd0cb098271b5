#include "TolmoCompose/FileType.h"

#include <algorithm>
#include <magic.h>
#include <memory>

namespace tolmo::FileType {

std::string mimeType(ByteView contents) {
    const std::string fallback = "application/octet-stream";
    // A cookie is not safe to share between threads; one per call costs a database load.
    std::unique_ptr<magic_set, decltype(&magic_close)> cookie(magic_open(MAGIC_MIME_TYPE | MAGIC_ERROR),
                                                              &magic_close);
    if (!cookie || magic_load(cookie.get(), nullptr) != 0)
        return fallback;
    // The head tells the type; reading a large file whole would only cost time.
    const char* type =
        magic_buffer(cookie.get(), contents.data(), std::min<std::size_t>(contents.size(), 1 << 20));
    if (!type || std::string_view(type).find('/') == std::string_view::npos)
        return fallback;
    return type;
}

} // namespace tolmo::FileType
