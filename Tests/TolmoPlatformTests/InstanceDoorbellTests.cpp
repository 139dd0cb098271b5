/*
 * Walks one folder through the states a launch can find: no socket file, a stale ordinary file, a
 * live doorbell, and the moment after its destruction. A ring succeeds only while the doorbell
 * lives, and its handler runs on an io_context that the test drives by hand.
 */
#include "TolmoPlatform/InstanceDoorbell.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tolmo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(InstanceDoorbell, ASecondLaunchReachesTheRunningInstanceOnly) {
    TemporaryDirectory folder;
    EXPECT_FALSE(InstanceDoorbell::ring(folder.path())) << "nobody listens";
    std::ofstream(folder.path() / InstanceDoorbell::fileName) << "left by a crashed run";
    EXPECT_FALSE(InstanceDoorbell::ring(folder.path()));

    boost::asio::io_context main;
    int rung = 0;
    {
        InstanceDoorbell doorbell(main.get_executor(), folder.path(), [&] { ++rung; });
        struct stat info {};
        ASSERT_EQ(::stat((folder.path() / InstanceDoorbell::fileName).c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode)) << "the crashed run's file was replaced";
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        EXPECT_TRUE(InstanceDoorbell::ring(folder.path()));
        EXPECT_TRUE(InstanceDoorbell::ring(folder.path()));
        // Rings reach the handler through the loop, so it is run in slices of 10 ms until both
        // have arrived, for about one second at most.
        for (int round = 0; round < 100 && rung < 2; ++round)
            main.run_for(10ms);
        EXPECT_EQ(rung, 2);
    }
    EXPECT_FALSE(fs::exists(folder.path() / InstanceDoorbell::fileName));
    EXPECT_FALSE(InstanceDoorbell::ring(folder.path()));
}

} // namespace
} // namespace tolmo::testing
