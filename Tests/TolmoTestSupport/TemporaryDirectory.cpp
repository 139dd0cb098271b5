/*
 * Gives tests a folder of their own and, with TemporaryHome, a home folder of their own. The
 * environment belongs to the whole process, so the changed variables are seen by all its threads
 * and by programs started meanwhile.
 */
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace tolmo::testing {

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "tolmo-test-XXXXXX").string();
    // mkdtemp creates the folder and writes its real name over the X's in pattern.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    // Errors are dropped because a destructor must not throw. The walk restores a folder's
    // permissions before it steps into it.
    std::error_code ignored;
    // Tests may leave read-only folders behind; give them back their write bit so removal succeeds.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        if (it->is_directory(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

struct TemporaryHome::Saved {
    std::vector<std::pair<std::string, std::optional<std::string>>> variables;
};

TemporaryHome::TemporaryHome() : saved_(new Saved) {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
        const char* value = std::getenv(name);
        // An unset variable is kept apart from an empty one, so that it is unset again later.
        saved_->variables.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("HOME", path().c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_STATE_HOME");
    unsetenv("XDG_CONFIG_HOME");
}

// The variables are restored before directory_, a member, is destroyed and its folder removed.
TemporaryHome::~TemporaryHome() {
    for (const auto& [name, value] : saved_->variables) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    delete saved_;
}

} // namespace tolmo::testing
