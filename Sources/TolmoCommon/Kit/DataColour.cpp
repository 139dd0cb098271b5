/*
 * Builds colours from hex text or from hue, saturation and lightness. Hex digits are gathered into
 * one integer and split back into three bytes. A hue falls into one of six sectors, which decides
 * the channels that get the chroma and its partial share before all three are raised equally.
 */
#include "TolmoCommon/Kit/DataColour.h"

#include "TolmoShared/Hex.h"

#include <cmath>
#include <cstdint>

namespace tolmo {

std::optional<DataColour> DataColour::hex(std::string_view text) {
    if (text.starts_with('#'))
        text.remove_prefix(1);
    // Any byte outside ASCII hex digits fails, so a count of bytes is a count of characters here.
    if (text.size() != 6)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = Hex::digitValue(static_cast<unsigned char>(c));
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + std::uint32_t(digit);
    }
    // "3B6BF0" gives 59, 107 and 240, each divided by 255.
    auto component = [value](int shift) { return double((value >> shift) & 0xFF) / 255.0; };
    return DataColour{component(16), component(8), component(0)};
}

DataColour DataColour::hsl(int hue, double saturation, double lightness) {
    // The remainder keeps the sign of hue, so -30 needs the added turn to become 330.
    int h = hue % 360;
    if (h < 0)
        h += 360;
    const double sector = h / 60.0;
    // Hue 210 with 0.52 and 0.55 gives chroma 0.468, sector 3.5 and x 0.234, so the result is
    // about 0.316, 0.55, 0.784.
    const double chroma = (1 - std::fabs(2 * lightness - 1)) * saturation;
    const double x = chroma * (1 - std::fabs(std::fmod(sector, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(sector)) {
    case 0:
        r = chroma, g = x;
        break;
    case 1:
        r = x, g = chroma;
        break;
    case 2:
        g = chroma, b = x;
        break;
    case 3:
        g = x, b = chroma;
        break;
    case 4:
        r = x, b = chroma;
        break;
    default:
        r = chroma, b = x;
        break;
    }
    const double m = lightness - chroma / 2;
    return {r + m, g + m, b + m};
}

} // namespace tolmo
