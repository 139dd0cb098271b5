/*
 * Gives tree tests a mail tree in a temporary directory of its own, with helpers that build
 * folders and placements for a default account and a snapshot of the files on disk that can be
 * compared as a map.
 */
#pragma once

#include "TolmoStore/MailTree.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace tolmo::testing {

inline std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Every regular file below `root` by its relative path, with its contents.
inline std::map<std::string, std::string> filesBelow(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    // A tree that has written nothing may have no root yet, and the iterator below would throw on
    // a missing directory.
    if (!std::filesystem::exists(root))
        return files;
    // The symlink check is needed because is_regular_file follows links.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file() && !entry.is_symlink())
            files[std::filesystem::relative(entry.path(), root).string()] = contents(entry.path());
    return files;
}

struct MailTreeFixture {
    // The order of these members matters: the root is derived from the directory, and the tree
    // from the root.
    TemporaryDirectory directory;
    std::filesystem::path root = directory.path() / MailTree::rootName;
    MailTree tree{root};

    MailTree::Folder folder(std::string directory, std::string account = "me@x.org") const {
        return {std::move(account), std::move(directory)};
    }
    MailTree::Placement at(std::string directory, std::int64_t uid, std::string account = "me@x.org") const {
        return {folder(std::move(directory), std::move(account)), uid};
    }
    std::filesystem::path staging(std::string account = "me@x.org") const {
        return tree.accountURL(account) / MailTree::stagingName;
    }
};

} // namespace tolmo::testing
