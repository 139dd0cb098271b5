/*
 * Answers the arguments by their number and the first of them: help and version go to standard
 * output with status 0, anything else to standard error with status 2.
 */
#include "CommandLine.h"

#include "TolmoShared/AppIdentity.h"

#include <cstdio>
#include <string>

namespace tolmo {

namespace {

constexpr std::string_view usage = R"(Usage: tolmo [--help | --version]

tolmo is a keyboard-driven mail client for Google accounts. Started without arguments it syncs every
stored account until it is asked to quit (Ctrl+C, SIGTERM or SIGHUP).

Where it keeps things:
  mail, database and Google client file   $XDG_DATA_HOME/app.tolmo.client (~/.local/share/...)
  log files, one a day                    $XDG_STATE_HOME/app.tolmo.client/logs (~/.local/state/...)
  settings                                $XDG_CONFIG_HOME/app.tolmo.client/defaults.json (~/.config/...)
  refresh tokens                          the desktop's Secret Service keyring
)";

// Written by length, since a string_view need not end in a null byte, and a percent sign in the
// text is not read as a format.
void print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

} // namespace

std::optional<int> answerCommandLine(std::span<const std::string_view> arguments) {
    if (arguments.empty())
        return std::nullopt;
    const std::string_view first = arguments.front();
    // An option counts only when it stands alone: `--help --version` falls through to the refusal,
    // which names `--help`, the first argument.
    if (arguments.size() == 1 && (first == "--help" || first == "-h")) {
        print(stdout, usage);
        return 0;
    }
    if (arguments.size() == 1 && first == "--version") {
        print(stdout, std::string(AppIdentity::displayName) + " " + TOLMO_VERSION + "\n");
        return 0;
    }
    print(stderr, "tolmo: unexpected argument '" + std::string(first) + "' (tolmo --help lists what it takes)\n");
    return 2;
}

} // namespace tolmo
