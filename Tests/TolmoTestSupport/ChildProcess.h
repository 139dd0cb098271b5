#pragma once

// A program the test starts as a child process: the application, or a harness the test kills.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tolmo::testing {

// Stopped with SIGKILL if a test leaves it running.
class ChildProcess {
public:
    // What it writes, standard output and standard error, goes to `output`; the environment is the test's.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& output);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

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

} // namespace tolmo::testing
