#include "TolmoMIME/AddressList.h"

#include "TolmoMIME/Building/HeaderSyntax.h"
#include "TolmoMIME/HeaderWords.h"
#include "TolmoMIME/UnicodeText.h"

#include <optional>

namespace tolmo::AddressList {

namespace {

// Walks an item character by character, telling where quotes, angle brackets and comments stand. Inside
// quotes and comments a backslash quotes the character after it.
class Scanner {
public:
    // Whether `c`, just read, stands outside quotes, angle brackets and comments (before updating for it).
    bool readOutside(char c) {
        bool outside = !inQuotes && !inAngles && commentDepth == 0;
        if (escaped) {
            escaped = false;
        } else if (c == '\\' && (inQuotes || commentDepth > 0)) {
            escaped = true;
        } else if (c == '"' && commentDepth == 0) {
            inQuotes = !inQuotes;
        } else if (!inQuotes && c == '<' && commentDepth == 0) {
            inAngles = true;
        } else if (!inQuotes && c == '>' && commentDepth == 0) {
            inAngles = false;
        } else if (!inQuotes && !inAngles && c == '(') {
            ++commentDepth;
        } else if (!inQuotes && !inAngles && c == ')' && commentDepth > 0) {
            --commentDepth;
        }
        return outside;
    }

private:
    bool escaped = false;
    bool inQuotes = false;
    bool inAngles = false;
    int commentDepth = 0;
};

std::vector<std::string_view> items(std::string_view field) {
    std::vector<std::string_view> out;
    Scanner scanner;
    std::size_t start = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (scanner.readOutside(c) && (c == ',' || c == ';')) {
            out.push_back(field.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(field.substr(start));
    return out;
}

// "Team: a@example.com" loses "Team:"; a ":" inside quotes, or after an "@", is not a group label.
std::string_view withoutGroupLabel(std::string_view item) {
    Scanner scanner;
    for (std::size_t i = 0; i < item.size(); ++i) {
        char c = item[i];
        bool outside = scanner.readOutside(c);
        if (outside && (c == '@' || c == '<'))
            return item;
        if (outside && c == ':')
            return item.substr(i + 1);
    }
    return item;
}

// A bare address without its comments, and the text of its first comment.
std::pair<std::string, std::string> splitComments(std::string_view item) {
    std::string address;
    std::string firstComment;
    bool sawComment = false;
    int depth = 0;
    std::string comment;
    for (std::size_t i = 0; i < item.size(); ++i) {
        char c = item[i];
        if (c == '\\' && depth > 0 && i + 1 < item.size()) {
            comment.push_back(item[++i]); // a quoted-pair
        } else if (c == '(') {
            if (depth++ > 0)
                comment.push_back(c);
        } else if (c == ')' && depth > 0) {
            if (--depth > 0) {
                comment.push_back(c);
            } else if (!sawComment) {
                firstComment = comment;
                sawComment = true;
            }
            if (depth == 0)
                comment.clear();
        } else if (depth > 0) {
            comment.push_back(c);
        } else {
            address.push_back(c);
        }
    }
    return {address, firstComment};
}

// A display name with its quoted strings unquoted and their quoted-pairs undone: "A \"B\", C" is A "B", C.
std::string unquotedName(std::string_view phrase) {
    std::string out;
    bool inQuotes = false;
    for (std::size_t i = 0; i < phrase.size(); ++i) {
        char c = phrase[i];
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '\\' && inQuotes && i + 1 < phrase.size()) {
            out.push_back(phrase[++i]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The address as written, unfolded and trimmed, when it is an addr-spec; none for anything else ("a@b,",
// "a b@c", an address with a line break in it).
std::optional<std::string> addrSpec(std::string_view written) {
    std::string unfolded;
    std::string_view text = written;
    if (written.find_first_of("\r\n") != std::string_view::npos) {
        for (std::size_t i = 0; i < written.size(); ++i) {
            std::size_t lineEnd = written.compare(i, 2, "\r\n") == 0 ? 2 : written[i] == '\n' ? 1 : 0;
            if (lineEnd > 0 && i + lineEnd < written.size() &&
                (written[i + lineEnd] == ' ' || written[i + lineEnd] == '\t')) {
                i += lineEnd - 1; // a fold: the blank after it stays
                continue;
            }
            unfolded.push_back(written[i]);
        }
        text = unfolded;
    }
    std::string_view address = UnicodeText::trimBlanks(text);
    if (!HeaderSyntax::isReceivedAddrSpec(address))
        return std::nullopt;
    return std::string(address);
}

std::optional<MailAddress> readItem(std::string_view raw) {
    std::string_view item = UnicodeText::trimWhitespace(withoutGroupLabel(UnicodeText::trimWhitespace(raw)));
    std::size_t open = item.rfind('<');
    std::size_t close = item.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
        std::optional<std::string> address = addrSpec(item.substr(open + 1, close - open - 1));
        if (!address)
            return std::nullopt;
        std::string name = unquotedName(UnicodeText::trimBlanks(item.substr(0, open)));
        return MailAddress(HeaderWords::decode(UnicodeText::trimBlanks(name)), std::move(*address));
    }
    if (item.find('@') == std::string_view::npos)
        return std::nullopt;
    auto [written, comment] = splitComments(item);
    std::optional<std::string> address = addrSpec(UnicodeText::trimWhitespace(written));
    if (!address)
        return std::nullopt;
    std::string name = HeaderWords::decode(UnicodeText::trimWhitespace(comment));
    return MailAddress(std::move(name), std::move(*address));
}

} // namespace

std::vector<MailAddress> parse(std::string_view field) {
    std::vector<MailAddress> out;
    for (std::string_view item : items(field)) {
        if (auto address = readItem(item))
            out.push_back(std::move(*address));
    }
    return out;
}

} // namespace tolmo::AddressList
