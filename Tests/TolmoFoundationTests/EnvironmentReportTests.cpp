/*
 * Checks the description of app and system that is written to the log, and the readers that supply
 * it. Fixed sample values pin the exact wording of the lines, both as messages and as they arrive
 * in a log file. The current() test compares with the real machine, so it checks mostly that
 * values are present. The system readers are then tested on their own, with os-release text passed
 * in and with environment variables that are set and put back.
 */
#include "CapturedLog.h"
#include "TolmoCommon/EnvironmentReport.h"
#include "TolmoPlatform/SystemInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/utsname.h>

using namespace tolmo;
using ::testing::ElementsAre;

namespace {

std::vector<std::string> texts(const std::vector<LogMessage>& lines) {
    std::vector<std::string> result;
    for (const auto& line : lines) {
        // Were any part marked private, the redacted text would differ from the full one.
        EXPECT_EQ(line.fullText(), line.redactedText()) << "every part of the report is visible";
        result.push_back(line.fullText());
    }
    return result;
}

// The memory is 16384 × 1,048,576 bytes, so the report shows exactly 16384 MB.
EnvironmentReport sample(std::vector<EnvironmentReport::Display> displays) {
    return {"1.2 (45)",      "Debian GNU/Linux 12 (bookworm)",
            "x86_64",        8,
            17'179'869'184,  "en_GB",
            "Europe/Berlin", std::move(displays)};
}

} // namespace

TEST(AppVersionTest, Display) {
    struct Row {
        std::optional<std::string> marketing, build;
        std::string display;
    };
    // A build number alone is not shown: without a marketing version, the text is "development
    // build" either way.
    for (const Row& row : std::vector<Row>{{"1.2", "45", "1.2 (45)"},
                                           {"1.2", std::nullopt, "1.2"},
                                           {std::nullopt, "45", "development build"},
                                           {std::nullopt, std::nullopt, "development build"}})
        EXPECT_EQ((AppVersion{row.marketing, row.build}.display()), row.display);
}

TEST(EnvironmentReportTest, LinesWithSeveralDisplays) {
    // Whole scales keep one decimal (2 becomes "2.0"), while 1.25 keeps both of its digits.
    auto report = sample({{1512, 982, 2}, {1920, 1080, 1}, {2560, 1440, 1.25}});
    EXPECT_THAT(texts(report.lines()),
                ElementsAre("tolmo 1.2 (45)",
                            "Debian GNU/Linux 12 (bookworm), x86_64, 8 processors, 16384 MB of memory",
                            "locale en_GB, time zone Europe/Berlin",
                            "display 1 of 3: 1512x982 points at scale 2.0",
                            "display 2 of 3: 1920x1080 points at scale 1.0",
                            "display 3 of 3: 2560x1440 points at scale 1.25"));
}

TEST(EnvironmentReportTest, HeadlessStartAndMemoryRoundedDown) {
    auto report = sample({});
    // One byte short of another megabyte: rounding to nearest would give 16385, rounding down
    // stays at 16384.
    report.physicalMemory = 17'179'869'184 + 1'048'575;
    EXPECT_THAT(texts(report.lines()),
                ElementsAre("tolmo 1.2 (45)",
                            "Debian GNU/Linux 12 (bookworm), x86_64, 8 processors, 16384 MB of memory",
                            "locale en_GB, time zone Europe/Berlin", "no display was reported"));
}

TEST(EnvironmentReportTest, LoggedAsNotices) {
    tolmo::testing::CapturedLog captured;
    sample({}).log(captured.log("EnvironmentReport"));
    EXPECT_THAT(
        captured.lines(),
        ElementsAre("[INF] EnvironmentReport tolmo 1.2 (45)",
                    "[INF] EnvironmentReport Debian GNU/Linux 12 (bookworm), x86_64, 8 processors, 16384 MB "
                    "of memory",
                    "[INF] EnvironmentReport locale en_GB, time zone Europe/Berlin",
                    "[INF] EnvironmentReport no display was reported"));
}

TEST(EnvironmentReportTest, CurrentReadsThisSystem) {
    auto report = EnvironmentReport::current(AppVersion{"0.1.0", std::nullopt});
    // The architecture is compared with what uname reports, so the test holds on any machine.
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(report.version, "0.1.0");
    EXPECT_EQ(report.architecture, names.machine);
    EXPECT_FALSE(report.operatingSystem.empty());
    EXPECT_GT(report.processorCount, 0);
    EXPECT_GT(report.physicalMemory, 0u);
    EXPECT_FALSE(report.locale.empty());
    EXPECT_FALSE(report.timeZone.empty());
    // current() is given no displays here and leaves the list empty, which lines() reports as "no
    // display was reported".
    EXPECT_TRUE(report.displays.empty());
}

TEST(SystemInfoTest, OperatingSystemFromOSRelease) {
    struct Row {
        std::string osRelease, name;
    };
    // PRETTY_NAME wins over the other keys. Without it the name is NAME followed by VERSION, or by
    // VERSION_ID when that is what the text has, as in "Arch Linux rolling". Values may be bare or
    // in single or double quotes, with backslash escapes resolved. Comments and lines without "="
    // are skipped, a last line needs no line feed, and text without a usable key gives an empty
    // name.
    std::vector<Row> rows{
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION=\"39 (Workstation Edition)\"\n", "Fedora 39 (Workstation Edition)"},
        {"NAME='Arch Linux'\nVERSION_ID=rolling\n", "Arch Linux rolling"},
        {"# comment\nNAME=\"Quoted \\\"inner\\\" name\"\n", "Quoted \"inner\" name"},
        {"NAME=Alone", "Alone"},
        {"", ""},
        {"garbage without equals\n", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SystemInfo::operatingSystem(row.osRelease), row.name) << row.osRelease;
}

TEST(SystemInfoTest, LocaleAndTimeZoneFromTheEnvironment) {
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    // The environment belongs to the whole process, so the old values are kept for the tests that
    // run after this one.
    std::vector<Saved> saved;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "TZ"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    struct Row {
        std::map<std::string, std::string> environment;
        std::string locale;
    };
    // LC_ALL and LC_MESSAGES each win over LANG. The encoding after "." and the modifier after "@"
    // are cut off, so "sr_RS@latin" gives "sr_RS". With nothing set the result is "C".
    for (const Row& row : std::vector<Row>{{{{"LANG", "de_DE.UTF-8"}}, "de_DE"},
                                           {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "sr_RS@latin"}}, "sr_RS"},
                                           {{{"LANG", "fr_FR"}, {"LC_MESSAGES", "en_GB.utf8"}}, "en_GB"},
                                           {{}, "C"}}) {
        // Clears what the machine or the previous row left, since a leftover LC_ALL would hide the
        // row's LANG.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            unsetenv(name);
        for (const auto& [name, value] : row.environment)
            setenv(name.c_str(), value.c_str(), 1);
        EXPECT_EQ(SystemInfo::localeIdentifier(), row.locale);
    }
    // A zone may be given as a plain name, with a leading colon, or as a path into the zoneinfo
    // folder; all three give the bare name.
    for (auto [tz, zone] :
         std::vector<std::pair<std::string, std::string>>{{"Europe/Berlin", "Europe/Berlin"},
                                                          {":America/New_York", "America/New_York"},
                                                          {"/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo"}}) {
        setenv("TZ", tz.c_str(), 1);
        EXPECT_EQ(SystemInfo::timeZoneIdentifier(), zone);
    }
    // Reached even after a mismatch, because EXPECT does not leave the test. A variable that was
    // absent is unset again, as an empty one would not be the same.
    for (const auto& [name, value] : saved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}
