/*
 * Turns a flat folder list into sidebar rows. One pass collects the paths of the folders without a
 * role, a second puts each folder among the role folders, the roots or its parent's children, and
 * a builder then makes the nodes. The work lists hold pointers and views into the input, which
 * must not change meanwhile.
 */
#include "TolmoMail/Sidebar/FolderOrder.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tolmo {
namespace {

using ChildrenByPath = std::map<std::string, std::vector<const FolderSummary*>, std::less<>>;

std::optional<std::string_view> parentPath(const FolderRecord& folder) {
    if (!folder.delimiter || folder.delimiter->empty())
        return std::nullopt;
    // With the delimiter "/", "Work/2024/Q1" gives "Work/2024", and "Work" gives nothing. The
    // result is a view into the folder's own path.
    const std::size_t last = folder.path.rfind(*folder.delimiter);
    if (last == std::string::npos)
        return std::nullopt;
    return std::string_view(folder.path).substr(0, last);
}

class TreeBuilder {
public:
    explicit TreeBuilder(const ChildrenByPath& children) : children_(children) {}

    // Nothing for a folder without an id or one already placed: a path listed twice must not show the
    // same children twice.
    std::optional<FolderNode> leaf(const FolderSummary& summary) {
        if (!summary.folder.id || !placed_.insert(*summary.folder.id).second)
            return std::nullopt;
        return FolderNode{summary, *summary.folder.id, {}};
    }

    // The recursion ends because a child's path is always longer than its parent's. When two
    // folders with different ids share a path, the first takes the children and the second stays
    // without them, since their ids are already placed.
    std::optional<FolderNode> node(const FolderSummary& summary) {
        auto result = leaf(summary);
        if (!result)
            return std::nullopt;
        if (auto found = children_.find(summary.folder.path); found != children_.end())
            for (const FolderSummary* child : found->second)
                if (auto childNode = node(*child))
                    result->children.push_back(std::move(*childNode));
        return result;
    }

private:
    const ChildrenByPath& children_;
    std::set<std::int64_t> placed_;
};

} // namespace

std::vector<FolderNode> FolderOrder::tree(const std::vector<FolderSummary>& folders) {
    // Collected in full before any folder is sorted, because a child may be listed ahead of its
    // parent. Role folders are left out, so "INBOX/Receipts" becomes a root when "INBOX" has the
    // inbox role.
    std::set<std::string_view> roleLessPaths;
    for (const FolderSummary& summary : folders)
        if (!summary.folder.role)
            roleLessPaths.insert(summary.folder.path);

    ChildrenByPath children;
    std::vector<const FolderSummary*> roots;
    std::vector<const FolderSummary*> roleFolders;
    for (const FolderSummary& summary : folders) {
        if (summary.folder.role) {
            roleFolders.push_back(&summary);
            continue;
        }
        const auto parent = parentPath(summary.folder);
        if (parent && roleLessPaths.contains(*parent))
            children[std::string(*parent)].push_back(&summary);
        else
            roots.push_back(&summary);
    }

    // One builder serves both loops, so its set of placed ids covers the whole result; an id found
    // among both the role folders and the others stays with the role folder.
    TreeBuilder builder(children);
    std::vector<FolderNode> result;
    for (const FolderSummary* summary : roleFolders)
        if (auto leaf = builder.leaf(*summary))
            result.push_back(std::move(*leaf));
    for (const FolderSummary* summary : roots)
        if (auto root = builder.node(*summary))
            result.push_back(std::move(*root));
    return result;
}

} // namespace tolmo
