#pragma once

#include "TolmoIMAP/Command.h"
#include "TolmoIMAP/Response.h"
#include "TolmoIMAP/Server/BodySink.h"
#include "TolmoIMAP/Server/MailServerValues.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tolmo::imap {

// Turns the FETCH events of one UID FETCH into messages, and streams whole-message bodies into a sink. Made
// before the command is sent, from the command itself, fed only that command's events, read after its tagged
// OK.
//
// A server may send other FETCH responses while the command runs: a flag change another client made
// ("* 4 FETCH (UID 9 FLAGS (\Seen) MODSEQ (51))"), or a message's answer in several responses. So answers
// are gathered by UID, and a message counts once what it gathered carries the section the command asked
// for (the Gmail message id, for a command that asks for that but no section); before that it is only a flag
// update, which changes nothing but the flags of that message if it comes to count. An answer for a UID
// outside the command's set, or without a UID, is not the command's at all. A response the parser could not
// read whole is not taken: it goes to `failed`, for the caller to log, and that message is passed over.
//
// A body is handed to the sink chunk by chunk as the parser reads it, and kept at the end of its answer when
// that answer names an asked UID; without a sink, bodies are passed over.
struct FetchAssembler {
    std::vector<FetchedMessage> messages; // in the order they came to count
    std::set<std::int64_t> keptBodies;    // the UIDs whose body the sink was told to keep
    std::vector<FetchFailedEnd> failed;

    // Every answer that names a UID counts.
    explicit FetchAssembler(BodySink* sink = nullptr) : sink_(sink) {}
    explicit FetchAssembler(const UIDFetchCommand& command, BodySink* sink = nullptr);

    void apply(const Response& event);

    // An INTERNALDATE as the instant it names; none when it names no date the time point can hold.
    static std::optional<std::chrono::system_clock::time_point> date(const InternalDate& date);

private:
    // What one response, or all responses of one UID so far, carried.
    struct Carried {
        bool flags = false;
        bool size = false;
        bool header = false;
        bool body = false;
        Carried& operator|=(const Carried& other);
    };
    struct Gathered {
        FetchedMessage message;
        Carried carried;
    };

    std::optional<SequenceSet> asked_; // none: every UID
    Carried needed_;
    bool needsGmailID_ = false;

    FetchedMessage current_;
    Carried carried_;
    std::optional<std::int64_t> currentUID_;
    std::optional<StreamedSection> streamKind_;
    bool streamsBody_ = false; // the section being read is the whole message, going to the sink
    Bytes streamed_;           // any other section being read
    BodySink* sink_ = nullptr;

    std::map<std::int64_t, Gathered> waiting_;    // UIDs whose answers do not count yet
    std::map<std::int64_t, std::size_t> counted_; // UID to its place in `messages`

    void applyAttribute(const FetchAttribute& attribute);
    void endSection();
    void endMessage();
    bool isAsked(std::int64_t uid) const;
    bool counts(const Gathered& gathered) const;
    // The current response's attributes laid over what earlier responses gave for the UID.
    void gather(FetchedMessage& into) const;
};

} // namespace tolmo::imap
