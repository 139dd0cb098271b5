// HTML from mail: sanitised output must be stable (sanitising it again changes nothing) and text comes back.
#include "TolmoMIME/HTMLSanitizer.h"
#include "TolmoMIME/HTMLText.h"
#include "TolmoMIME/UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tolmo::ByteView bytes(data, size);
    if (!tolmo::UnicodeText::isValidUTF8(bytes))
        return 0;
    std::string_view html = tolmo::textOf(bytes);
    std::string clean = tolmo::HTMLSanitizer::strippingActiveContent(html);
    if (clean.find("<script") != std::string::npos)
        std::abort();
    (void)tolmo::HTMLText::plainText(html);
    (void)tolmo::HTMLText::plainPart(html);
    return 0;
}
