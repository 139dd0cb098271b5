/*
 * Maps palette and type roles to the numbers that windows draw with. A colour is found as a light
 * and dark pair, narrowed to one packed value by appearance, and can then be split into fractions.
 * The switches have no default, so a compiler can warn about an enumerator without a case.
 */
#include "TolmoCommon/Kit/DesignTokens.h"

namespace tolmo::DesignTokens {

ColourPair argb(Palette colour) {
    switch (colour) {
    case Palette::textPrimary:
        return {0xFF1B1B1F, 0xFFF1F1F4};
    case Palette::textSecondary:
        return {0xFF5C5C66, 0xFFA0A0A9};
    case Palette::textTertiary:
        return {0xFF8A8A94, 0xFF67676F};
    case Palette::accent:
        return {0xFF3B6BF0, 0xFF3B6BF0};
    case Palette::accentSoft:
        return {0x243B6BF0, 0x243B6BF0};
    case Palette::selection:
        // These are the accent's RGB digits at about 13% and 22% alpha, so a new accent must be
        // copied here and into accentSoft.
        return {0x213B6BF0, 0x383B6BF0};
    case Palette::hover:
        return {0x0D000000, 0x0FFFFFFF};
    case Palette::strongBorder:
        return {0x2E000000, 0x2EFFFFFF};
    case Palette::cardInner:
        return {0xBDFFFFFF, 0x992E2E35};
    }
    // Zero alpha: a value outside the enumeration draws nothing.
    return {0, 0};
}

std::uint32_t argb(Palette colour, Appearance appearance) {
    const ColourPair pair = argb(colour);
    return appearance == Appearance::dark ? pair.dark : pair.light;
}

RGBA components(std::uint32_t argb) {
    // Alpha is the top byte but the last member, hence the shift order.
    auto byte = [argb](int shift) { return double((argb >> shift) & 0xFF) / 255.0; };
    return {byte(16), byte(8), byte(0), byte(24)};
}

double size(TypeRole role) {
    switch (role) {
    case TypeRole::title:
    case TypeRole::row:
        return 13;
    case TypeRole::sectionLabel:
    case TypeRole::detail:
        return 11;
    case TypeRole::heading:
        return 26;
    case TypeRole::caption:
        return 12;
    }
    return 13;
}

FontWeight weight(TypeRole role) {
    switch (role) {
    case TypeRole::title:
    case TypeRole::sectionLabel:
    case TypeRole::heading:
        return FontWeight::semibold;
    case TypeRole::row:
    case TypeRole::detail:
    case TypeRole::caption:
        return FontWeight::regular;
    }
    return FontWeight::regular;
}

double tracking(TypeRole role) {
    return role == TypeRole::sectionLabel ? 0.04 : 0;
}

double letterSpacing(TypeRole role) {
    // A section label gets 11 * 0.04 = 0.44 points.
    return size(role) * tracking(role);
}

} // namespace tolmo::DesignTokens
