#include "TolmoPlatform/BrowserLauncher.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace tolmo {
namespace {

// A stand-in xdg-open first on PATH: its script body runs with "$record" the file it must write last.
class FakeOpener {
public:
    explicit FakeOpener(const std::string& body) : saved_(std::getenv("PATH")) {
        auto fake = folder_.path() / "xdg-open";
        {
            std::ofstream script(fake);
            script << "#!/bin/sh\nrecord='" << record().string() << "'\n" << body << "\n";
        }
        std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
        setenv("PATH", (folder_.path().string() + ":" + saved_).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", saved_.c_str(), 1); }

    std::filesystem::path record() const { return folder_.path() / "record"; }

    // What the script wrote, once it has written it.
    std::string recorded() const {
        for (int i = 0; i < 500 && !std::filesystem::exists(record()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(record());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    testing::TemporaryDirectory folder_;
    std::string saved_;
};

TEST(BrowserLauncher, HandsTheAddressOverAsOneArgumentWithoutAShell) {
    FakeOpener opener("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$record.part\"\n"
                      "mv \"$record.part\" \"$record\"");
    const std::string address = "https://accounts.example/auth?a=1&b=$(touch%20x);c='d'";
    EXPECT_TRUE(openInBrowser(address));
    EXPECT_FALSE(openInBrowser("file:///etc/passwd"));
    EXPECT_FALSE(openInBrowser("https://host/a b"));
    EXPECT_EQ(opener.recorded(), address + "\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "x"));
}

// xdg-open's own answer counts: with no browser to take the address it fails, and so does the launch; one
// that waits for the browser is a launch that worked, said without waiting for the browser to close.
TEST(BrowserLauncher, FailsWhenXdgOpenSaysNoBrowserTookTheAddress) {
    {
        FakeOpener opener("exit 3");
        EXPECT_FALSE(openInBrowser("https://accounts.example/auth"));
    }
    FakeOpener opener("sleep 10");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(openInBrowser("https://accounts.example/auth"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, refusalWait + std::chrono::seconds(1));
}

// A descriptor left without close-on-exec (as a socket is for a moment between its creation and the flag)
// still does not reach the browser.
TEST(BrowserLauncher, TheProgramGetsNoDescriptorOfOursButTheStandardThree) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // Above the standard three whatever this process has open; F_DUPFD leaves close-on-exec off.
    int inheritable[2] = {::fcntl(pipe[0], F_DUPFD, 100), ::fcntl(pipe[1], F_DUPFD, 100)};
    ::close(pipe[0]);
    ::close(pipe[1]);
    FakeOpener opener("ls /proc/$$/fd > \"$record.part\"\nmv \"$record.part\" \"$record\"");
    EXPECT_TRUE(openInBrowser("https://accounts.example/auth"));
    std::istringstream seen(opener.recorded());
    std::vector<int> descriptors;
    for (int fd; seen >> fd;)
        descriptors.push_back(fd);
    ::close(inheritable[0]);
    ::close(inheritable[1]);
    for (int standard : {0, 1, 2}) {
        if (::fcntl(standard, F_GETFD) >= 0) { // open here, so xdg-open gets it too
            EXPECT_NE(std::find(descriptors.begin(), descriptors.end(), standard), descriptors.end()) << standard;
        }
    }
    for (int ours : inheritable)
        EXPECT_EQ(std::find(descriptors.begin(), descriptors.end(), ours), descriptors.end()) << ours;
}

} // namespace
} // namespace tolmo
