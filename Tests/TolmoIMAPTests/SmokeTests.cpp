/*
 * Feeds the parser one complete greeting line and expects one response.
 */
#include "TolmoIMAP/ResponseParser.h"
#include <gtest/gtest.h>
TEST(Smoke, Parses) {
    tolmo::imap::ResponseParser p;
    auto r = p.feed(tolmo::imap::spanOf("* OK ready\r\n"));
    EXPECT_EQ(r.size(), 1u);
}
