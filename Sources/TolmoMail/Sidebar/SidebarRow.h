#pragma once

// The rules of one sidebar row that do not need a window: where its plus button would put a new folder,
// and the button's hover help.

#include "TolmoMail/Scopes/MailListScope.h"
#include "TolmoStore/FolderRecord.h"

#include <optional>
#include <string>
#include <utility>

namespace tolmo::SidebarRow {

class NewFolder {
public:
    static NewFolder atTopLevel() { return NewFolder(std::nullopt); }
    static NewFolder inside(FolderRecord folder) { return NewFolder(std::move(folder)); }

    // The folder to create the new one in; absent at the top level of the account.
    const std::optional<FolderRecord>& folder() const { return folder_; }

    friend bool operator==(const NewFolder&, const NewFolder&) = default;

private:
    explicit NewFolder(std::optional<FolderRecord> folder) : folder_(std::move(folder)) {}
    std::optional<FolderRecord> folder_;
};

// Only the chosen row offers a new folder: the unified inbox and an account's inbox at the top level,
// any other folder inside itself, no other unified row.
std::optional<NewFolder> newFolder(const MailListScope& row, const std::optional<FolderRecord>& folder,
                                   const std::optional<MailListScope>& chosen);

// The reason when folders cannot be created now, else what the button does.
std::string newFolderHelp(const NewFolder& place, const std::optional<std::string>& unavailableReason);

} // namespace tolmo::SidebarRow
