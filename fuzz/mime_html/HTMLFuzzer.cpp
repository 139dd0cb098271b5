// HTML from mail, valid UTF-8 or not: sanitised, nothing that could run script or load by other means than an
// allowed address survives when the output is parsed again, the output stays within its bound,
// and text comes back.
#include "TolmoMIME/Bytes.h"
#include "TolmoMIME/HTMLSanitizer.h"
#include "TolmoMIME/HTMLText.h"
#include "TolmoMIMETests/ActiveContent.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tolmo::ByteView bytes(data, size);
    std::string_view html = tolmo::textOf(bytes);
    std::string clean = tolmo::HTMLSanitizer::strippingActiveContent(html);
    for (const std::string& problem : tolmo::testing::activeContent(clean)) {
        std::fprintf(stderr, "survived sanitising: %s\n", problem.c_str());
        std::abort();
    }
    if (clean.size() > tolmo::HTMLSanitizer::largestOutput(size) + 4096) {
        std::fprintf(stderr, "%zu bytes of output for %zu of input\n", clean.size(), size);
        std::abort();
    }
    (void)tolmo::HTMLText::plainText(html);
    (void)tolmo::HTMLText::plainPart(html);
    return 0;
}
