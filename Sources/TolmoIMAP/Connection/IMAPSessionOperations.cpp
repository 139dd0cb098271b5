/*
 * Carries out the mail commands of a session and turns the server's answers into folders,
 * statuses, UIDs and messages. Each method names a command, runs it with a handler that picks out
 * the responses it wants, and returns what was gathered. FETCH answers arrive as a stream of
 * events that a FetchAssembler puts together, for one command in fetch or for several at once in
 * fetchHeaderPieces. The methods share held_, which supplies the connection, the offered
 * capabilities and the selected folder. The search and the fetches need a selected folder, so
 * examine comes before them.
 */
#include "TolmoCommon/Log.h"
#include "TolmoIMAP/Answers/ExamineAnswer.h"
#include "TolmoIMAP/Answers/FetchAssembler.h"
#include "TolmoIMAP/Answers/ListedFolderAnswer.h"
#include "TolmoIMAP/Answers/StatusAnswer.h"
#include "TolmoIMAP/Connection/IMAPSession.h"
#include "TolmoIMAP/Server/IMAPCommandBuilder.h"

#include <algorithm>
#include <deque>
#include <set>

namespace tolmo::imap {

namespace asio = boost::asio;

namespace {

const Log logger{"IMAPSession"};

// feed drops whatever this refuses, so an event kind of a FETCH answer that is missing here never
// reaches an assembler.
bool isFetchEvent(const Response& response) {
    return std::holds_alternative<FetchStart>(response) ||
           std::holds_alternative<FetchAttributeEvent>(response) ||
           std::holds_alternative<StreamingBegin>(response) ||
           std::holds_alternative<StreamingBytes>(response) ||
           std::holds_alternative<StreamingEnd>(response) || std::holds_alternative<FetchEnd>(response) ||
           std::holds_alternative<FetchFailedEnd>(response);
}

// The message is passed over; its bytes stay out of the log.
void logUnreadable(const FetchFailedEnd& failed, const std::string& folder) {
    if (failed.uid)
        logger.warning({"unreadable FETCH answer in ", logPrivate(folder), ", UID ", logPublic(*failed.uid),
                        ": ", logPrivate(failed.reason)});
    else
        logger.warning({"unreadable FETCH answer in ", logPrivate(folder), ", message ",
                        logPublic(failed.number), " (UID not read): ", logPrivate(failed.reason)});
}

// Untagged data of other kinds may arrive while a FETCH runs, so it is passed over here. A failed
// end still goes to the assembler before it is logged.
void feed(FetchAssembler& assembler, const Response& response, const std::string& folder) {
    if (!isFetchEvent(response))
        return;
    assembler.apply(response);
    if (const auto* failed = std::get_if<FetchFailedEnd>(&response))
        logUnreadable(*failed, folder);
}

} // namespace

// The connection and the sink are held by reference and pointer, so the caller keeps both alive
// until the await ends.
asio::awaitable<FetchAssembler> IMAPSession::fetch(IMAPClientConnection& connection, Command command,
                                                   std::string folder, BodySink* sink) {
    const auto* uidFetch = std::get_if<UIDFetchCommand>(&command);
    // `uidFetch` points into `command`, so the assembler is built before the command is moved into
    // run.
    FetchAssembler assembler = uidFetch ? FetchAssembler(*uidFetch, sink) : FetchAssembler(sink);
    auto take = [&assembler, &folder](const Response& response) { feed(assembler, response, folder); };
    co_await run(connection, std::move(command), take, folder);
    co_return assembler;
}

// Gives the UTC day that holds `since`, or nothing outside the years 1900 to 2500. Rounding is
// towards the earlier day, also before 1970: one hour before the epoch gives 1969, 12, 31.
std::optional<SearchDate> IMAPSession::searchDate(std::chrono::system_clock::time_point since) {
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(since)};
    if (!day.ok() || int(day.year()) < 1900 || int(day.year()) > 2500)
        return std::nullopt;
    return SearchDate{int(day.year()), int(unsigned(day.month())), int(unsigned(day.day()))};
}

asio::awaitable<std::vector<ListedFolder>> IMAPSession::listFolders() {
    // The pattern "*" also matches across hierarchy levels, so one LIST reaches nested folders.
    // Entries keep the order in which the server sent them.
    std::vector<ListedFolder> folders;
    // Commands are named before they are awaited: g++ 12 destroys temporaries of a co_await twice.
    Command list = ListCommand{{}, bytesOf("*"), {}};
    co_await run(held_.connection(), std::move(list), [&folders](const Response& response) {
        if (const auto* listed = std::get_if<ListResponse>(&response))
            folders.push_back(listedFolder(*listed));
    });
    co_return folders;
}

// A folder without an answer is missing from the map and is no error. With LIST-STATUS one command
// serves them all; otherwise each folder costs a STATUS of its own.
asio::awaitable<std::map<std::string, FolderStatus>> IMAPSession::statuses(std::vector<std::string> paths) {
    std::set<std::string> asked(paths.begin(), paths.end());
    // A server need not answer for the selected folder, so that one is left first where the server can
    // leave it without harm; else it goes unanswered.
    if (auto selected = held_.selected(); selected && asked.contains(*selected)) {
        bool left = false;
        // After a successful unselect no folder is open, so examine must run again before the next
        // fetch or search.
        if (held_.offers("UNSELECT"))
            left = co_await unselect(*selected);
        if (!left)
            asked.erase(*selected);
    }
    std::map<std::string, FolderStatus> answered;
    if (asked.empty())
        co_return answered;
    if (held_.offers("LIST-STATUS")) {
        Command list = IMAPCommandBuilder::listStatus(held_.offers("CONDSTORE"), held_.offers("OBJECTID"));
        // The answer may name folders nobody asked for, which `asked` filters out. If a path is
        // answered twice, the later status stands.
        co_await run(held_.connection(), std::move(list), [&](const Response& response) {
            if (auto status = answeredStatus(response); status && asked.contains(status->path))
                answered.insert_or_assign(status->path, status->status);
        });
        co_return answered;
    }
    // A refused folder yields nullopt and is skipped, so the others are still asked. The method is
    // called through `this` because the variable being declared hides its name.
    for (const std::string& path : asked)
        if (auto status = co_await this->status(path))
            answered.emplace(path, *status);
    co_return answered;
}

asio::awaitable<bool> IMAPSession::unselect(std::string selected) {
    // Read out before the record is cleared, so that a refusal can put back both the path and its
    // stored answer.
    auto answered = held_.answerOfSelected(selected);
    // Cleared before the await: if the command throws, no folder is left recorded as selected
    // while the server's state is unknown.
    held_.setSelected(std::nullopt);
    Command unselect = UnselectCommand{};
    auto tagged = co_await held_.connection().run(std::move(unselect), {});
    if (tagged.status != Status::ok) {
        held_.setSelected(std::move(selected), std::move(answered));
        co_return false;
    }
    co_return true;
}

// Gives nullopt when the server refuses and also when it says OK without any status data. `path`
// is a reference, so it must outlive the await.
asio::awaitable<std::optional<FolderStatus>> IMAPSession::status(const std::string& path) {
    std::optional<FolderStatus> status;
    Command command = StatusCommand{
        bytesOf(path), IMAPCommandBuilder::statusItems(held_.offers("CONDSTORE"), held_.offers("OBJECTID"))};
    auto tagged = co_await held_.connection().run(std::move(command), [&status](const Response& response) {
        if (auto answered = answeredStatus(response))
            status = answered->status;
    });
    if (tagged.status != Status::ok)
        co_return std::nullopt;
    co_return status;
}

asio::awaitable<FolderStatus> IMAPSession::examine(std::string path) {
    ExamineAnswer answer;
    // EXAMINE drops the current selection at the server even when it then fails, so the old folder
    // is forgotten first.
    held_.setSelected(std::nullopt);
    Command examine = SelectCommand{SelectCommand::Mode::examine, bytesOf(path), held_.offers("CONDSTORE")};
    co_await run(held_.connection(), std::move(examine),
                 [&answer](const Response& response) { answer.read(response); });
    // The server did open the folder, so it is recorded as selected, but without a status, before
    // the error goes out.
    if (!answer.uidValidity) {
        held_.setSelected(path);
        throw IMAPSessionError::missingUIDValidity();
    }
    FolderStatus status{*answer.uidValidity, answer.messageCount,  std::nullopt,
                        answer.uidNext,      answer.highestModSeq, answer.mailboxID};
    held_.setSelected(path, status);
    co_return status;
}

std::optional<FolderStatus> IMAPSession::openAnswer(const std::string& path) const {
    return held_.answerOfSelected(path);
}

// Without `since` the search carries no date. UIDs come back in the server's order, gathered over
// however many SEARCH responses it sends.
asio::awaitable<std::vector<std::int64_t>>
IMAPSession::searchUIDs(std::optional<std::chrono::system_clock::time_point> since) {
    UIDSearchCommand search;
    if (since) {
        search.since = searchDate(*since);
        // A date that cannot be expressed ends here with no UIDs; sent without its date, the
        // search would match messages of any age.
        if (!search.since)
            co_return std::vector<std::int64_t>{};
    }
    std::vector<std::int64_t> uids;
    Command command = search;
    co_await run(held_.connection(), std::move(command), [&uids](const Response& response) {
        if (const auto* found = std::get_if<SearchResponse>(&response))
            uids.insert(uids.end(), found->numbers.begin(), found->numbers.end());
    });
    co_return uids;
}

asio::awaitable<std::vector<FetchedMessage>> IMAPSession::fetchHeaders(std::vector<std::int64_t> uids) {
    auto set = uidSet(uids);
    if (!set)
        co_return std::vector<FetchedMessage>{};
    Command command = UIDFetchCommand{
        std::move(*set), IMAPCommandBuilder::headerAttributes(held_.offers("X-GM-EXT-1")), {}};
    auto assembler = co_await fetch(held_.connection(), std::move(command), selectedPath());
    co_return std::move(assembler.messages);
}

// Writes one UID FETCH for each piece that yields a UID set and hands the messages to `take` in
// the order of the pieces, whatever the order of the answers. The three callbacks below share
// `unanswered` and `taken`: `next` adds an entry, `handler` fills its assembler, `answered`
// removes it.
asio::awaitable<void> IMAPSession::fetchHeaderPieces(std::vector<std::vector<std::int64_t>> pieces,
                                                     std::size_t inFlight, HeaderTaker take) {
    struct Asked {
        FetchAssembler assembler;
        std::optional<TaggedResponse> answer;
    };
    const auto items = IMAPCommandBuilder::headerAttributes(held_.offers("X-GM-EXT-1"));
    const std::string folder = selectedPath();
    std::size_t nextPiece = 0;
    std::size_t taken = 0;         // commands whose answer went to `take`
    std::deque<Asked> unanswered; // the commands written after those, in the order of the pieces
    IMAPClientConnection::NextCommand next = [&]() -> std::optional<Command> {
        // A piece that yields no set is stepped over and does not end the pipeline; only running
        // out of pieces does.
        while (nextPiece < pieces.size())
            if (auto set = uidSet(pieces[nextPiece++])) {
                UIDFetchCommand command{std::move(*set), items, {}};
                // Queued before the command is handed over, so that its answers find an assembler
                // waiting.
                unanswered.push_back({FetchAssembler(command), std::nullopt});
                return command;
            }
        return std::nullopt;
    };
    // The pieces' UIDs never meet, so each answer is taken by the one assembler whose command asked for it.
    IMAPClientConnection::ResponseHandler handler = [&](const Response& response) {
        noteUnreadable(response, folder);
        for (auto& asked : unanswered)
            feed(asked.assembler, response, folder);
    };
    IMAPClientConnection::TaggedHandler answered =
        [&](std::size_t position, const TaggedResponse& tagged) -> asio::awaitable<void> {
        // Positions count written commands from zero, while the deque starts at the first one not
        // yet taken: with `taken` at 2, position 3 is entry 1. If command 1 is answered before
        // command 0, it waits here, and the answer to 0 then releases both.
        unanswered.at(position - taken).answer = tagged;
        // Taken in the order of the pieces, each once every command before it is answered.
        while (!unanswered.empty() && unanswered.front().answer) {
            // Moved out, popped and counted before the await below, so that the deque and `taken`
            // agree while `take` is suspended.
            Asked done = std::move(unanswered.front());
            unanswered.pop_front();
            ++taken;
            // A refusal is raised only when its turn comes, so the messages of earlier pieces have
            // already gone to `take`.
            if (done.answer->status != Status::ok)
                throw IMAPSessionError::commandFailed(statusText(*done.answer));
            co_await take(std::move(done.assembler.messages));
        }
    };
    // The callbacks refer to locals of this coroutine, whose frame lives on until this await ends.
    co_await held_.connection().pipeline(std::move(next), inFlight, std::move(handler), std::move(answered));
}

// Without a command nothing is sent and the map is empty. If a UID turns up twice, its later flags
// stand.
asio::awaitable<std::map<std::int64_t, MessageFlags>> IMAPSession::flags(std::optional<Command> command) {
    std::map<std::int64_t, MessageFlags> flags;
    if (!command)
        co_return flags;
    auto assembler = co_await fetch(held_.connection(), std::move(*command), selectedPath());
    for (const auto& message : assembler.messages)
        flags.insert_or_assign(message.uid, message.flags);
    co_return flags;
}

// The builder is told of no capabilities here, so the caller must know beforehand that the server
// keeps mod-sequences. A UID missing from the map is not a message without flags.
asio::awaitable<std::map<std::int64_t, MessageFlags>>
IMAPSession::fetchFlagsChangedSince(std::int64_t modSeq) {
    co_return co_await flags(IMAPCommandBuilder::flagsChangedSince(modSeq));
}

asio::awaitable<std::map<std::int64_t, MessageFlags>> IMAPSession::fetchFlagsIn(std::int64_t first,
                                                                                std::int64_t last) {
    co_return co_await flags(IMAPCommandBuilder::flagsIn(first, last));
}

// The result may be shorter than `uids`, since only messages the server answered for appear; match
// entries by UID, not by position.
asio::awaitable<std::vector<FetchedIdentity>> IMAPSession::fetchIdentities(std::vector<std::int64_t> uids) {
    auto set = uidSet(uids);
    std::vector<FetchedIdentity> identities;
    if (!set)
        co_return identities;
    Command command = UIDFetchCommand{
        std::move(*set), IMAPCommandBuilder::identityAttributes(held_.offers("X-GM-EXT-1")), {}};
    auto assembler = co_await fetch(held_.connection(), std::move(command), selectedPath());
    for (const auto& message : assembler.messages)
        identities.push_back({message.uid, message.flags, message.gmailMessageID, message.gmailThreadID});
    co_return identities;
}

asio::awaitable<std::map<std::int64_t, std::chrono::system_clock::time_point>>
IMAPSession::fetchArrivals(std::vector<std::int64_t> uids) {
    std::map<std::int64_t, std::chrono::system_clock::time_point> arrivals;
    auto command = IMAPCommandBuilder::arrivals(uids);
    if (!command)
        co_return arrivals;
    auto assembler = co_await fetch(held_.connection(), std::move(*command), selectedPath());
    // A message whose arrival time was not read is left out, so a missing UID means "unknown".
    for (const auto& message : assembler.messages)
        if (message.receivedAt)
            arrivals.insert_or_assign(message.uid, *message.receivedAt);
    co_return arrivals;
}

asio::awaitable<bool> IMAPSession::fetchBody(std::int64_t uid, BodySink& sink) {
    auto set = uidSet({uid});
    if (!set)
        co_return false;
    // The empty section asks for the whole message, and the PEEK form leaves its \Seen flag alone.
    const std::vector<FetchItem> items{FetchItem{FetchItem::Kind::uid, {}},
                                       FetchItem{FetchItem::Kind::bodyPeek, Section{}}};
    Command command = UIDFetchCommand{std::move(*set), items, {}};
    auto assembler = co_await fetch(held_.connection(), std::move(command), selectedPath(), &sink);
    // A server answers OK even for a UID that is no longer in the folder, so success is judged by
    // the body kept, not by the command's status.
    co_return assembler.keptBodies.contains(uid);
}

} // namespace tolmo::imap
