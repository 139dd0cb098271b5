#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Chooses the mail tree directories of new folders: a child's directory lies inside its parent's, and each
// name is safe for the file system and unique among its siblings even where the file system ignores letter
// case and Unicode normalisation.
namespace tolmo::FolderDirectories {

struct Folder {
    std::string path; // the full IMAP path
    std::string name; // the last component, as shown
    std::optional<std::string> delimiter;
};

// A directory for every folder of `folders` (keyed by path), given the directories of `placed` folders (by
// path) and the `occupied` directories no folder has but that hold something on disk. Parents are placed
// before their children; a child whose parent has no directory goes to the top level.
std::map<std::string, std::string> assign(const std::vector<Folder>& folders,
                                          const std::map<std::string, std::string>& placed,
                                          const std::vector<std::string>& occupied = {});

// The text before the delimiter's last occurrence; none without a usable delimiter.
std::optional<std::string> parentPath(std::string_view path, const std::optional<std::string>& delimiter);

// Every name used directly below `directory` (the account directory when absent) by one of `directories`.
std::vector<std::string> names(const std::optional<std::string>& below,
                               const std::vector<std::string>& directories);

} // namespace tolmo::FolderDirectories
