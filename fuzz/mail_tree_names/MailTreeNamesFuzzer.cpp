// Folder names and addresses come from servers and users: whatever they are, the directory names made from
// them stay one safe path component, and only decimal UIDs read as message files.
#include "TolmoStore/FolderDirectories.h"
#include "TolmoStore/MailTree.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unicode/utf8.h>

namespace {

// Compares the last four bytes in lower case, so "Work.EML" counts as well as "Work.eml"; a name
// under four bytes cannot hold the ending.
bool endsWithMessageEnding(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string ending = name.substr(name.size() - 4);
    for (char& c : ending)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".eml";
}

void check(bool holds) {
    if (!holds)
        std::abort();
}

// The limit counts bytes, not characters. Refusing a leading dot also rules out "." and "..".
void checkSafe(const std::string& name, std::size_t limit) {
    check(!name.empty() && name.size() <= limit && name.front() != '.');
    check(name.find('/') == std::string::npos && name.find(':') == std::string::npos);
    check(!endsWithMessageEnding(name));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    for (std::int32_t i = 0, length = static_cast<std::int32_t>(name.size()); i < length;) {
        UChar32 c;
        // U8_NEXT moves i past the sequence and sets c negative when it is ill-formed, so the
        // lower bound below refuses broken UTF-8 along with the C0 controls.
        U8_NEXT(bytes, i, length, c);
        check(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string name = tolmo::MailTree::directoryName(input);
    checkSafe(name, 200);
    // Naming must be idempotent: a name already made safe comes back unchanged.
    check(tolmo::MailTree::directoryName(name) == name);
    checkSafe(tolmo::MailTree::accountDirectoryName(input), 255);

    // With the plain name and its " 2" both taken, the next free one must be " 3".
    const std::string unique = tolmo::MailTree::uniqueName(name, {name, name + " 2"});
    check(unique == name + " 3");

    // Writing the UID back refuses other spellings of a number: were "007.eml" read as 7, it would
    // give "7.eml" and fail.
    if (const auto found = tolmo::MailTree::uidAndState(input))
        check(input == std::to_string(found->first) +
                           (found->second == tolmo::ByteState::headers ? ".partial.eml" : ".eml"));

    const auto directories =
        tolmo::FolderDirectories::assign({{input, input, "/"}, {input + "/x", "x", "/"}}, {});
    for (const auto& [path, directory] : directories)
        check(tolmo::MailTree::uidAndState(directory) == std::nullopt);
    return 0;
}
