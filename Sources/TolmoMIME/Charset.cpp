#include "TolmoMIME/Charset.h"

#include "TolmoMIME/UnicodeText.h"

#include <array>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <vector>

namespace tolmo::Charset {

namespace {

constexpr std::string_view utf8 = "utf-8";

std::string_view trimNameQuotes(std::string_view name) {
    auto trimmed = [](char c) { return c == '"' || c == '\'' || c == ' '; };
    while (!name.empty() && trimmed(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && trimmed(name.back()))
        name.remove_suffix(1);
    return name;
}

// The converter library reads options after "," and opens the default converter for the empty name, so
// only plain charset names reach it.
bool isPlainName(std::string_view name) {
    if (name.empty() || name.size() > 40)
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
                  c == ':' || c == '+';
        if (!ok)
            return false;
    }
    return true;
}

// Labels that mail writes for a charset whose everyday use is its superset.
std::string_view superset(std::string_view name) {
    if (name == "gb2312" || name == "gbk" || name == "x-gbk" || name == "cp936")
        return "gb18030";
    if (name == "euc-kr" || name == "ks_c_5601-1987")
        return "windows-949";
    return name;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(std::string_view name) {
    UErrorCode status = U_ZERO_ERROR;
    std::string terminated(name);
    Converter converter(ucnv_open(terminated.c_str(), &status));
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

std::optional<std::string> encoding(std::string_view rawName) {
    std::string name = UnicodeText::lowercased(trimNameQuotes(rawName));
    if (name == "us-ascii" || name == "ascii" || name == "utf-8" || name == "utf8")
        return std::string(utf8);
    if (!isPlainName(name))
        return std::nullopt;
    std::string_view chosen = superset(name);
    Converter converter = openConverter(chosen);
    if (!converter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const char* canonical = ucnv_getName(converter.get(), &status);
    if (U_FAILURE(status) || canonical == nullptr)
        return std::nullopt;
    return std::string(canonical);
}

std::optional<std::string> decodeStrictly(ByteView bytes, std::string_view charset) {
    std::optional<std::string> converterName = encoding(charset);
    if (!converterName)
        return std::nullopt;
    if (*converterName == utf8) {
        if (!UnicodeText::isValidUTF8(bytes))
            return std::nullopt;
        return std::string(textOf(bytes));
    }
    Converter converter = openConverter(*converterName);
    if (!converter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;

    std::vector<UChar> units(bytes.size() * 2 + 16);
    UChar* target = units.data();
    const char* source = reinterpret_cast<const char*>(bytes.data());
    ucnv_toUnicode(converter.get(), &target, units.data() + units.size(), &source, source + bytes.size(),
                   nullptr, true, &status);
    if (U_FAILURE(status))
        return std::nullopt;

    int32_t length = static_cast<int32_t>(target - units.data());
    std::string out;
    int32_t needed = 0;
    UErrorCode utfStatus = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &needed, units.data(), length, &utfStatus);
    out.resize(static_cast<std::size_t>(needed));
    utfStatus = U_ZERO_ERROR;
    u_strToUTF8(out.data(), needed, &needed, units.data(), length, &utfStatus);
    if (U_FAILURE(utfStatus))
        return std::nullopt; // a lone surrogate from a UTF-16 source
    return out;
}

std::string windows1252ToUTF8(ByteView bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (std::uint8_t b : bytes) {
        char32_t c = (b >= 0x80 && b < 0xA0) ? windows1252High[b - 0x80] : b;
        UnicodeText::appendUTF8(out, c);
    }
    return out;
}

std::optional<std::string> decode(ByteView bytes, std::optional<std::string_view> charset) {
    if (charset) {
        if (auto text = decodeStrictly(bytes, *charset))
            return text;
    }
    if (UnicodeText::isValidUTF8(bytes))
        return std::string(textOf(bytes));
    return windows1252ToUTF8(bytes);
}

} // namespace tolmo::Charset
