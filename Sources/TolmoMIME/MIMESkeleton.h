#pragma once

#include "TolmoMIME/Bytes.h"
#include "TolmoMIME/MIMEPart.h"

#include <cstddef>

namespace tolmo {

// A message's bytes with each part's body cut to a budget and the rest kept: every header block and every
// line that may be a boundary delimiter. Parsed, the skeleton gives the same part tree, types, names and
// dispositions as the whole message, and the start of every body, for what the skeleton holds rather than
// what the message weighs; a message within the budgets is its own skeleton. Fed in chunks of any size.
class MIMESkeleton {
public:
    struct Budget {
        // Kept of each part's body: whole lines, and the start of a long one.
        std::size_t bodyBytes = 1024 * 1024;
        // Kept of each header block, as much as the parser reads.
        std::size_t headerBytes = MIMEPart::maxHeaderBytes;
        // Of the whole skeleton: past it nothing more is kept.
        std::size_t totalBytes = 16 * 1024 * 1024;
    };

    MIMESkeleton() = default;
    explicit MIMESkeleton(Budget budget) : budget_(budget) {}

    void append(ByteView bytes);
    // The skeleton of what was appended, its last line included.
    Bytes finish();
    // Whether nothing was left out so far.
    bool isWhole() const { return isWhole_; }

private:
    // A delimiter line is short: its boundary has at most 70 characters, so a longer line is none.
    static constexpr std::size_t delimiterLineBytes = 1000;
    enum class Place { header, body };

    void addToLine(ByteView piece);
    void endLine();
    // Whether a line of this place may still be kept; counts it against its budget when it is.
    bool mayKeep(std::size_t bytes);
    // As much of the bytes as the place's budget still takes.
    void keepStartOf(ByteView bytes);
    void keep(ByteView bytes);

    Budget budget_;
    Bytes kept_;
    Bytes line_;          // the line being read, while it is short
    bool isLong_ = false; // the line being read passed delimiterLineBytes
    Place place_ = Place::header;
    std::size_t headerLeft_ = budget_.headerBytes;
    std::size_t bodyLeft_ = 0;
    bool isWhole_ = true;
};

} // namespace tolmo
