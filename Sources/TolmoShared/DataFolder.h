#pragma once

#include <filesystem>
#include <string_view>

namespace tolmo::DataFolder {

// $XDG_DATA_HOME (default ~/.local/share)/<identifier>, created 0700 with missing parents; an existing folder
// and its contents are left alone. Throws std::filesystem::filesystem_error when it can't be made.
std::filesystem::path createIfMissing();
std::filesystem::path createIfMissing(std::string_view named);

// The root of the message-file tree; creates nothing.
std::filesystem::path mailTree(const std::filesystem::path& folder);

// The XDG base folder named by `variable` (XDG_DATA_HOME, XDG_STATE_HOME, XDG_CONFIG_HOME), falling back
// to `fallback` under $HOME when unset or not absolute.
std::filesystem::path xdgBase(const char* variable, std::string_view fallback);

// Creates `folder` and its missing parents; the folders it creates are 0700.
void createPrivateDirectories(const std::filesystem::path& folder);

} // namespace tolmo::DataFolder
