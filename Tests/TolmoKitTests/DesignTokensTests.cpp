/*
 * Pins colour and type values to literal numbers, so that a changed table entry or formula fails
 * here. The first three tests look up packed colours, unpack one and read type metrics. The others
 * parse six-digit hex text into a DataColour, with an empty optional on refusal, and convert hue,
 * saturation and lightness to red, green and blue. The tests share no state and can run in any
 * order.
 */
#include "TolmoCommon/Kit/DataColour.h"
#include "TolmoCommon/Kit/DesignTokens.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>

namespace tolmo {
namespace {

using DesignTokens::Palette;
using DesignTokens::TypeRole;

TEST(DesignTokens, PaletteResolvesByAppearance) {
    EXPECT_EQ(DesignTokens::argb(Palette::textTertiary, Appearance::light), 0xFF8A8A94u);
    EXPECT_EQ(DesignTokens::argb(Palette::textTertiary, Appearance::dark), 0xFF67676Fu);
    EXPECT_EQ(DesignTokens::argb(Palette::accent, Appearance::light), 0xFF3B6BF0u);
    EXPECT_EQ(DesignTokens::argb(Palette::accent, Appearance::dark), 0xFF3B6BF0u);
    // The translucent colours are the accent at low alpha.
    EXPECT_EQ(DesignTokens::argb(Palette::selection), (DesignTokens::ColourPair{0x213B6BF0, 0x383B6BF0}));
}

TEST(DesignTokens, PackedValueReadsAlphaFromTheTopByte) {
    // From the top the bytes are alpha, red, green and blue: 0x80 is 128, 0xFF is 255 and so 1,
    // 0x40 is 64, 0x00 is 0.
    const auto c = DesignTokens::components(0x80FF4000);
    EXPECT_DOUBLE_EQ(c.alpha, 128 / 255.0);
    EXPECT_DOUBLE_EQ(c.red, 1);
    EXPECT_DOUBLE_EQ(c.green, 64 / 255.0);
    EXPECT_DOUBLE_EQ(c.blue, 0);
}

TEST(DesignTokens, OnlyTheSectionLabelIsTracked) {
    for (TypeRole role : DesignTokens::allTypeRoles) {
        if (role == TypeRole::sectionLabel)
            EXPECT_DOUBLE_EQ(DesignTokens::letterSpacing(role), 0.44);
        else
            EXPECT_EQ(DesignTokens::letterSpacing(role), 0) << int(role);
    }
    EXPECT_EQ(DesignTokens::weight(TypeRole::heading), FontWeight::semibold);
    EXPECT_EQ(DesignTokens::size(TypeRole::heading), 26);
}

TEST(DataColour, HexReadsSixDigitsInEitherCase) {
    struct Case {
        std::string text;
        DataColour colour;
    };
    for (const Case& c :
         {Case{"#000000", {0, 0, 0}}, Case{"FFFFFF", {1, 1, 1}}, Case{"ff8000", {1, 128 / 255.0, 0}},
          Case{"#3b6BF0", {0x3B / 255.0, 0x6B / 255.0, 0xF0 / 255.0}}})
        EXPECT_EQ(DataColour::hex(c.text), c.colour) << c.text;
    EXPECT_EQ(DataColour::hex("#abcdef"), DataColour::hex("ABCDEF"));
}

TEST(DataColour, HexRefusesEverythingElse) {
    // The last entry states its length, 6, because its null byte would otherwise end the text
    // after "12". The literal is in two pieces since "\0456" would be read as the octal escape
    // \045 followed by a 6.
    for (const std::string& text : std::initializer_list<std::string>{
             "", "#", "12345", "1234567", "12345g", "#fff", "#12345678", " 123456", "123456 ", "##123456",
             "0x1234", "+12345",
             // full-width digits are hex digits to Unicode but not to the reader
             "\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93\xEF\xBC\x94\xEF\xBC\x95\xEF\xBC\x96",
             std::string("12\0"
                         "456",
                         6)})
        EXPECT_EQ(DataColour::hex(text), std::nullopt) << text;
}

// The hue conversion can miss the exact fraction by a rounding error, hence a tolerance in place
// of ==.
void expectColour(const DataColour& actual, DataColour expected, const std::string& label) {
    EXPECT_NEAR(actual.red, expected.red, 1e-12) << label;
    EXPECT_NEAR(actual.green, expected.green, 1e-12) << label;
    EXPECT_NEAR(actual.blue, expected.blue, 1e-12) << label;
}

TEST(DataColour, HslCoversEverySectorAndWrapsTheHue) {
    struct Case {
        int hue;
        DataColour colour;
    };
    // At full saturation and lightness 0.5 one channel is 1, one is 0 and the third ramps within
    // 60 degrees. Hue -1 wraps to 359, one degree short of red, which leaves 1/60 of blue.
    // INT32_MIN % 360 is -128, so the last case expects what hue 232 gives.
    for (const Case& c :
         {Case{0, {1, 0, 0}}, Case{60, {1, 1, 0}}, Case{120, {0, 1, 0}}, Case{180, {0, 1, 1}},
          Case{240, {0, 0, 1}}, Case{300, {1, 0, 1}}, Case{330, {1, 0, 0.5}}, Case{360, {1, 0, 0}},
          Case{-120, {0, 0, 1}}, Case{480, {0, 1, 0}}, Case{-360, {1, 0, 0}}, Case{-1, {1, 0, 1 / 60.0}},
          Case{INT32_MIN, DataColour::hsl(INT32_MIN % 360 + 360, 1, 0.5)}})
        expectColour(DataColour::hsl(c.hue, 1, 0.5), c.colour, std::to_string(c.hue));
}

TEST(DataColour, HslWithoutSaturationIsGreyAtTheLightness) {
    for (int hue : {0, 95, 200, 359})
        expectColour(DataColour::hsl(hue, 0, 0.3), {0.3, 0.3, 0.3}, std::to_string(hue));
    // At either end of the lightness range hue and saturation no longer count.
    expectColour(DataColour::hsl(200, 0.8, 1), {1, 1, 1}, "white");
    expectColour(DataColour::hsl(200, 0.8, 0), {0, 0, 0}, "black");
}

} // namespace
} // namespace tolmo
