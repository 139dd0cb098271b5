// HTML from mail, valid UTF-8 or not: no script survives sanitising, and text comes back.
#include "TolmoMIME/Bytes.h"
#include "TolmoMIME/HTMLSanitizer.h"
#include "TolmoMIME/HTMLText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tolmo::ByteView bytes(data, size);
    std::string_view html = tolmo::textOf(bytes);
    std::string clean = tolmo::HTMLSanitizer::strippingActiveContent(html);
    if (clean.find("<script") != std::string::npos)
        std::abort();
    (void)tolmo::HTMLText::plainText(html);
    (void)tolmo::HTMLText::plainPart(html);
    return 0;
}
