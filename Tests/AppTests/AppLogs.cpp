/*
 * Reads a test home's log files afresh on each call, so waiting for a text means polling their
 * whole content.
 */
#include "AppLogs.h"

#include "TolmoTestSupport/ChildProcess.h"
#include "TolmoTestSupport/FileContents.h"

namespace tolmo::testing {

namespace fs = std::filesystem;

std::string loggedText(const fs::path& home) {
    std::string logged;
    const fs::path folder = home / ".local/state/app.tolmo.client/logs";
    // No folder counts as an empty log; directory_iterator would throw on it.
    if (!fs::exists(folder))
        return logged;
    for (const auto& file : fs::directory_iterator(folder))
        logged += contents(file.path());
    return logged;
}

bool waitForLogged(const fs::path& home, const std::string& text, std::chrono::milliseconds limit) {
    return eventually([&] { return loggedText(home).find(text) != std::string::npos; }, limit);
}

} // namespace tolmo::testing
