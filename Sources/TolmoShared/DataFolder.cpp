/*
 * Finds the user's base folders by the XDG variables and creates the application's data folder
 * below one of them. createIfMissing joins base and name and leaves the creation to
 * createPrivateDirectories, while mailTree only composes a path.
 */
#include "TolmoShared/DataFolder.h"

#include "TolmoShared/AppIdentity.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tolmo::DataFolder {

fs::path xdgBase(const char* variable, std::string_view fallback) {
    if (const char* value = std::getenv(variable); value && *value && fs::path(value).is_absolute()) return value;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // The user database stands in when HOME is unset or empty.
        if (const passwd* entry = getpwuid(getuid())) home = entry->pw_dir;
    }
    if (!home || !*home)
        throw fs::filesystem_error("no home folder", std::make_error_code(std::errc::no_such_file_or_directory));
    return fs::path(home) / fallback;
}

void createPrivateDirectories(const fs::path& folder) {
    if (fs::is_directory(folder)) return;
    // Parents come first, since mkdir makes one level only. The root is its own parent path, which
    // the comparison uses to end the recursion.
    if (folder.has_parent_path() && folder.parent_path() != folder) createPrivateDirectories(folder.parent_path());
    // Made private from the start, so it is never readable by others for a moment.
    if (::mkdir(folder.c_str(), 0700) == 0) {
        ::chmod(folder.c_str(), 0700); // whatever the umask took away from the owner
    } else {
        // Saved before is_directory can change errno. EEXIST with a folder in place means someone
        // else created it in the meantime, which counts as success; anything else by that name is
        // reported as ENOTDIR.
        const int failure = errno;
        if (failure != EEXIST || !fs::is_directory(folder))
            throw fs::filesystem_error("the folder could not be created", folder,
                                       std::error_code(failure == EEXIST ? ENOTDIR : failure, std::generic_category()));
    }
}

fs::path createIfMissing() { return createIfMissing(AppIdentity::bundleIdentifier); }

fs::path createIfMissing(std::string_view named) {
    fs::path folder = xdgBase("XDG_DATA_HOME", ".local/share") / named;
    createPrivateDirectories(folder);
    return folder;
}

fs::path mailTree(const fs::path& folder) { return folder / "Mail.noindex"; }

} // namespace tolmo::DataFolder
