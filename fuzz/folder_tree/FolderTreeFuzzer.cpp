// Folder paths and delimiters come from the server: whatever they are, the sidebar's tree shows every
// folder exactly once, under a parent whose path its own begins with.
#include "TolmoMail/Sidebar/FolderOrder.h"
#include "TolmoMail/Sidebar/SidebarFolders.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// An explicit abort holds in builds with NDEBUG too, where an assert would vanish.
void check(bool holds) {
    if (!holds)
        std::abort();
}

// One folder a line: its first byte picks the delimiter and the role, the rest is the path.
std::vector<tolmo::FolderSummary> foldersOf(std::string_view input) {
    static constexpr std::string_view delimiters[] = {"/", ".", "", "::"};
    std::vector<tolmo::FolderSummary> folders;
    std::int64_t id = 0;
    while (!input.empty() && folders.size() < 2000) {
        // Without a newline find gives npos, so the last line runs to the end; the clamp two lines
        // below keeps remove_prefix within the view.
        const std::size_t end = std::min(input.find('\n'), input.size());
        std::string_view line = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        // An empty line has no control byte to read.
        if (line.empty())
            continue;
        const auto control = static_cast<unsigned char>(line.front());
        line.remove_prefix(1);
        std::optional<std::string> delimiter;
        // A remainder of 4 leaves the folder with no delimiter at all, which differs from the
        // empty one at index 2. The line "0a::b" starts with byte 48, so index 3 picks "::" and
        // the path is "a::b".
        if (control % 5 != 4)
            delimiter = std::string(delimiters[control % 5 % 4]);
        std::optional<tolmo::FolderRole> role;
        // Only bytes 0xE0 to 0xFF give a role, so lines that begin with an ASCII character never
        // have one.
        if (control >> 5 == 7)
            role = tolmo::allFolderRoles[control % tolmo::allFolderRoles.size()];
        tolmo::FolderRecord record(1, std::string(line), std::string(line), delimiter, role, true);
        // Ids run from 1 and stay unique even when paths repeat, which lets the visit tell equal
        // folders apart.
        record.id = ++id;
        folders.push_back({record, 0, 0});
    }
    return folders;
}

void visit(const std::vector<tolmo::FolderNode>& nodes, const tolmo::FolderNode* parent,
           std::map<std::int64_t, int>& seen) {
    for (const tolmo::FolderNode& node : nodes) {
        ++seen[node.id];
        check(node.id == node.summary.folder.id);
        if (parent) {
            // Folders with a role may stand only at the top, with nothing nested under them.
            check(!parent->summary.folder.role && !node.summary.folder.role);
            const std::string& delimiter = *node.summary.folder.delimiter;
            check(node.summary.folder.path.starts_with(parent->summary.folder.path + delimiter));
        }
        visit(node.children, &node, seen);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto folders = foldersOf(std::string_view(reinterpret_cast<const char*>(data), size));
    std::map<std::int64_t, int> seen;
    visit(tolmo::FolderOrder::tree(folders), nullptr, seen);
    // A lost folder makes this count fall short; one shown twice does not, so the counts are
    // checked below as well.
    check(seen.size() == folders.size());
    for (const auto& [id, count] : seen)
        check(count == 1);
    check(tolmo::SidebarFolders::ordered(folders).size() == folders.size());
    return 0;
}
