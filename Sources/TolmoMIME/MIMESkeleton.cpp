#include "TolmoMIME/MIMESkeleton.h"

#include <algorithm>

namespace tolmo {

namespace {

bool isBlankLine(ByteView line) {
    const std::string_view text = textOf(line);
    return text == "\n" || text == "\r\n";
}

} // namespace

void MIMESkeleton::append(ByteView bytes) {
    while (!bytes.empty()) {
        const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t('\n'));
        const std::size_t length = end == bytes.end() ? bytes.size() : std::size_t(end - bytes.begin()) + 1;
        addToLine(bytes.first(length));
        if (end != bytes.end())
            endLine();
        bytes = bytes.subspan(length);
    }
}

Bytes MIMESkeleton::finish() {
    if (!line_.empty() || isLong_)
        endLine();
    return std::move(kept_);
}

bool MIMESkeleton::mayKeep(std::size_t bytes) {
    std::size_t& left = place_ == Place::header ? headerLeft_ : bodyLeft_;
    if (bytes > left) {
        left = 0;
        isWhole_ = false;
        return false;
    }
    left -= bytes;
    return true;
}

void MIMESkeleton::keep(ByteView bytes) {
    if (kept_.size() + bytes.size() > budget_.totalBytes) {
        budget_.totalBytes = kept_.size(); // nothing more, not even a shorter line
        isWhole_ = false;
        return;
    }
    kept_.insert(kept_.end(), bytes.begin(), bytes.end());
}

void MIMESkeleton::addToLine(ByteView piece) {
    if (!isLong_) {
        if (line_.size() + piece.size() <= delimiterLineBytes) {
            line_.insert(line_.end(), piece.begin(), piece.end());
            return;
        }
        // Too long to be a delimiter: its start is kept as far as its place's budget reaches (an HTML body
        // may be one line).
        isLong_ = true;
        keepStartOf(line_);
        line_.clear();
    }
    keepStartOf(piece);
}

void MIMESkeleton::keepStartOf(ByteView bytes) {
    std::size_t& left = place_ == Place::header ? headerLeft_ : bodyLeft_;
    const std::size_t taken = std::min(left, bytes.size());
    if (taken < bytes.size())
        isWhole_ = false;
    left -= taken;
    keep(bytes.first(taken));
}

void MIMESkeleton::endLine() {
    if (isLong_) {
        // A line cut short still ends as a line.
        if (!kept_.empty() && kept_.back() != '\n')
            keep(bytesOf("\r\n"));
        isLong_ = false;
        return;
    }
    const ByteView line = line_;
    if (textOf(line).starts_with("--")) {
        // Maybe a delimiter: always kept, and a header block may follow.
        keep(line);
        place_ = Place::header;
        headerLeft_ = budget_.headerBytes;
    } else if (place_ == Place::header && isBlankLine(line)) {
        keep(line);
        place_ = Place::body;
        bodyLeft_ = budget_.bodyBytes;
    } else if (mayKeep(line.size())) {
        keep(line);
    }
    line_.clear();
}

} // namespace tolmo
