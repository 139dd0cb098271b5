#pragma once

#include "TolmoStore/FolderRecord.h"

#include <optional>
#include <vector>

namespace tolmo {

// Where a delete or an archive moves a message (`delete` is spelled `deletion`: the word is C++'s).
enum class ActionDestination { deletion, archive };

// The first Trash for a deletion; the first Archive, else the first All Mail, for an archive.
std::optional<FolderRecord> destinationFolder(ActionDestination destination,
                                              const std::vector<FolderRecord>& folders);

} // namespace tolmo
