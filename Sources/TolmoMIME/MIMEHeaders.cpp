#include "TolmoMIME/MIMEHeaders.h"

#include "TolmoMIME/Charset.h"
#include "TolmoMIME/HeaderWords.h"
#include "TolmoMIME/UnicodeText.h"

namespace tolmo {

namespace {

// A field's text as UTF-8: kept when it is valid, otherwise read in the fallback charsets on its own, so that
// one 8-bit byte in one field leaves the others as they are.
void makeUTF8(std::string& text) {
    if (UnicodeText::isValidUTF8(text))
        return;
    text = std::string(UnicodeText::trimBlanks(Charset::decode(bytesOf(text), std::nullopt).value_or("")));
}

} // namespace

// Lines end only at LF, CR LF or a lone CR: other characters that Unicode counts as line breaks (NEL, LINE
// and PARAGRAPH SEPARATOR, VT, FF) are text, so that they can't start a forged field inside another.
MIMEHeaders::MIMEHeaders(std::string_view block) {
    auto readLine = [&](std::string_view line) {
        if (line.empty())
            return;
        if ((line.front() == ' ' || line.front() == '\t') && !fields.empty()) {
            std::string& value = fields.back().value;
            value.push_back(' ');
            value.append(UnicodeText::trimBlanks(line));
            return;
        }
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        fields.push_back({std::string(UnicodeText::trimBlanks(line.substr(0, colon))),
                          std::string(UnicodeText::trimBlanks(line.substr(colon + 1)))});
    };
    std::size_t start = 0;
    while (start < block.size()) {
        std::size_t end = block.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = block.size();
        readLine(block.substr(start, end - start));
        start = end + (block.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    for (Field& field : fields) {
        makeUTF8(field.name);
        makeUTF8(field.value);
    }
}

const std::string* MIMEHeaders::find(std::string_view name) const {
    for (const Field& field : fields) {
        if (UnicodeText::equalsIgnoringCase(field.name, name))
            return &field.value;
    }
    return nullptr;
}

std::optional<std::string> MIMEHeaders::operator[](std::string_view name) const {
    if (const std::string* value = find(name))
        return *value;
    return std::nullopt;
}

std::optional<std::string> MIMEHeaders::decoded(std::string_view name) const {
    if (const std::string* value = find(name))
        return HeaderWords::decode(*value);
    return std::nullopt;
}

} // namespace tolmo
