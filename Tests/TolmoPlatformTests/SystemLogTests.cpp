#include "TolmoPlatform/SystemLog.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

TEST(SystemLog, TextIsNeverTakenForAFormat) {
    // Goes to the real syslog: conversions in the text would read or write through missing arguments.
    SystemLog::syslogSink()->write(SystemLogType::debug, "SystemLogTests", "%s%s%n%n %x%x%x%x");
}

TEST(SystemLog, ACaptureTakesTheSinksPlaceForItsLife) {
    {
        SystemLogCapture outer;
        {
            SystemLogCapture inner;
            SystemLog::write(SystemLogType::error, "Sync", "inner");
            EXPECT_EQ(inner.messages(),
                      (std::vector<SystemLogCapture::Message>{{SystemLogType::error, "Sync", "inner"}}));
        }
        SystemLog::write(SystemLogType::info, "Sync", "outer");
        EXPECT_EQ(outer.messages(),
                  (std::vector<SystemLogCapture::Message>{{SystemLogType::info, "Sync", "outer"}}));
    }
    EXPECT_EQ(SystemLog::replaceSink(nullptr), SystemLog::syslogSink());
}

} // namespace
} // namespace tolmo
