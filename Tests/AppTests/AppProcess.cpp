/*
 * Spawns a program with its standard error sent to a file, signals it and reaps it, and offers
 * polling helpers to tests. pid_ stays positive after the child ended, so exited_ records the
 * reaping. Waiting for an exit and waiting for a log text both go through eventually(), which
 * blocks the calling thread.
 */
#include "AppProcess.h"

#include "TolmoTestSupport/FileContents.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tolmo::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

AppProcess::AppProcess(const fs::path& program, const std::vector<std::string>& arguments,
                       const fs::path& errors) {
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into words, so words must not change until posix_spawn returns; the null pointer
    // ends the list.
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const int result = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn leaves pid_ unspecified; -1 makes started() false and gives the destructor
    // nothing to do.
    if (result != 0)
        pid_ = -1;
}

AppProcess::~AppProcess() {
    // Once reaped, the number may belong to another process, so it must not be killed.
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void AppProcess::signal(int number) {
    kill(pid_, number);
}

std::optional<int> AppProcess::waitForExit(std::chrono::milliseconds limit) {
    std::optional<int> ended;
    eventually(
        [&] {
            int status = 0;
            // WNOHANG gives 0 while the child still runs, so the polling goes on.
            if (waitpid(pid_, &status, WNOHANG) != pid_)
                return false;
            exited_ = true;
            ended = status;
            return true;
        },
        limit);
    return ended;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is asked before the clock, so even a limit of 0 asks it once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::string loggedText(const fs::path& home) {
    std::string logged;
    const fs::path folder = home / ".local/state/app.tolmo.client/logs";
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
