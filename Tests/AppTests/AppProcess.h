#pragma once

// The application as a child process of a test, in the test's temporary home, and what it logged there.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tolmo::testing {

// Stopped with SIGKILL if a test leaves it running.
class AppProcess {
public:
    // Its standard error goes to `errors`; the environment is the test's.
    AppProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& errors);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    bool started() const { return pid_ > 0; }
    void signal(int number);

    // The wait status once it ended within `limit`, else nothing.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

// Whether `condition` holds within `limit`, asked every few milliseconds.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// Everything the application's log files in `home` hold.
std::string loggedText(const std::filesystem::path& home);
// Whether the log files hold `text` within `limit`.
bool waitForLogged(const std::filesystem::path& home, const std::string& text,
                   std::chrono::milliseconds limit);

} // namespace tolmo::testing
