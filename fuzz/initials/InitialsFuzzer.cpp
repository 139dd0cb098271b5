// Display names and addresses come from mail headers, colours from the calendar service: whatever they
// are, an avatar gets a hue in range and at most two characters' worth of letters, none of them invisible
// (a control, format, private-use or unassigned code point, or a mark with nothing to sit on), and a
// colour reads only from six hex digits. Upper-casing may make one character several ("ß" is "SS", a
// ligature up to three), but ASCII stays one each.
#include "TolmoCommon/Kit/DataColour.h"
#include "TolmoCommon/Kit/Initials.h"
#include "TolmoShared/Hex.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

void check(bool holds) {
    if (!holds)
        std::abort();
}

bool isInvisible(UChar32 c) {
    auto type = u_charType(c);
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_PRIVATE_USE_CHAR ||
           type == U_UNASSIGNED;
}

// The user-perceived characters of the letters, each checked to show something.
std::size_t visibleCharacters(const std::string& letters) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(letters);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    check(U_SUCCESS(status));
    characters->setText(text);
    std::size_t count = 0;
    for (int32_t start = characters->first(), end = characters->next(); end != icu::BreakIterator::DONE;
         start = end, end = characters->next()) {
        UChar32 first = text.char32At(start);
        check(!isInvisible(first) && (U_GET_GC_MASK(first) & U_GC_M_MASK) == 0);
        ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::optional<std::string> name =
        split == std::string_view::npos ? std::nullopt : std::optional(std::string(input.substr(0, split)));
    const std::string address(split == std::string_view::npos ? input : input.substr(split + 1));

    const std::string letters = tolmo::Initials::of(name, address);
    check(!letters.empty());
    const std::size_t count = visibleCharacters(letters);
    check(count <= 6);
    if (std::all_of(input.begin(), input.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        check(count <= 2);
    const int hue = tolmo::Initials::hue(name, address);
    check(hue >= 0 && hue < 360);
    const tolmo::DataColour colour = tolmo::Initials::colour(hue);
    for (double component : {colour.red, colour.green, colour.blue})
        check(component >= 0 && component <= 1);

    if (tolmo::DataColour::hex(input)) {
        const std::string_view digits = input.starts_with('#') ? input.substr(1) : input;
        check(digits.size() == 6);
        for (char c : digits)
            check(tolmo::Hex::digitValue(static_cast<unsigned char>(c)) >= 0);
    }
    return 0;
}
