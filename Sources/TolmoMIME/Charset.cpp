#include "TolmoMIME/Charset.h"

#include "TolmoMIME/UnicodeText.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>
#include <vector>

namespace tolmo::Charset {

namespace {

constexpr std::string_view utf8 = "utf-8";
constexpr std::string_view windows1252 = "windows-1252";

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
    // Text labelled Latin-1 is read as Windows-1252, as browsers read it: Outlook's quotes and dashes
    // (0x80 to 0x9F) are characters there and invisible controls in Latin-1.
    if (std::string_view(canonical) == "ISO-8859-1" || std::string_view(canonical) == "ibm-5348_P100-1997")
        return std::string(windows1252);
    return std::string(canonical);
}

namespace {

bool isStatefulConverter(const std::string& converterName) {
    if (converterName == utf8 || converterName == windows1252)
        return false;
    Converter converter = openConverter(converterName);
    if (!converter)
        return false;
    switch (ucnv_getType(converter.get())) {
    case UCNV_ISO_2022:
    case UCNV_UTF7:
    case UCNV_IMAP_MAILBOX:
    case UCNV_HZ:
    case UCNV_SCSU:
    case UCNV_BOCU1:
        return true;
    default:
        return false;
    }
}

} // namespace

bool isStateful(std::string_view name) {
    std::optional<std::string> converterName = encoding(name);
    return converterName && isStatefulConverter(*converterName);
}

namespace {

// Text read with each run of bytes that are invalid in the charset made one U+FFFD.
struct LossyText {
    std::string text;
    std::size_t invalidRuns = 0;
    std::size_t validNonASCII = 0; // characters read from bytes above 127

    // Mostly right: at least as many characters read right as runs read wrong. Text in another charset
    // than the one tried reads wrong nearly everywhere it leaves ASCII.
    bool isMostlyValid() const { return invalidRuns <= validNonASCII && validNonASCII > 0; }
};

LossyText lossyUTF8(ByteView bytes) {
    LossyText out;
    out.text.reserve(bytes.size());
    bool inInvalidRun = false;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = UnicodeText::utf8SequenceLength(bytes, i);
        if (length == 0) {
            if (!inInvalidRun) {
                UnicodeText::appendUTF8(out.text, 0xFFFD);
                ++out.invalidRuns;
            }
            inInvalidRun = true;
            ++i;
            continue;
        }
        inInvalidRun = false;
        out.validNonASCII += length > 1;
        out.text.append(textOf(bytes.subspan(i, length)));
        i += length;
    }
    return out;
}

// What the converter's callback keeps between calls: where the last U+FFFD ended, so that a run of invalid
// sequences gives one.
struct Substitution {
    const UChar* lastEnd = nullptr;
    std::size_t runs = 0;
};

void substituteRuns(const void* context, UConverterToUnicodeArgs* args, const char* codeUnits, int32_t length,
                    UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR)
        return;
    auto* substitution = static_cast<Substitution*>(const_cast<void*>(context));
    bool redundantEscape = *status == U_ILLEGAL_ESCAPE_SEQUENCE && length > 0 && codeUnits[0] == '\x1B';
    *status = U_ZERO_ERROR;
    // Two escapes back to back switch twice and lose no character: the converter still takes the second.
    if (redundantEscape || args->target == substitution->lastEnd)
        return;
    static const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
    substitution->lastEnd = args->target;
    ++substitution->runs;
}

// The bytes in a converter's charset; with `lossy`, invalid runs become U+FFFD, otherwise they fail it.
std::optional<LossyText> convert(ByteView bytes, const std::string& converterName, bool lossy) {
    Converter converter = openConverter(converterName);
    if (!converter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    Substitution substitution;
    if (lossy) {
        ucnv_setToUCallBack(converter.get(), substituteRuns, &substitution, nullptr, nullptr, &status);
    } else {
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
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
    LossyText out;
    out.invalidRuns = substitution.runs;
    for (const UChar* unit = units.data(); unit != target; ++unit)
        out.validNonASCII += *unit >= 0x80 && *unit != 0xFFFD && !U16_IS_TRAIL(*unit);
    int32_t needed = 0;
    UErrorCode utfStatus = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &needed, units.data(), length, &utfStatus);
    out.text.resize(static_cast<std::size_t>(needed));
    utfStatus = U_ZERO_ERROR;
    u_strToUTF8(out.text.data(), needed, &needed, units.data(), length, &utfStatus);
    if (U_FAILURE(utfStatus))
        return std::nullopt; // a lone surrogate from a UTF-16 source
    return out;
}

std::optional<std::string> strictly(ByteView bytes, const std::string& converterName) {
    if (converterName == utf8) {
        if (!UnicodeText::isValidUTF8(bytes))
            return std::nullopt;
        return std::string(textOf(bytes));
    }
    if (converterName == windows1252)
        return windows1252ToUTF8(bytes);
    if (auto converted = convert(bytes, converterName, false))
        return std::move(converted->text);
    return std::nullopt;
}

} // namespace

std::optional<std::string> decodeStrictly(ByteView bytes, std::string_view charset) {
    std::optional<std::string> converterName = encoding(charset);
    if (!converterName)
        return std::nullopt;
    return strictly(bytes, *converterName);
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

namespace {

bool isSevenBit(ByteView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
}

// Whether the label says UTF-8 itself, not ASCII, which mail writes over anything.
bool namesUTF8(std::string_view name) {
    std::string lowered = UnicodeText::lowercased(trimNameQuotes(name));
    return lowered == "utf-8" || lowered == "utf8";
}

} // namespace

std::optional<std::string> decode(ByteView bytes, std::optional<std::string_view> charset) {
    std::optional<std::string> converterName;
    if (charset) {
        converterName = encoding(*charset);
        if (converterName) {
            if (auto text = strictly(bytes, *converterName))
                return text;
        }
    }
    bool declaresOther = converterName && *converterName != utf8;
    // 7-bit bytes are valid UTF-8 whatever they spell: in a charset of escapes (ISO-2022, UTF-7) only the
    // declared one reads them.
    if (declaresOther && isSevenBit(bytes) && isStatefulConverter(*converterName)) {
        if (auto converted = convert(bytes, *converterName, true))
            return std::move(converted->text);
    }
    if (UnicodeText::isValidUTF8(bytes))
        return std::string(textOf(bytes));
    // One bad byte in otherwise good text costs one character, not the whole text.
    if (declaresOther) {
        if (auto converted = convert(bytes, *converterName, true); converted && converted->isMostlyValid())
            return std::move(converted->text);
    }
    LossyText repaired = lossyUTF8(bytes);
    bool declaredUTF8 = converterName == utf8 && namesUTF8(*charset);
    if (repaired.isMostlyValid() || (declaredUTF8 && repaired.invalidRuns == 1))
        return std::move(repaired.text);
    return windows1252ToUTF8(bytes);
}

} // namespace tolmo::Charset
