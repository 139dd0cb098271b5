#include "TolmoPlatform/DescriptorIO.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace tolmo {
namespace {

// Writes `text` into a pipe, closes its writing end and reads the pipe back with `limit`.
std::optional<std::string> throughAPipe(const std::string& text, std::size_t limit) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    EXPECT_TRUE(writeAll(ends[1], text));
    ::close(ends[1]);
    auto read = readToEnd(ends[0], limit);
    ::close(ends[0]);
    return read;
}

TEST(DescriptorIO, ReadsEverythingWrittenUpToTheLimit) {
    const std::string text(20000, 'x'); // more than one read's buffer
    EXPECT_EQ(throughAPipe(text, text.size()), text);
    EXPECT_EQ(throughAPipe(text, text.size() - 1), std::nullopt);
    EXPECT_EQ(throughAPipe("", 0), "");
}

TEST(DescriptorIO, FailuresAreReportedWithErrno) {
    EXPECT_FALSE(writeAll(-1, std::string_view("x")));
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(readToEnd(-1), std::nullopt);
    EXPECT_EQ(errno, EBADF);
}

} // namespace
} // namespace tolmo
