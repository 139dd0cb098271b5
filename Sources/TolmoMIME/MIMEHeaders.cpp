#include "TolmoMIME/MIMEHeaders.h"

#include "TolmoMIME/HeaderWords.h"
#include "TolmoMIME/UnicodeText.h"

namespace tolmo {

namespace {

// The length of the line break at `i` (LF, CR, CR LF, VT, FF, NEL, LINE and PARAGRAPH SEPARATOR), or 0.
std::size_t lineBreakAt(std::string_view text, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r')
        return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == 0x0B || c == 0x0C)
        return 1;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
        return 2;
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
        unsigned char last = static_cast<unsigned char>(text[i + 2]);
        if (last == 0xA8 || last == 0xA9)
            return 3;
    }
    return 0;
}

} // namespace

MIMEHeaders::MIMEHeaders(std::string_view block) {
    std::size_t start = 0;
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
    std::size_t i = 0;
    while (i < block.size()) {
        std::size_t length = lineBreakAt(block, i);
        if (length == 0) {
            ++i;
            continue;
        }
        readLine(block.substr(start, i - start));
        i += length;
        start = i;
    }
    readLine(block.substr(start));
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
