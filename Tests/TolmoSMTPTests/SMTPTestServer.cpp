/*
 * Starts the server script as a child process and talks to it over two pipes. The child's standard
 * output is read once, for the port it listens on, while its standard input is held open as the
 * sign to keep running. What the server received is not passed through the pipes: it writes files
 * into the spool directory, which deliveries and events read afresh on each call.
 */
#include "SMTPTestServer.h"

#include "TolmoTestSupport/FileContents.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tolmo::testing {
namespace {} // namespace

SMTPTestServer::SMTPTestServer(const std::filesystem::path& certificate, const std::filesystem::path& key,
                               std::string user, std::string token,
                               const std::filesystem::path& dovecotConfiguration) {
    // In each pair, index 0 is the end to read from and index 1 the end to write to.
    int toServer[2], fromServer[2];
    if (pipe(toServer) != 0 || pipe(fromServer) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toServer[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromServer[1], 1);
    // If the child kept the writing end of its own input, closing input_ here would never give it
    // an end of file.
    posix_spawn_file_actions_addclose(&actions, toServer[1]);
    posix_spawn_file_actions_addclose(&actions, fromServer[0]);

    std::string script = std::string(TOLMO_SOURCE_DIR) + "/scripts/smtp-test-server";
    std::vector<std::string> arguments = {"/usr/bin/python3",
                                          script,
                                          "--certificate",
                                          certificate.string(),
                                          "--key",
                                          key.string(),
                                          "--user",
                                          user,
                                          "--token",
                                          token,
                                          "--spool",
                                          spool_.path().string()};
    if (!dovecotConfiguration.empty())
        arguments.insert(arguments.end(), {"--dovecot", dovecotConfiguration.string()});
    // Points into the strings of arguments, which therefore must not change or go away before the
    // spawn. The list has to end in a null pointer.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends. With fromServer[1] still open here, a child that died
    // early would leave the read below waiting for ever.
    close(toServer[0]);
    close(fromServer[1]);
    input_ = toServer[1];
    if (spawned != 0) {
        close(fromServer[0]);
        throw std::runtime_error("scripts/smtp-test-server could not be started");
    }

    FILE* output = fdopen(fromServer[0], "r");
    unsigned port = 0;
    // Blocks until the child prints its "PORT" line, so a constructed server has a known port. An
    // end of file or other text counts as a failed start.
    bool ready = output && std::fscanf(output, "PORT %u", &port) == 1;
    if (output)
        std::fclose(output);
    if (!ready)
        throw std::runtime_error("scripts/smtp-test-server did not start");
    port_ = static_cast<std::uint16_t>(port);
}

SMTPTestServer::~SMTPTestServer() {
    // The input must close before the wait, since that is what tells the child to stop. Waiting
    // then collects its exit status, so no zombie process remains.
    close(input_);
    int status;
    waitpid(pid_, &status, 0);
}

std::vector<SMTPTestServer::Delivery> SMTPTestServer::deliveries() const {
    std::vector<Delivery> found;
    // Messages are numbered from 1 and the loop ends at the first missing number: with 1.json and
    // 2.json present it returns two deliveries. The envelope comes from the .json file, the
    // message from the .eml beside it.
    for (int n = 1; std::filesystem::exists(spool_.path() / (std::to_string(n) + ".json")); ++n) {
        auto envelope = nlohmann::json::parse(contents(spool_.path() / (std::to_string(n) + ".json")));
        found.push_back({envelope["from"].get<std::string>(), envelope["to"].get<std::vector<std::string>>(),
                         contents(spool_.path() / (std::to_string(n) + ".eml"))});
    }
    return found;
}

std::vector<std::string> SMTPTestServer::events() const {
    std::vector<std::string> lines;
    std::istringstream log(contents(spool_.path() / "events.log"));
    // A line end at the close of the log adds no empty entry.
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

} // namespace tolmo::testing
