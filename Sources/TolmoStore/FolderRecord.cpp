#include "TolmoStore/FolderRecord.h"

#include <utility>

namespace tolmo {

FolderRecord::FolderRecord(std::int64_t accountID, std::string path, std::string name,
                           std::optional<std::string> delimiter, std::optional<FolderRole> role, bool isSelectable)
    : accountID(accountID), path(std::move(path)), name(std::move(name)), delimiter(std::move(delimiter)), role(role),
      isSelectable(isSelectable) {}

} // namespace tolmo
