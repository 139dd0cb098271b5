/*
 * Runs a Dovecot server through a shell script and works on its mail through doveadm commands.
 * Starting yields two ports and a folder, and later calls find the server by the configuration in
 * that folder. Imports and message look-ups share one helper that runs a command and reports
 * failure as nothing, which they pass on as false or nothing.
 */
#include "TolmoTestSupport/DovecotTestServer.h"

#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/ShellQuoted.h"
#include "TolmoTestSupport/TestCertificates.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tolmo::testing {

namespace {

using Pipe = std::unique_ptr<FILE, int (*)(FILE*)>;

// The script answers with two ports and a folder, read as one word, so the path may not contain
// white space. Leaving the function closes the pipe, and pclose waits for the script, which
// therefore has to return while the server runs on. An incomplete answer gives the default value,
// whose zero ports mean not started.
DovecotTestServer start(const std::string& layout) {
    auto certificates = TestCertificates::shared().authority.parent_path();
    std::string command = std::string(TOLMO_SOURCE_DIR) + "/scripts/dovecot-test-server " +
                          std::to_string(getpid()) + " 1800 '" + certificates.string() + "' " + layout;
    Pipe pipe(popen(command.c_str(), "r"), pclose);
    unsigned startTLS = 0, tls = 0;
    std::array<char, 4096> folder{};
    if (!pipe || std::fscanf(pipe.get(), "%u %u %4095s", &startTLS, &tls, folder.data()) != 3)
        return DovecotTestServer{};
    return DovecotTestServer{std::uint16_t(startTLS), std::uint16_t(tls), folder.data()};
}

} // namespace

const DovecotTestServer& DovecotTestServer::shared() {
    // A local static is initialised once, even with several threads calling; a failed start is
    // kept too and not tried again.
    static const DovecotTestServer server = start("");
    return server;
}

const DovecotTestServer& DovecotTestServer::gmailLike() {
    static const DovecotTestServer server = start("gmail");
    return server;
}

const DovecotTestServer& DovecotTestServer::withArchive() {
    static const DovecotTestServer server = start("archive");
    return server;
}

std::optional<std::string> DovecotTestServer::doveadm(const std::string& arguments) const {
    if (!started())
        return std::nullopt;
    const std::string command =
        "/usr/bin/doveadm -c '" + (folder / "dovecot.conf").string() + "' " + arguments;
    Pipe pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return std::nullopt;
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), read);
    // release() takes the pipe from its owner, which would otherwise close it a second time, and
    // the explicit pclose gives the exit status. A command that succeeds silently yields an empty
    // string, not nothing.
    const int status = pclose(pipe.release());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

bool DovecotTestServer::importMessages(const std::string& user, const std::string& mailbox,
                                       const std::vector<Delivery>& messages) const {
    // The name becomes both a file name and an unquoted shell word below, so other characters are
    // refused before anything is written.
    const bool plainName = !mailbox.empty() && std::all_of(mailbox.begin(), mailbox.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
    });
    if (!started() || !plainName)
        return false;
    // An mbox named after the folder, in a folder of its own that the server's mail user may write to.
    static std::atomic<int> imports{0};
    // The counter gives each import of this process its own folder, so mail from one cannot slip
    // into another.
    const auto source = folder / ("import-" + std::to_string(++imports));
    std::filesystem::create_directories(source);
    std::filesystem::permissions(source, std::filesystem::perms::all);
    {
        std::ofstream mbox(source / mailbox, std::ios::binary);
        for (const auto& message : messages) {
            // In an mbox a line beginning with "From " starts the next message, so such a line
            // inside the bytes would split this one in two.
            if (message.bytes.starts_with("From ") || message.bytes.find("\nFrom ") != std::string::npos)
                return false;
            const std::time_t arrived = std::chrono::system_clock::to_time_t(message.arrived);
            std::tm utc{};
            gmtime_r(&arrived, &utc);
            std::array<char, 64> line{};
            // The separator line carries the arrival time in UTC, for instance "From
            // tolmo@localhost Thu Mar  5 00:00:00 2026"; %e pads the day with a space.
            std::strftime(line.data(), line.size(), "From tolmo@localhost %a %b %e %H:%M:%S %Y\n", &utc);
            mbox << line.data() << message.bytes << "\n";
        }
        if (!mbox)
            return false;
    }
    // The umask limits the mode of a newly created file, so the access for other users is set
    // explicitly. The stream's block has ended by now, so the whole mbox is on file before the
    // import reads it.
    std::filesystem::permissions(
        source / mailbox, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                              std::filesystem::perms::group_read | std::filesystem::perms::group_write |
                              std::filesystem::perms::others_read | std::filesystem::perms::others_write);
    const bool imported =
        doveadm("import -u '" + user + "' mbox:'" + source.string() + "' '' mailbox " + mailbox).has_value();
    std::error_code ignored;
    // With an error code the removal does not throw, and a folder left behind does not change the
    // result.
    std::filesystem::remove_all(source, ignored);
    return imported;
}

std::optional<std::string> DovecotTestServer::message(const std::string& user, const std::string& mailbox,
                                                      const std::string& messageID) const {
    const std::string who = "-u " + shellQuoted(user);
    const std::string inMailbox = " mailbox " + shellQuoted(mailbox);
    // One line "GUID UID" for each match.
    const auto found = doveadm("search " + who + inMailbox + " header Message-ID " + shellQuoted(messageID));
    const auto space = found ? found->find(' ') : std::string::npos;
    if (space == std::string::npos || std::count(found->begin(), found->end(), '\n') != 1)
        return std::nullopt;
    // Takes what lies between the space and the final line feed: for "abc 17\n" the space is at 3
    // and the size is 7, so two characters from 4 on give "17".
    const auto uid = found->substr(space + 1, found->size() - space - 2);
    const auto text = doveadm("-f pager fetch " + who + " text" + inMailbox + " uid " + uid);
    constexpr std::string_view label = "text:\n";
    // The pager format puts the field's name on a line before the text; it is checked and then cut
    // off.
    if (!text || !text->starts_with(label))
        return std::nullopt;
    return text->substr(label.size());
}

std::string DovecotTestServer::log() const {
    return contents(folder / "dovecot.log");
}

} // namespace tolmo::testing
