#pragma once

// The sidebar rows that span every account: inbox, sent, drafts and trash, each only when some account
// has a selectable folder of that role.

#include "TolmoMail/Scopes/MailListScope.h"
#include "TolmoStore/FolderSummary.h"

#include <vector>

namespace tolmo::UnifiedBlock {

struct Row {
    FolderRole role;
    int count; // never negative

    MailListScope id() const { return MailListScope::unified(role); }

    friend bool operator==(const Row&, const Row&) = default;
};

// From the sidebar folders of every account, joined.
std::vector<Row> rows(const std::vector<FolderSummary>& folders);

} // namespace tolmo::UnifiedBlock
