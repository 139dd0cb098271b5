/*
 * Checks that the data folder is created under the home directory for its owner alone, is reused
 * with its contents, and is reported as an error when a file has its name.
 */
#include "TolmoShared/DataFolder.h"

#include "TolmoTestSupport/TemporaryDirectory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace tolmo {
namespace {

TEST(DataFolder, CreatesPrivateFolderUnderXdgDataAndKeepsContents) {
    // Must exist before the folder is asked for, since the expected path lies under this scratch
    // home.
    testing::TemporaryHome home;
    fs::path folder = DataFolder::createIfMissing();
    EXPECT_EQ(folder, home.path() / ".local/share/app.tolmo.client");
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700);

    std::ofstream(folder / "kept") << "x";
    EXPECT_EQ(DataFolder::createIfMissing(), folder);
    EXPECT_TRUE(fs::exists(folder / "kept"));
    EXPECT_EQ(DataFolder::mailTree(folder), folder / "Mail.noindex");
    // mailTree only works out the path and creates nothing.
    EXPECT_FALSE(fs::exists(folder / "Mail.noindex"));
}

TEST(DataFolder, FailsWhenAFileStandsInTheWay) {
    testing::TemporaryHome home;
    fs::create_directories(home.path() / ".local/share");
    std::ofstream(home.path() / ".local/share/app.tolmo.client") << "x";
    EXPECT_THROW(DataFolder::createIfMissing(), fs::filesystem_error);
}

} // namespace
} // namespace tolmo
