#include "TolmoIMAP/Answers/FetchAssembler.h"

#include "TolmoIMAP/Answers/BodyStructureShape.h"
#include "TolmoShared/ASCIICase.h"
#include "TolmoShared/Overloaded.h"

#include <limits>

namespace tolmo::imap {

namespace {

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
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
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

} // namespace

std::optional<std::chrono::system_clock::time_point> FetchAssembler::date(const InternalDate& date) {
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > daysInMonth(date.year, date.month) ||
        date.hour > 23 || date.minute > 59 || date.second > 60 || date.hour < 0 || date.minute < 0 || date.second < 0)
        return std::nullopt;
    const std::int64_t days =
        daysFromCivil(date.year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
    const std::int64_t seconds = days * 86400 + date.hour * 3600 + date.minute * 60 + date.second -
                                 static_cast<std::int64_t>(date.zoneMinutes) * 60;
    // The time point counts nanoseconds in 64 bits: about the years 1678 to 2262.
    using Duration = std::chrono::system_clock::duration;
    constexpr std::int64_t limit = std::chrono::duration_cast<std::chrono::seconds>(Duration::max()).count();
    if (seconds >= limit || seconds <= -limit)
        return std::nullopt;
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<Duration>(std::chrono::seconds(seconds)));
}

void FetchAssembler::apply(const Response& event) {
    std::visit(Overloaded{
                   [this](const FetchStart& start) {
                       current_ = FetchedMessage(0);
                       currentBody_.reset();
                       currentUID_.reset();
                       if (start.isUID)
                           currentUID_ = start.number;
                   },
                   [this](const FetchAttributeEvent& attribute) { applyAttribute(attribute.attribute); },
                   [this](const StreamingBegin& begin) {
                       streamKind_ = begin.kind;
                       streamed_.clear();
                   },
                   [this](const StreamingBytes& chunk) {
                       streamed_.insert(streamed_.end(), chunk.bytes.begin(), chunk.bytes.end());
                   },
                   [this](const StreamingEnd&) { endSection(); },
                   [this](const FetchEnd&) {
                       if (!currentUID_)
                           return;
                       current_.uid = *currentUID_;
                       messages.push_back(current_);
                       if (currentBody_)
                           bodies[*currentUID_] = std::move(*currentBody_);
                       currentBody_.reset();
                   },
                   [this](const FetchFailedEnd& end) {
                       failed.push_back(end);
                       currentBody_.reset();
                       streamKind_.reset();
                   },
                   [](const auto&) {},
               },
               event);
}

void FetchAssembler::applyAttribute(const FetchAttribute& attribute) {
    std::visit(Overloaded{
                   [this](const FlagsAttribute& flags) { current_.flags = flagsOf(flags.flags); },
                   [this](const UIDAttribute& uid) { currentUID_ = uid.uid; },
                   [this](const InternalDateAttribute& internal) { current_.receivedAt = date(internal.date); },
                   [this](const SizeAttribute& size) {
                       current_.size = size.size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                                           ? std::numeric_limits<std::int64_t>::max()
                                           : static_cast<std::int64_t>(size.size);
                   },
                   [this](const BodyStructureAttribute& structure) {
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
    const StreamedSection& kind = *streamKind_;
    // Only the whole message's sections count: a part's or a partial fetch's bytes are not the message.
    if (kind.family == StreamedSection::Family::body && kind.section.part.empty() && !kind.origin) {
        if (kind.section.kind == Section::Kind::complete)
            currentBody_ = streamed_;
        else if (kind.section.kind == Section::Kind::header)
            current_.header = streamed_;
    }
    streamKind_.reset();
}

} // namespace tolmo::imap
