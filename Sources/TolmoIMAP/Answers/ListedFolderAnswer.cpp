/*
 * Maps one LIST response to a folder: the path as sent, whether it can be selected, its role and
 * the name to show. INBOX is settled first and returns early; for other paths the role comes from
 * the attributes and the name from the last component of the path. That component is decoded as
 * modified UTF-7, or failing that shown as UTF-8.
 */
#include "TolmoIMAP/Answers/ListedFolderAnswer.h"

#include "TolmoIMAP/ModifiedUTF7.h"
#include "TolmoMIME/UnicodeText.h"
#include "TolmoShared/ASCIICase.h"

#include <algorithm>
#include <utility>

namespace tolmo::imap {

namespace {

// What does not read as UTF-8 shown as U+FFFD.
std::string validUTF8(std::string_view text) {
    if (UnicodeText::isValidUTF8(text))
        return std::string(text);
    std::string shown;
    // codePointAt reports through length how many bytes it took, which moves the loop on.
    for (std::size_t at = 0, length = 0; at < text.size(); at += length)
        UnicodeText::appendUTF8(shown, UnicodeText::codePointAt(text, at, length));
    return shown;
}

std::string shownComponent(std::string_view component) {
    if (auto decoded = modifiedUTF7::decode(component))
        return *decoded;
    return validUTF8(component);
}

std::optional<FolderRole> roleOf(const std::vector<std::string>& attributes) {
    static const std::pair<std::string_view, FolderRole> roles[] = {
        {"\\drafts", FolderRole::drafts}, {"\\sent", FolderRole::sent},       {"\\junk", FolderRole::junk},
        {"\\trash", FolderRole::trash},   {"\\archive", FolderRole::archive}, {"\\all", FolderRole::allMail},
    };
    // The table's order decides when several attributes match: \Sent with \Archive gives sent.
    for (const auto& [attribute, role] : roles)
        if (std::any_of(attributes.begin(), attributes.end(),
                        [&](const std::string& given) { return ASCIICase::equal(given, attribute); }))
            return role;
    return std::nullopt;
}

} // namespace

ListedFolder listedFolder(const ListResponse& response) {
    ListedFolder folder;
    folder.path = textOf(response.mailbox);
    if (response.delimiter)
        folder.delimiter = std::string(1, *response.delimiter);
    folder.isSelectable =
        std::none_of(response.attributes.begin(), response.attributes.end(), [](const auto& given) {
            return ASCIICase::equal(given, "\\Noselect") || ASCIICase::equal(given, "\\NonExistent");
        });
    // The name INBOX is case-insensitive in IMAP, and here it outranks any role attribute.
    if (ASCIICase::equal(folder.path, "INBOX")) {
        folder.name = "Inbox";
        folder.role = FolderRole::inbox;
        return folder;
    }
    folder.role = roleOf(response.attributes);
    std::string_view path = folder.path;
    std::string_view last;
    if (response.delimiter) {
        std::size_t start = 0;
        // Empty components are skipped, so "Work/Reports/" with delimiter "/" still gives
        // "Reports".
        while (start <= path.size()) {
            std::size_t end = path.find(*response.delimiter, start);
            if (end == std::string_view::npos)
                end = path.size();
            if (end > start)
                last = path.substr(start, end - start);
            start = end + 1;
        }
    } else {
        last = path;
    }
    // A path made only of delimiters has no component and is shown whole.
    folder.name = shownComponent(last.empty() ? path : last);
    return folder;
}

} // namespace tolmo::imap
