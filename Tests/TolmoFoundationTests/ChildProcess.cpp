/*
 * Starts child processes for tests and waits for them with a time limit. A role run starts this
 * same executable again with the role's name and argument in two environment variables. In that
 * child, a global test environment finds the variables before any test runs, calls the registered
 * body and exits with its result. In the parent, the returned object owns the process id until
 * wait() has reaped the child or the destructor kills it.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tolmo::testing {
namespace {

constexpr const char* roleVariable = "TOLMO_TEST_CHILD_ROLE";
constexpr const char* argumentVariable = "TOLMO_TEST_CHILD_ARGUMENT";

// A function-local static is built on first use, so roles can register from any source file
// whatever the order of static initialisation.
std::map<std::string, std::function<int(const std::string&)>>& roles() {
    static std::map<std::string, std::function<int(const std::string&)>> registered;
    return registered;
}

// Runs before the first test, after every static initialiser has registered its role.
class RoleDispatch : public ::testing::Environment {
public:
    void SetUp() override {
        const char* role = std::getenv(roleVariable);
        if (!role)
            return;
        const char* argument = std::getenv(argumentVariable);
        auto found = roles().find(role);
        // An unknown role ends with 127, the status a shell gives for a command not found.
        int status = found == roles().end() ? 127 : found->second(argument ? argument : "");
        // Leaves at once, without running static destructors or exit handlers, so the child never
        // goes on to the tests.
        std::_Exit(status);
    }
};

[[maybe_unused]] const auto* dispatch = ::testing::AddGlobalTestEnvironment(new RoleDispatch);

} // namespace

ChildRole::ChildRole(std::string name, std::function<int(const std::string&)> body) {
    roles().emplace(std::move(name), std::move(body));
}

ChildProcess ChildProcess::spawn(const std::filesystem::path& program, Options options) {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        auto equals = text.find('=');
        if (equals != std::string::npos)
            environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // Applied after the inherited variables, so an option of the same name replaces the inherited
    // value instead of appearing twice.
    for (auto& [name, value] : options.environment)
        environment[name] = value;
    std::vector<std::string> envText;
    for (auto& [name, value] : environment)
        envText.push_back(name + "=" + value);
    // Pointers are taken only once envText is complete: growing the vector would move the strings
    // and leave earlier pointers dangling.
    std::vector<char*> envp;
    for (auto& text : envText)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    std::string programText = program.string();
    std::vector<char*> argv{programText.data()};
    for (auto& argument : options.arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // File actions run in the order they were added, so descriptor 1 is already the output file
    // when 2 becomes its copy.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, programText.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so any value but zero is a failure.
    if (failed)
        throw std::runtime_error("could not start " + programText);
    return ChildProcess(pid);
}

ChildProcess ChildProcess::runRole(const std::string& role, const std::string& argument, Options options) {
    options.environment[roleVariable] = role;
    options.environment[argumentVariable] = argument;
    // Until it executes the program, the child is still a copy of this process, so the path leads
    // to this test executable.
    return spawn("/proc/self/exe", std::move(options));
}

ChildProcess::~ChildProcess() {
    // After a move or a finished wait() the id is -1 and nothing is left to kill or reap.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // A signal may interrupt the wait; trying again keeps the killed child from staying a zombie.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

void ChildProcess::signal(int number) const {
    ::kill(pid_, number);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // The child is reaped and its id may be reused, so the destructor must not signal it.
            pid_ = -1;
            // A child ended by SIGKILL (9) gives 137.
            if (WIFSIGNALED(status))
                return 128 + WTERMSIG(status);
            return WEXITSTATUS(status);
        }
        // Looked at after the poll, so even a limit of zero asks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace tolmo::testing
