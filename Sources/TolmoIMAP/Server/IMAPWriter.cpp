/*
 * Changes messages in the folder already selected on its connection and reads back the UIDs the
 * server reports. UID lists become a sequence set first, and a list that yields none sends
 * nothing. Moves and appends learn new UIDs from the COPYUID and APPENDUID response codes, which a
 * server may leave out, so a missing UID does not mean that the command failed.
 */
#include "TolmoIMAP/Server/IMAPWriter.h"

#include "TolmoIMAP/Answers/FetchAssembler.h"
#include "TolmoIMAP/Connection/IMAPSession.h"
#include "TolmoIMAP/Server/IMAPCommandBuilder.h"

namespace tolmo::imap {

namespace asio = boost::asio;

namespace {

// Both ends count and a range without a last is one UID: 4,7:9 gives 1 + 3 = 4. The last must not
// lie below the first, as the subtraction is unsigned.
std::size_t countOf(const SequenceSet& set) {
    std::size_t count = 0;
    for (const auto& range : set.ranges)
        count += std::size_t(range.last.value_or(range.first)) - range.first + 1;
    return count;
}

// Null both when there is no code and when it is a different one.
const CopyUIDCode* copyUIDOf(const ResponseText& text) {
    return text.code ? std::get_if<CopyUIDCode>(&*text.code) : nullptr;
}

} // namespace

// The server leaves UIDs it no longer has out of its FETCH answer, so what comes back is the part
// that still exists. Its order need not be that of the argument.
asio::awaitable<std::vector<std::int64_t>> IMAPWriter::heldUIDs(std::vector<std::int64_t> uids) {
    std::vector<std::int64_t> held;
    auto command = IMAPCommandBuilder::heldUIDs(uids);
    if (!command)
        co_return held;
    auto assembler = co_await IMAPSession::fetch(connection_, std::move(*command), path_);
    for (const auto& message : assembler.messages)
        held.push_back(message.uid);
    co_return held;
}

// The unnamed path is ignored: the store acts on the selected folder. Adding or removing touches
// this one flag and leaves the message's others alone.
asio::awaitable<void> IMAPWriter::setFlag(MessageFlag flag, bool state, std::vector<std::int64_t> uids,
                                          std::string) {
    auto set = IMAPSession::uidSet(uids);
    if (!set)
        co_return;
    const std::vector<std::string> flags{std::string(imapFlag(flag))};
    Command store = UIDStoreCommand{
        std::move(*set), state ? UIDStoreCommand::Change::add : UIDStoreCommand::Change::remove, true, flags};
    co_await IMAPSession::run(connection_, std::move(store));
}

asio::awaitable<std::map<std::int64_t, std::int64_t>> IMAPWriter::move(std::vector<std::int64_t> uids,
                                                                       std::string, std::string destination) {
    std::map<std::int64_t, std::int64_t> moved;
    auto set = IMAPSession::uidSet(uids);
    if (!set)
        co_return moved;
    // Counted before the set is moved into the command; it later bounds how far the server's
    // answer is expanded.
    const std::size_t asked = countOf(*set);
    Command command = UIDMoveCommand{std::move(*set), bytesOf(destination)};
    // COPYUID may come in an untagged OK ahead of the tagged answer or in the tagged answer
    // itself, so both are read; a pair that appears twice just overwrites itself. An empty map can
    // also mean that the server gave no code.
    auto tagged = co_await IMAPSession::run(connection_, std::move(command), [&](const Response& response) {
        const auto* untagged = std::get_if<UntaggedStatus>(&response);
        if (untagged && untagged->status == Status::ok)
            if (const auto* code = copyUIDOf(untagged->text))
                mapping(*code, asked, moved);
    });
    if (const auto* code = copyUIDOf(tagged.text))
        mapping(*code, asked, moved);
    co_return moved;
}

asio::awaitable<std::optional<std::int64_t>> IMAPWriter::append(Bytes message, std::string destination,
                                                                MessageFlags flags,
                                                                std::chrono::system_clock::time_point date) {
    // Built before the message is moved away, because it needs its size.
    auto description = appendMessage(message.size(), flags, date);
    Bytes mailbox = bytesOf(destination);
    auto tagged = co_await connection_.append(std::move(message), std::move(description), std::move(mailbox));
    if (tagged.status != Status::ok)
        throw IMAPSessionError::commandFailed(statusText(tagged));
    // The known UIDVALIDITY belongs to the writer's own folder, so a UID from another one could
    // not be checked. The names are compared exactly.
    if (destination != path_)
        co_return std::nullopt;
    co_return appendedUID(tagged, uidValidity_);
}

AppendDescription IMAPWriter::appendMessage(std::uint64_t byteCount, MessageFlags flags,
                                            std::chrono::system_clock::time_point date) {
    AppendDescription description;
    if (flags.isSeen)
        description.flags.push_back("\\Seen");
    if (flags.isFlagged)
        description.flags.push_back("\\Flagged");
    if (flags.isAnswered)
        description.flags.push_back("\\Answered");
    description.internalDate = internalDate(date);
    description.byteCount = byteCount;
    return description;
}

std::optional<InternalDate> IMAPWriter::internalDate(std::chrono::system_clock::time_point date) {
    using namespace std::chrono;
    // Floor, not truncation, keeps times before 1970 right: one second before the epoch gives
    // 1969-12-31 and 23:59:59, where truncation would give 1970-01-01 and a negative time. The
    // fields are in UTC.
    const auto day = floor<days>(date);
    const year_month_day calendar{day};
    const hh_mm_ss time{floor<seconds>(date - day)};
    if (!calendar.ok())
        return std::nullopt;
    return InternalDate::make(int(calendar.year()), int(unsigned(calendar.month())),
                              int(unsigned(calendar.day())), int(time.hours().count()),
                              int(time.minutes().count()), int(time.seconds().count()), 0);
}

// A UID means something only together with its UIDVALIDITY, so a code with a different one, or a
// writer that knows none, gives no UID.
std::optional<std::int64_t> IMAPWriter::appendedUID(const TaggedResponse& status,
                                                    std::optional<std::int64_t> uidValidity) {
    if (status.status != Status::ok || !status.text.code || !uidValidity)
        return std::nullopt;
    const auto* code = std::get_if<AppendUIDCode>(&*status.text.code);
    if (!code || std::int64_t(code->uidValidity) != *uidValidity)
        return std::nullopt;
    // Two are enough to tell a single UID from several, and with several it would be unclear which
    // one is the message.
    auto uids = code->uids.expanded(2);
    if (uids.size() != 1)
        return std::nullopt;
    return uids.front();
}

// Pairs the two sets by position: source 5,8:9 with destination 20:22 gives 5 to 20, 8 to 21 and 9
// to 22. The limit keeps a range wider than the request from being spelled out, and where one side
// is shorter its surplus partners are left out.
void IMAPWriter::mapping(const CopyUIDCode& code, std::size_t moved,
                         std::map<std::int64_t, std::int64_t>& into) {
    const auto source = code.source.expanded(moved);
    const auto destination = code.destination.expanded(moved);
    for (std::size_t i = 0; i < source.size() && i < destination.size(); ++i)
        into.insert_or_assign(source[i], destination[i]);
}

} // namespace tolmo::imap
