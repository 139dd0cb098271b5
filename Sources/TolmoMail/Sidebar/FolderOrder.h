#pragma once

// One account's sidebar folders as rows: the folders with a role flat and first, the others nested by
// their server paths. Never sorts: every list keeps the order of its input.

#include "TolmoMail/Scopes/MailListScope.h"
#include "TolmoStore/FolderSummary.h"

#include <cstdint>
#include <vector>

namespace tolmo {

struct FolderNode {
    FolderSummary summary;
    std::int64_t id = 0;
    std::vector<FolderNode> children;

    MailListScope scope() const { return MailListScope::folder(id); }

    friend bool operator==(const FolderNode&, const FolderNode&) = default;
};

namespace FolderOrder {

// A folder nests under the role-less folder whose path is its own before the last occurrence of its own
// delimiter; without such a parent (none listed, no delimiter) it is a root. Folders without an id are
// left out with their descendants, and each folder id gives one node only, the first.
std::vector<FolderNode> tree(const std::vector<FolderSummary>& folders);

} // namespace FolderOrder
} // namespace tolmo
