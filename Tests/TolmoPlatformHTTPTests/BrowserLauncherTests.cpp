#include "TolmoPlatform/BrowserLauncher.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace tolmo {
namespace {

TEST(BrowserLauncher, HandsTheAddressOverAsOneArgumentWithoutAShell) {
    testing::TemporaryDirectory folder;
    auto record = folder.path() / "arguments";
    auto fake = folder.path() / "xdg-open";
    {
        std::ofstream script(fake);
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string()
               << ".part'\n"
               << "mv '" << record.string() << ".part' '" << record.string() << "'\n";
    }
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    std::string path = folder.path().string() + ":" + std::getenv("PATH");
    std::string saved = std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);

    const std::string address = "https://accounts.example/auth?a=1&b=$(touch%20x);c='d'";
    EXPECT_TRUE(openInBrowser(address));
    EXPECT_FALSE(openInBrowser("file:///etc/passwd"));
    EXPECT_FALSE(openInBrowser("https://host/a b"));
    setenv("PATH", saved.c_str(), 1);

    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(record);
    std::string line, all;
    int lines = 0;
    while (std::getline(in, line)) {
        all = line;
        ++lines;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(all, address);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "x"));
}

} // namespace
} // namespace tolmo
