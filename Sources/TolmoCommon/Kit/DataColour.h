#pragma once

// The colour of a piece of data rather than of the interface: a calendar's colour, an avatar's. Always
// opaque, and the same in light and dark windows.

#include <optional>
#include <string_view>

namespace tolmo {

struct DataColour {
    double red = 0; // each from 0 to 1, sRGB
    double green = 0;
    double blue = 0;

    // Six hex digits in either letter case, optionally after one "#"; anything else (blanks, three or
    // eight digits, a second "#") gives nothing.
    static std::optional<DataColour> hex(std::string_view text);
    // `hue` in whole degrees, any integer (it wraps); saturation and lightness are used unclamped.
    static DataColour hsl(int hue, double saturation, double lightness);

    friend bool operator==(const DataColour&, const DataColour&) = default;
};

} // namespace tolmo
