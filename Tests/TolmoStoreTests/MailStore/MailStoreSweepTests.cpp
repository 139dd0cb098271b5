/*
 * Checks the store's two account-wide housekeeping passes. sweepAtStart removes staged files and
 * header blocks that sit beside a whole file, and must not disturb a message being written at the
 * same time. settleAttachments runs a caller's test over whole messages whose attachment flag is
 * unset, records the answers one message at a time and returns how many it set. The tests hook
 * into that callback to delete files or cancel midway, then read the flags back from the rows.
 */
#include "MailStore/MailStoreFixture.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/Task.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <gmock/gmock.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

// The inbox is added but not opened, as these passes work by account. It needs account initialised
// first, so the two keep this order.
struct MailStoreSweepTest : ::testing::Test, MailStoreFixture {
    std::int64_t account = addAccount();
    std::int64_t inbox = addFolder(account, "INBOX");

    // Whole messages "mid:<n>" at UIDs 1...count, their text "<n>".
    void storeWholeMessages(int count) {
        // Rows come first, since storeMessage needs the id of an existing message.
        std::vector<IncomingPlacement> arriving;
        for (int n = 1; n <= count; ++n)
            arriving.push_back(incoming(n, "mid:" + std::to_string(n)));
        insert(inbox, arriving);
        for (int n = 1; n <= count; ++n)
            run(store.storeMessage(bytes(std::to_string(n)), "", false,
                                   messageID("mid:" + std::to_string(n))));
        // An unset flag is what makes a message due for settling, so whatever the inserts recorded
        // is cleared here.
        execute("UPDATE message SET hasAttachments = NULL");
    }
    // Keyed by identity, with an empty value for an unset flag, so "not tested" and "no
    // attachments" stay distinct.
    std::map<std::string, std::optional<bool>> attachmentFlags() {
        std::map<std::string, std::optional<bool>> flags;
        for (const auto& message : messages())
            flags[message.identity] = message.hasAttachments;
        return flags;
    }
};

TEST_F(MailStoreSweepTest, TheSweepAtStartClearsWhatCutShortWritesLeft) {
    insert(inbox,
           {incoming(1, "mid:a", 0, "Subject: a\r\n\r\n"), incoming(2, "mid:b", 0, "Subject: b\r\n\r\n")});
    // Written straight to disk, as if a write had stopped after placing the whole file but before
    // removing the header block.
    writeFile(fileOf(inbox, 1), "whole");
    writeFile(staging() / "left.tmp", "staged");

    run(store.sweepAtStart(account));

    EXPECT_FALSE(std::filesystem::exists(staging() / "left.tmp"));
    EXPECT_FALSE(std::filesystem::exists(fileOf(inbox, 1, true))) << "beside its whole message";
    EXPECT_TRUE(std::filesystem::exists(fileOf(inbox, 1)));
    EXPECT_TRUE(std::filesystem::exists(fileOf(inbox, 2, true)));
    // An account id without a row must not throw.
    run(store.sweepAtStart(999));
}

// The sweep deletes staged files and header blocks, so it runs on the writer: a write under way finishes
// with every file in place, whichever of the two the writer takes first.
TEST_F(MailStoreSweepTest, TheSweepAtStartNeverTakesTheFilesOfAnArrivingMessage) {
    // Twelve folders with the inbox: one receives the message, eleven wait for a link.
    std::vector<std::int64_t> folders{inbox};
    for (int f = 1; f < 12; ++f)
        folders.push_back(addFolder(account, "Folder " + std::to_string(f)));
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const std::string identity = "mid:" + std::to_string(round);
        // Copies in every other folder without a file yet, so the arriving header block is linked to them
        // all.
        database->writer().writeNow([&](Connection& db) {
            // The message and its eleven copies go in as bare rows in one write, so they exist
            // without files before the arriving insert starts.
            MessageRecord message(account, identity, std::nullopt, {}, 0, 10, std::nullopt);
            RecordRows::insert(db, message);
            for (std::size_t f = 1; f < folders.size(); ++f) {
                PlacementRecord copy(*message.id, folders[f], round + 1, {});
                RecordRows::insert(db, copy);
            }
        });
        // A fresh context per round, because one that has run out of work stays stopped until it
        // is restarted.
        boost::asio::io_context context;
        // Spawning only queues the coroutine; nothing runs until context.run(), so the order of
        // the two start calls sets which one begins first.
        const auto startWrite = [&] {
            return boost::asio::co_spawn(
                context,
                store.insert({incoming(round + 1, identity, 0, "Subject: arriving\r\n\r\n")}, inbox, nullptr),
                boost::asio::use_future);
        };
        const auto startSweep = [&] {
            return boost::asio::co_spawn(context, store.sweepAtStart(account), boost::asio::use_future);
        };
        std::future<void> write, sweep;
        // Odd rounds start the sweep first, even rounds the write, so both orders are tried thirty
        // times.
        if (round % 2) {
            sweep = startSweep();
            write = startWrite();
        } else {
            write = startWrite();
            sweep = startSweep();
        }
        context.run();
        // run() has returned, so both futures are ready, and get() rethrows whatever the coroutine
        // threw.
        EXPECT_NO_THROW(write.get());
        EXPECT_NO_THROW(sweep.get());
        EXPECT_EQ(messageWithIdentity(identity)->byteState, ByteState::headers);
        for (auto folder : folders)
            EXPECT_EQ(stateOf(folder, round + 1), ByteState::headers);
    }
}

// Of four messages, two are due: mid:3 already has a flag, and mid:headers has no whole file to
// test.
TEST_F(MailStoreSweepTest, AttachmentsAreSettledForWholeMessagesLackingTheFlag) {
    storeWholeMessages(3);
    execute("UPDATE message SET hasAttachments = 0 WHERE identity = 'mid:3'");
    insert(inbox, {incoming(9, "mid:headers", 0, "Subject: h\r\n\r\n")});
    std::vector<std::string> tested;
    // Records the bytes it is given and answers true only for the text "2", so each flag can be
    // traced to its message.
    const auto test = [&](std::span<const std::uint8_t> bytes) {
        tested.emplace_back(bytes.begin(), bytes.end());
        return tested.back() == "2";
    };

    EXPECT_EQ(run(store.settleAttachments(account, test)), 2);
    EXPECT_THAT(tested, ::testing::UnorderedElementsAre("1", "2"));
    EXPECT_EQ(attachmentFlags(),
              (std::map<std::string, std::optional<bool>>{
                  {"mid:1", false}, {"mid:2", true}, {"mid:3", false}, {"mid:headers", {}}}));

    // With the flags recorded, a second pass finds nothing due and never calls the test.
    tested.clear();
    EXPECT_EQ(run(store.settleAttachments(account, test)), 0);
    EXPECT_TRUE(tested.empty());
}

TEST_F(MailStoreSweepTest, AMessageWhoseFileVanishedBeforeItsTurnIsSkipped) {
    storeWholeMessages(3);
    int calls = 0;
    std::string vanished;
    const auto test = [&](std::span<const std::uint8_t> bytes) {
        // The order of testing isn't assumed. If "1" comes first, "2" loses its file, otherwise
        // "1" does, so the victim is always a message still waiting. Its text doubles as its UID.
        if (++calls == 1) {
            vanished = std::string(bytes.begin(), bytes.end()) == "1" ? "2" : "1";
            std::filesystem::remove(fileOf(inbox, std::stoi(vanished)));
        }
        return true;
    };

    EXPECT_EQ(run(store.settleAttachments(account, test)), 2);
    EXPECT_EQ(calls, 2);
    // The skipped message keeps an unset flag, which leaves it due for a later pass.
    for (const auto& [identity, flag] : attachmentFlags())
        EXPECT_EQ(flag, identity == "mid:" + vanished ? std::nullopt : std::optional(true)) << identity;
}

TEST_F(MailStoreSweepTest, ACancelStopsBeforeTheNextMessageAndKeepsTheFlagsSet) {
    storeWholeMessages(5);
    boost::asio::io_context context;
    // Declared before the callback that captures it and filled afterwards, because the callback
    // has to cancel the very task that runs it.
    std::optional<Task<int>> task;
    int calls = 0;
    const auto test = [&](std::span<const std::uint8_t>) {
        if (++calls == 2)
            task->cancel();
        return true;
    };
    task = Task<int>::start(context.get_executor(), [&] { return store.settleAttachments(account, test); });
    EXPECT_THROW(runBlocking(context, [&] { return task->value(); }), CancellationError);
    // The cancelled body's last store call still hands its result back to the loop.
    detail::settleBeforeDestruction(context);

    // The cancel arrives during the second call, so three of the five messages are never tested.
    EXPECT_EQ(calls, 2);
    int settled = 0;
    for (const auto& [identity, flag] : attachmentFlags())
        settled += flag.has_value();
    EXPECT_EQ(settled, 2) << "the message tested when the cancel came is recorded too";
}

} // namespace
