#pragma once

// Tests that cross process boundaries (a session killed mid-way, writers racing on one file, a second
// application instance) run their other side as a child process: either another program, or this test
// executable itself running one registered role instead of its tests.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tolmo::testing {

struct ChildOptions {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment; // added to (or replacing in) this process's own
    std::filesystem::path output = "/dev/null";     // stdout and stderr
};

class ChildProcess {
public:
    using Options = ChildOptions;

    // Runs `program`; throws when it can't be started.
    static ChildProcess spawn(const std::filesystem::path& program, Options options);
    // Runs this executable as the role registered under `role`; `argument` reaches it as its parameter.
    static ChildProcess runRole(const std::string& role, const std::string& argument, Options options = {});

    ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    ~ChildProcess(); // kills and reaps a child still running

    pid_t pid() const { return pid_; }
    void signal(int number) const;

    // The exit status, or 128 + the signal number that ended it; absent when it did not end in time.
    std::optional<int> wait(std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_;
};

// Registers a role at static initialisation: `ChildRole role{"name", [](const std::string& argument) {...}};`
// The body's return value is the child's exit status.
struct ChildRole {
    ChildRole(std::string name, std::function<int(const std::string& argument)> body);
};

// Waits on the real clock until `condition` holds, for things another process does; false on time-out.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace tolmo::testing
