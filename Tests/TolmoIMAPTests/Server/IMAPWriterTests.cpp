// The writer's commands against a scripted server: one command each, nothing for UIDs that name nothing,
// new UIDs from COPYUID and APPENDUID only as far as they can be trusted.

#include "ServerTesting.h"
#include "TolmoIMAP/Server/IMAPWriter.h"

#include <gtest/gtest.h>

namespace tolmo::imap::test {
namespace {

namespace asio = boost::asio;
using UIDs = std::vector<std::int64_t>;
using Moved = std::map<std::int64_t, std::int64_t>;

// The date part must be a valid calendar day, since it becomes a day count before the time is
// added. The result is an instant in UTC whatever the machine's time zone, so utc(2025, 3, 6, 12,
// 7, 9) can be matched against a literal "+0000" date in a script.
std::chrono::system_clock::time_point utc(int year, unsigned month, unsigned day, int hour, int minute,
                                          int second) {
    using namespace std::chrono;
    return sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute) + seconds(second);
}

// Four calls come before the one that is scripted, with an empty list or with 0, -1, 4294967296
// and -3, all outside the 32-bit UIDs from 1 up that IMAP allows. The script has a single command,
// tagged A1, so a command sent by one of those four would take that tag and not match.
TEST(IMAPWriter, heldUIDsAreTheAnsweredOnesAndNothingIsAskedForUIDsThatNameNothing) {
    UIDs held;
    auto run = playHeld({"C: A1 UID FETCH 3,8 (UID)", "S: * 5 FETCH (FLAGS (\\Seen))", "S: * 2 FETCH (UID 3)",
                         "S: A1 OK fetched"},
                        {}, [&](std::shared_ptr<HeldIMAPConnection> connection) -> asio::awaitable<void> {
                            IMAPWriter writer(connection->connection(), "INBOX", 41);
                            EXPECT_TRUE((co_await writer.heldUIDs(uidList())).empty());
                            EXPECT_TRUE((co_await writer.heldUIDs(uidList(0, -1, 4294967296))).empty());
                            co_await writer.setFlag(MessageFlag::seen, true, uidList(0), "INBOX");
                            EXPECT_TRUE((co_await writer.move(uidList(-3), "INBOX", "Trash")).empty());
                            // The list goes out in ascending order, 3,8, though it is given as 8,
                            // 3. The first FETCH carries no UID and adds nothing; the second is
                            // about sequence number 2 but names UID 3, and the UID is what counts.
                            // No answer names 8, so it is not held.
                            held = co_await writer.heldUIDs(uidList(8, 3));
                        });
    ASSERT_EQ(run.error, nullptr) << testing::PrintToString(run.transcript);
    EXPECT_EQ(held, UIDs{3});
}

TEST(IMAPWriter, aFlagIsSetOrClearedSilentlyAlone) {
    auto run =
        playHeld({"C: A1 UID STORE 12 +FLAGS.SILENT (\\Seen)", "S: A1 OK stored",
                  "C: A2 UID STORE 4:6,9 -FLAGS.SILENT (\\Flagged)", "S: A2 NO [CANNOT] read-only"},
                 {}, [&](std::shared_ptr<HeldIMAPConnection> connection) -> asio::awaitable<void> {
                     IMAPWriter writer(connection->connection(), "INBOX", 41);
                     co_await writer.setFlag(MessageFlag::seen, true, uidList(12), "INBOX");
                     // The UIDs 9, 4, 5, 6 are sorted and the run folded, giving 4:6,9. This call
                     // comes last because the NO makes it throw, which ends the client and leaves
                     // the error in the run.
                     co_await writer.setFlag(MessageFlag::flagged, false, uidList(9, 4, 5, 6), "INBOX");
                 });
    EXPECT_EQ(errorAs<IMAPSessionError>(run.error).kind(), IMAPSessionError::Kind::commandFailed);
}

// Pairs are made in the order the server wrote them, not sorted. The first COPYUID gives 10 to
// 100, 11 to 101, 12 to 102 and 20 to 103. The second, 21,12 against 104:105, gives 21 to 104 and
// replaces 12 with 105. The one in the tagged answer replaces 10 with 200.
TEST(IMAPWriter, movedUIDsComeFromEveryCopyUIDTheLaterWinningAndBoundedByWhatWasMoved) {
    Moved moved, hostile;
    auto run = playHeld({"C: A1 UID MOVE 10:12,20:21 Trash", "S: * OK [COPYUID 7 10:12,20 100:103] moved",
                         "S: * 3 EXPUNGE", "S: * OK [COPYUID 7 21,12 104:105] moved",
                         "S: A1 OK [COPYUID 7 10 200] done", "C: A2 UID MOVE 5 \"[Gmail]/All Mail\"",
                         "S: * OK [COPYUID 7 1:4294967295 1:4294967295] sure", "S: A2 OK done",
                         "C: A3 UID MOVE 6 Elsewhere", "S: A3 BAD unknown command"},
                        {}, [&](std::shared_ptr<HeldIMAPConnection> connection) -> asio::awaitable<void> {
                            IMAPWriter writer(connection->connection(), "INBOX", 41);
                            moved = co_await writer.move(uidList(10, 11, 12, 20, 21), "INBOX", "Trash");
                            // One UID is moved, so one pair is taken from ranges of over four
                            // billion, the first: 1 to 1. The bound counts pairs and does not
                            // match sources against the UIDs sent, hence the key 1 and not 5.
                            hostile = co_await writer.move(uidList(5), "INBOX", "[Gmail]/All Mail");
                            // A BAD answer surfaces as commandFailed just as a NO does. Both maps
                            // were filled by earlier calls, so they can still be checked after
                            // this one throws.
                            co_await writer.move(uidList(6), "INBOX", "Elsewhere");
                        });
    EXPECT_EQ(errorAs<IMAPSessionError>(run.error).kind(), IMAPSessionError::Kind::commandFailed);
    EXPECT_EQ(moved, (Moved{{10, 200}, {11, 101}, {12, 105}, {20, 103}, {21, 104}}));
    EXPECT_EQ(hostile, (Moved{{1, 1}}));
}

TEST(IMAPWriter, aCopyUIDWithFewerDestinationsLeavesTheRestWithoutANewUID) {
    Moved into;
    // Pairing stops at the shorter side: with a bound of 3 and three sources but one destination,
    // 2 and 3 get no entry at all.
    IMAPWriter::mapping(CopyUIDCode{7, *SequenceSet::of({1, 2, 3}), *SequenceSet::of({50})}, 3, into);
    EXPECT_EQ(into, (Moved{{1, 50}}));
}

TEST(IMAPWriter, anAppendCarriesItsFlagsAndUTCDateAndItsUIDOnlyUnderTheFoldersUIDValidity) {
    std::vector<std::optional<std::int64_t>> appended;
    const auto date = utc(2025, 3, 6, 12, 7, 9); // 14:07:09 at +02:00
    // Each {5} is the byte count of "hello", and the bytes follow only after the server's "+". An
    // append without flags sends no flag list, not even an empty pair of parentheses.
    auto run = playHeld(
        {"C: A1 APPEND INBOX (\\Seen \\Answered) \"06-Mar-2025 12:07:09 +0000\" {5}", "S: + go", "C: hello",
         "S: A1 OK [APPENDUID 41 77] appended", "C: A2 APPEND Sent \"06-Mar-2025 12:07:09 +0000\" {5}",
         "S: + go", "C: hello", "S: A2 OK [APPENDUID 41 3] appended",
         "C: A3 APPEND INBOX \"06-Mar-2025 12:07:09 +0000\" {5}", "S: + go", "C: hello",
         "S: A3 OK [APPENDUID 41 77:78] appended", "C: A4 APPEND INBOX \"06-Mar-2025 12:07:09 +0000\" {5}",
         "S: + go", "C: hello", "S: A4 NO [OVERQUOTA] full"},
        {}, [&](std::shared_ptr<HeldIMAPConnection> connection) -> asio::awaitable<void> {
            IMAPWriter writer(connection->connection(), "INBOX", 41);
            appended.push_back(co_await writer.append(bytesOf("hello"), "INBOX", {true, false, true}, date));
            // Another folder that shares the UIDVALIDITY gives no UID, nor does an APPENDUID of two.
            appended.push_back(co_await writer.append(bytesOf("hello"), "Sent", {}, date));
            appended.push_back(co_await writer.append(bytesOf("hello"), "INBOX", {}, date));
            // The NO throws before push_back runs, so three results are expected from four
            // appends.
            appended.push_back(co_await writer.append(bytesOf("hello"), "INBOX", {}, date));
        });
    EXPECT_EQ(errorAs<IMAPSessionError>(run.error).kind(), IMAPSessionError::Kind::commandFailed)
        << testing::PrintToString(run.transcript);
    EXPECT_EQ(appended, (std::vector<std::optional<std::int64_t>>{77, std::nullopt, std::nullopt}));
    TaggedResponse answer{"A1", Status::ok, {AppendUIDCode{41, *SequenceSet::of({77})}, "appended"}};
    // The same answer is read under three validities: the matching 41 gives the UID, while a
    // different one and an unknown one both give none.
    EXPECT_EQ(IMAPWriter::appendedUID(answer, 41), 77);
    EXPECT_EQ(IMAPWriter::appendedUID(answer, 42), std::nullopt);
    EXPECT_EQ(IMAPWriter::appendedUID(answer, std::nullopt), std::nullopt);
}

} // namespace
} // namespace tolmo::imap::test
