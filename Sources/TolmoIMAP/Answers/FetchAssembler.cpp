/*
 * Rebuilds messages from a flat run of parser events. A FETCH start clears the scratch state
 * (current_, carried_, currentUID_), attributes and sections fill it, and the end event merges it
 * into the entry for its UID. That entry waits in waiting_ until it carries what the constructor
 * worked out from the command, then moves to messages, where later responses still update it in
 * place. Events must come in the parser's order, since each one acts on the response opened last.
 */
#include "TolmoIMAP/Answers/FetchAssembler.h"

#include "TolmoIMAP/Answers/BodyStructureShape.h"
#include "TolmoShared/ASCIICase.h"
#include "TolmoShared/Overloaded.h"

#include <algorithm>
#include <limits>

namespace tolmo::imap {

namespace {

// A flag that is not listed comes out false, so the result replaces the message's earlier flags as
// a whole.
MessageFlags flagsOf(const std::vector<std::string>& names) {
    MessageFlags flags;
    for (const std::string& name : names) {
        flags.isSeen = flags.isSeen || ASCIICase::equal(name, "\\Seen");
        flags.isFlagged = flags.isFlagged || ASCIICase::equal(name, "\\Flagged");
        flags.isAnswered = flags.isAnswered || ASCIICase::equal(name, "\\Answered");
    }
    return flags;
}

// Days from 1970-01-01 to the proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // The year is taken to start in March, so January and February belong to the year before and a
    // leap day falls at the very end. For 2024-03-01, era is 5, yearOfEra 24, dayOfYear 0 and
    // dayOfEra 8766, which gives 730485 + 8766 - 719468 = 19783.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // Five months from March on have 153 days together, so the rounded division gives the days
    // before a month: 0 for March, (153 + 2) / 5 = 31 for April.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Only the whole message's sections count: a part's or a partial fetch's bytes are not the message.
bool isWholeMessage(const StreamedSection& kind) {
    return kind.family == StreamedSection::Family::body && kind.section.part.empty() && !kind.origin;
}

} // namespace

std::optional<std::chrono::system_clock::time_point> FetchAssembler::date(const InternalDate& date) {
    // The month is checked first because daysInMonth indexes its table with it. Second 60 is let
    // through for a leap second and runs on into the next minute.
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > daysInMonth(date.year, date.month) ||
        date.hour > 23 || date.minute > 59 || date.second > 60 || date.hour < 0 || date.minute < 0 || date.second < 0)
        return std::nullopt;
    const std::int64_t days =
        daysFromCivil(date.year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
    // The zone is the offset east of UTC, so it is taken off: 02:00 with zoneMinutes 120 is 7200 -
    // 7200, midnight UTC.
    const std::int64_t seconds = days * 86400 + date.hour * 3600 + date.minute * 60 + date.second -
                                 static_cast<std::int64_t>(date.zoneMinutes) * 60;
    // The time point counts nanoseconds in 64 bits: about the years 1678 to 2262.
    using Duration = std::chrono::system_clock::duration;
    constexpr std::int64_t limit = std::chrono::duration_cast<std::chrono::seconds>(Duration::max()).count();
    // Tested while still in seconds, because the cast to the clock's finer unit below would
    // overflow for a date outside the range.
    if (seconds >= limit || seconds <= -limit)
        return std::nullopt;
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<Duration>(std::chrono::seconds(seconds)));
}

FetchAssembler::Carried& FetchAssembler::Carried::operator|=(const Carried& other) {
    flags = flags || other.flags;
    size = size || other.size;
    header = header || other.header;
    body = body || other.body;
    return *this;
}

FetchAssembler::FetchAssembler(const UIDFetchCommand& command, BodySink* sink)
    : asked_(command.uids), sink_(sink) {
    for (const FetchItem& item : command.items) {
        // Only the whole message's header or full text becomes a condition for counting. A section
        // of a single part, or any other item, leaves needed_ as it is.
        const bool wholeSection =
            (item.kind == FetchItem::Kind::body || item.kind == FetchItem::Kind::bodyPeek) &&
            item.section.part.empty();
        if (wholeSection && item.section.kind == Section::Kind::header)
            needed_.header = true;
        else if (wholeSection && item.section.kind == Section::Kind::complete)
            needed_.body = true;
        else if (item.kind == FetchItem::Kind::gmailMessageID)
            needsGmailID_ = true;
    }
    // A section is what a header or body fetch is for; without one, an identity fetch is for the Gmail id.
    needsGmailID_ = needsGmailID_ && !needed_.header && !needed_.body;
}

void FetchAssembler::apply(const Response& event) {
    std::visit(Overloaded{
                   [this](const FetchStart& start) {
                       // The 0 is a placeholder: the UID is tracked in currentUID_, and gather
                       // never copies the one in current_.
                       current_ = FetchedMessage(0);
                       carried_ = {};
                       currentUID_.reset();
                       // Otherwise the number is a sequence number, and the UID comes from a UID
                       // attribute. That may follow the body, so whether the UID was asked for is
                       // tested only in endMessage.
                       if (start.isUID)
                           currentUID_ = start.number;
                   },
                   [this](const FetchAttributeEvent& attribute) { applyAttribute(attribute.attribute); },
                   [this](const StreamingBegin& begin) {
                       streamKind_ = begin.kind;
                       streamed_.clear();
                       streamsBody_ =
                           isWholeMessage(begin.kind) && begin.kind.section.kind == Section::Kind::complete;
                       // The sink gets the bytes before the UID is checked; only endMessage tells
                       // it to keep them.
                       if (streamsBody_ && sink_)
                           sink_->begin();
                   },
                   [this](const StreamingBytes& chunk) {
                       if (!streamsBody_)
                           streamed_.insert(streamed_.end(), chunk.bytes.begin(), chunk.bytes.end());
                       else if (sink_)
                           sink_->append(chunk.bytes);
                   },
                   [this](const StreamingEnd&) { endSection(); },
                   [this](const FetchEnd&) { endMessage(); },
                   [this](const FetchFailedEnd& end) {
                       // No gathering happens here, so the attributes read so far are dropped at
                       // the next start. Clearing the stream state makes a late end of section do
                       // nothing.
                       failed.push_back(end);
                       carried_.body = false;
                       streamKind_.reset();
                       streamsBody_ = false;
                   },
                   [](const auto&) {},
               },
               event);
}

bool FetchAssembler::isAsked(std::int64_t uid) const {
    if (!asked_)
        return true;
    for (const SequenceRange& range : asked_->ranges) {
        // "n:*" takes in the highest UID even below n.
        if (!range.last)
            return true;
        // IMAP lets a range be written either way round: 9:5 takes in UID 7 just as 5:9 does.
        const std::int64_t low = std::min(range.first, *range.last);
        const std::int64_t high = std::max(range.first, *range.last);
        if (uid >= low && uid <= high)
            return true;
    }
    return false;
}

// When nothing is needed, the first answer for an asked UID already counts.
bool FetchAssembler::counts(const Gathered& gathered) const {
    return (!needed_.header || gathered.carried.header) && (!needed_.body || gathered.carried.body) &&
           (!needsGmailID_ || gathered.message.gmailMessageID);
}

// Flags, size and header need their carried bits to tell a given value from a default; without
// them a response with only FLAGS would wipe a size received earlier. The optional fields show by
// themselves whether they were given.
void FetchAssembler::gather(FetchedMessage& into) const {
    const auto overlay = [](auto& field, const auto& given, bool carried) {
        if (carried)
            field = given;
    };
    overlay(into.flags, current_.flags, carried_.flags);
    overlay(into.size, current_.size, carried_.size);
    overlay(into.header, current_.header, carried_.header);
    overlay(into.receivedAt, current_.receivedAt, current_.receivedAt.has_value());
    overlay(into.shape, current_.shape, current_.shape.has_value());
    overlay(into.gmailMessageID, current_.gmailMessageID, current_.gmailMessageID.has_value());
    overlay(into.gmailThreadID, current_.gmailThreadID, current_.gmailThreadID.has_value());
}

void FetchAssembler::endMessage() {
    if (!currentUID_ || !isAsked(*currentUID_))
        return;
    const std::int64_t uid = *currentUID_;
    // Done before the test for counting, so a body that comes in a later response, or for a
    // message still waiting, is kept too. keptBodies can therefore name a UID that is not in
    // messages.
    if (carried_.body && sink_) {
        sink_->keep(uid);
        keptBodies.insert(uid);
    }
    // A message that already counts is updated where it stands, so a UID has one entry in messages
    // however many responses name it.
    if (auto counted = counted_.find(uid); counted != counted_.end()) {
        gather(messages[counted->second]);
        return;
    }
    // try_emplace leaves an existing entry alone. If UID 9 first sends FLAGS and then the header
    // asked for, the second response finds the first one's flags here and completes the message.
    Gathered& gathered = waiting_.try_emplace(uid, Gathered{FetchedMessage(uid), {}}).first->second;
    gather(gathered.message);
    gathered.carried |= carried_;
    if (!counts(gathered))
        return;
    // The size before push_back is the new entry's index. The erase comes last, since gathered
    // refers into waiting_.
    counted_.emplace(uid, messages.size());
    messages.push_back(std::move(gathered.message));
    waiting_.erase(uid);
}

void FetchAssembler::applyAttribute(const FetchAttribute& attribute) {
    std::visit(Overloaded{
                   [this](const FlagsAttribute& flags) {
                       current_.flags = flagsOf(flags.flags);
                       carried_.flags = true;
                   },
                   [this](const UIDAttribute& uid) { currentUID_ = uid.uid; },
                   [this](const InternalDateAttribute& internal) {
                       current_.receivedAt = date(internal.date);
                   },
                   [this](const SizeAttribute& size) {
                       carried_.size = true;
                       // A size beyond the signed 64-bit range is capped at its maximum, as a
                       // plain cast would turn it negative.
                       current_.size = size.size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                                           ? std::numeric_limits<std::int64_t>::max()
                                           : static_cast<std::int64_t>(size.size);
                   },
                   [this](const BodyStructureAttribute& structure) {
                       // An invalid structure leaves the shape absent, so gather keeps one given
                       // by an earlier response.
                       if (structure.isValid)
                           current_.shape = partShape(structure.structure);
                   },
                   [this](const GmailMessageIDAttribute& id) { current_.gmailMessageID = id.id; },
                   [this](const GmailThreadIDAttribute& id) { current_.gmailThreadID = id.id; },
                   [](const OtherAttribute&) {},
               },
               attribute);
}

void FetchAssembler::endSection() {
    if (!streamKind_)
        return;
    if (streamsBody_) {
        // Set without a sink as well; otherwise a message whose body is passed over would never
        // count.
        carried_.body = true;
    } else if (isWholeMessage(*streamKind_) && streamKind_->section.kind == Section::Kind::header) {
        // A moved-from container has unspecified contents, hence the clear after it. Bytes of a
        // part or a partial fetch are not taken and go at the next begin.
        current_.header = std::move(streamed_);
        streamed_.clear();
        carried_.header = true;
    }
    streamKind_.reset();
    streamsBody_ = false;
}

} // namespace tolmo::imap
