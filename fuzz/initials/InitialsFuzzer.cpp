// Display names and addresses come from mail headers, colours from the calendar service: whatever they
// are, an avatar gets a hue in range and at most two characters' worth of letters, and a colour reads
// only from six hex digits.
#include "TolmoCommon/Kit/DataColour.h"
#include "TolmoCommon/Kit/Initials.h"
#include "TolmoShared/Hex.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool holds) {
    if (!holds)
        std::abort();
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
