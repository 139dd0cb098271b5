/*
 * Turns a flat list of folders into relative directory paths, one level per parent, without
 * creating anything on disk itself. `assign` handles folders by depth, so a parent's directory is
 * already in its working map when a child looks it up. It then picks a name against those recorded
 * for the siblings and records the result for the folders that follow. Directories are compared
 * part by part, so doubled or trailing slashes make no difference there.
 */
#include "TolmoStore/FolderDirectories.h"

#include "TolmoStore/MailTree.h"

#include <algorithm>

namespace tolmo::FolderDirectories {
namespace {

// Counts delimiters, so "a/b/c" with "/" has depth 2; a folder without a delimiter sorts with the
// top level.
std::size_t depth(const Folder& folder) {
    if (!folder.delimiter || folder.delimiter->empty())
        return 0;
    std::size_t count = 0;
    // The search resumes after the whole delimiter. An empty one would match at the same place
    // forever, hence the early return above.
    for (std::size_t at = folder.path.find(*folder.delimiter); at != std::string::npos;
         at = folder.path.find(*folder.delimiter, at + folder.delimiter->size()))
        ++count;
    return count;
}

// The parts are views into the caller's text, which must outlive them. Empty parts are dropped:
// "a//b/" gives "a" and "b".
std::vector<std::string_view> components(std::string_view directory) {
    std::vector<std::string_view> parts;
    while (!directory.empty()) {
        const std::size_t end = std::min(directory.find('/'), directory.size());
        if (end > 0)
            parts.push_back(directory.substr(0, end));
        // Without a further slash `end` is already the size, and removing one more character than
        // there are would be undefined.
        directory.remove_prefix(std::min(end + 1, directory.size()));
    }
    return parts;
}

} // namespace

std::optional<std::string> parentPath(std::string_view path, const std::optional<std::string>& delimiter) {
    if (!delimiter || delimiter->empty())
        return std::nullopt;
    // "a/b/c" gives "a/b", while "/a" gives an empty path, which is not the same as none.
    const std::size_t at = path.rfind(*delimiter);
    if (at == std::string_view::npos)
        return std::nullopt;
    return std::string(path.substr(0, at));
}

std::vector<std::string> names(const std::optional<std::string>& below,
                               const std::vector<std::string>& directories) {
    const auto parent = below ? components(*below) : std::vector<std::string_view>{};
    std::vector<std::string> result;
    for (const std::string& directory : directories) {
        const auto parts = components(directory);
        // The size test must come first, as `std::equal` reads as many parts as the parent has.
        // Below "a", "a/b/c" yields "b" and "a" itself yields nothing.
        if (parts.size() > parent.size() && std::equal(parent.begin(), parent.end(), parts.begin()))
            result.emplace_back(parts[parent.size()]);
    }
    return result;
}

std::map<std::string, std::string> assign(const std::vector<Folder>& folders,
                                          const std::map<std::string, std::string>& placed,
                                          const std::vector<std::string>& occupied) {
    std::vector<const Folder*> ordered;
    for (const Folder& folder : folders)
        ordered.push_back(&folder);
    // Stability keeps folders of equal depth in the caller's order, which decides who chooses a
    // name first when two siblings want the same one.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Folder* a, const Folder* b) { return depth(*a) < depth(*b); });

    // The names used directly below each directory (by its parts joined with "/"), kept as directories are
    // added: what `names(below:among:)` gives over every directory so far, without a pass over all of them.
    std::map<std::string, std::vector<std::string>> namesBelow;
    const auto eachLevel = [](std::string_view directory, const auto& visit) {
        std::string parent;
        for (std::string_view part : components(directory)) {
            visit(parent, part);
            if (!parent.empty())
                parent += '/';
            parent += part;
        }
    };
    // "a/b" adds "a" under the empty key and "b" under "a". Repeats are kept, one for each
    // directory that uses the name.
    const auto recordDirectory = [&](std::string_view directory) {
        eachLevel(directory, [&](const std::string& parent, std::string_view part) {
            namesBelow[parent].emplace_back(part);
        });
    };
    // Erases a single occurrence per level, so a name that another directory still uses stays
    // taken.
    const auto forgetDirectory = [&](std::string_view directory) {
        eachLevel(directory, [&](const std::string& parent, std::string_view part) {
            auto& names = namesBelow[parent];
            if (const auto found = std::find(names.begin(), names.end(), part); found != names.end())
                names.erase(found);
        });
    };
    std::map<std::string, std::string> working = placed;
    for (const auto& [path, directory] : working)
        recordDirectory(directory);
    for (const std::string& directory : occupied)
        recordDirectory(directory);

    std::map<std::string, std::string> result;
    for (const Folder* folder : ordered) {
        std::optional<std::string> parentDirectory;
        if (const auto parent = parentPath(folder->path, folder->delimiter))
            if (const auto found = working.find(*parent); found != working.end())
                parentDirectory = found->second;

        // Rebuilt from the parts to match the keys `eachLevel` makes: a parent stored as "a//b"
        // must look under "a/b". No parent leaves the empty key, the top level.
        std::string parentKey;
        const std::string parentText = parentDirectory.value_or("");
        for (std::string_view part : components(parentText)) {
            if (!parentKey.empty())
                parentKey += '/';
            parentKey += part;
        }
        const std::string own =
            MailTree::uniqueName(MailTree::directoryName(folder->name), namesBelow[parentKey]);
        std::string directory = parentDirectory ? *parentDirectory + "/" + own : own;
        // An earlier directory of the same folder is released only now, so its name still counted
        // as used during the choice above.
        if (const auto earlier = working.find(folder->path); earlier != working.end())
            forgetDirectory(earlier->second);
        recordDirectory(directory);
        // Deeper folders find their parent here, including parents placed in this same call.
        working[folder->path] = directory;
        result[folder->path] = std::move(directory);
    }
    return result;
}

} // namespace tolmo::FolderDirectories
