/*
 * Checks how CacheDepth turns the stored number of months into the start of the cache window. Each
 * question reads the settings and the current time anew, so a test changes either one and simply
 * asks again. An empty answer means that everything is kept.
 */
#include "EngineFixture.h"

namespace tolmo::testing {
namespace {

using std::chrono::year;

struct CacheDepthTest : ::testing::Test {
    TemporaryDirectory directory;
    SettingsStore settings = SettingsStore::open(directory.path() / "defaults.json");
    std::chrono::system_clock::time_point now = utc(year(2026) / 3 / 15, 10h + 30min);
    // The lambda reads the now member when it is called, so assigning to now moves the window.
    CacheDepth depth{settings, [this] { return now; }};
};

TEST_F(CacheDepthTest, WithNothingStoredTheWindowIsTwelveMonths) {
    EXPECT_EQ(depth.months(), 12);
    EXPECT_EQ(depth.since(), utc(year(2025) / 3 / 15, 10h + 30min));
}

TEST_F(CacheDepthTest, ArrivalsAreJudgedFromTheDayBeforeTheWindowsFirstDay) {
    // A search from 2025-03-15 lists the whole of that day in the server's own time zone, which may begin
    // up to a day before UTC's.
    EXPECT_EQ(depth.arrivedSince(), utc(year(2025) / 3 / 14, 0h));
    settings.set(SettingsKey::mailCacheEverything, SettingsKey::mailCacheMonths);
    EXPECT_EQ(depth.arrivedSince(), std::nullopt);
}

TEST_F(CacheDepthTest, AMonthStepLandingPastTheMonthsEndEndsOnItsLastDay) {
    struct Case {
        std::chrono::year_month_day today;
        std::int64_t months;
        std::chrono::year_month_day start;
    };
    // 25 months before 31 May 2026 is April 2024, which has 30 days, so the window starts on the
    // 30th. February ends on the 29th in 2024 and on the 28th in 2026.
    const std::vector<Case> cases{
        {year(2026) / 3 / 31, 1, year(2026) / 2 / 28},
        {year(2024) / 3 / 31, 1, year(2024) / 2 / 29},
        {year(2026) / 1 / 31, 2, year(2025) / 11 / 30},
        {year(2026) / 5 / 31, 25, year(2024) / 4 / 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.months);
        settings.set(c.months, SettingsKey::mailCacheMonths);
        now = utc(c.today, 8h);
        // Only the date is moved; the time of day, here 08:00, stays.
        EXPECT_EQ(depth.since(), utc(c.start, 8h));
    }
}

TEST_F(CacheDepthTest, ZeroAndNegativeSettingsKeepEverything) {
    for (std::int64_t months : {std::int64_t(0), std::int64_t(-1), std::int64_t(-400)}) {
        settings.set(months, SettingsKey::mailCacheMonths);
        EXPECT_EQ(depth.since(), std::nullopt);
        EXPECT_EQ(depth.months(), std::nullopt);
    }
}

TEST_F(CacheDepthTest, AChangedSettingIsSeenAtTheNextQuestion) {
    settings.set(std::int64_t(6), SettingsKey::mailCacheMonths);
    EXPECT_EQ(depth.since(), utc(year(2025) / 9 / 15, 10h + 30min));
    settings.set(std::int64_t(1), SettingsKey::mailCacheMonths);
    EXPECT_EQ(depth.since(), utc(year(2026) / 2 / 15, 10h + 30min));
}

TEST_F(CacheDepthTest, AWindowReachingBeyondWhatATimePointHoldsIsEverything) {
    // 60000 months are 5000 years. The largest integer below must give the same answer and not a
    // date that has wrapped round.
    settings.set(std::int64_t(12 * 5000), SettingsKey::mailCacheMonths);
    EXPECT_EQ(depth.since(), std::nullopt);
    settings.set(std::numeric_limits<std::int64_t>::max(), SettingsKey::mailCacheMonths);
    EXPECT_EQ(depth.since(), std::nullopt);
}

} // namespace
} // namespace tolmo::testing
