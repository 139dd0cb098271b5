#pragma once

#include "TolmoMail/Viewer/MessageContent.h"
#include "TolmoStore/MessageEntry.h"

#include <memory>
#include <optional>
#include <string>

namespace tolmo {

// What the reading pane shows: nothing, the selected message being read, its content, or the sentence
// that stands in for it. The entry is the list's row as it was when the message was selected.
class ReadingState {
public:
    enum class Kind { loading, showing, failed, nothingSelected };

    static ReadingState loading(MessageEntry entry) { return {Kind::loading, std::move(entry), nullptr, {}}; }
    static ReadingState showing(MessageEntry entry, std::shared_ptr<const MessageContent> content) {
        return {Kind::showing, std::move(entry), std::move(content), {}};
    }
    static ReadingState failed(MessageEntry entry, std::string sentence) {
        return {Kind::failed, std::move(entry), nullptr, std::move(sentence)};
    }
    static ReadingState nothingSelected() { return {Kind::nothingSelected, std::nullopt, nullptr, {}}; }

    Kind kind() const { return kind_; }
    // Present unless nothing is selected.
    const std::optional<MessageEntry>& entry() const { return entry_; }
    // Present while showing.
    const MessageContent* content() const { return content_.get(); }
    // The failure's sentence; empty unless failed.
    const std::string& sentence() const { return sentence_; }

    friend bool operator==(const ReadingState& a, const ReadingState& b) {
        const bool sameContent =
            a.content_ == b.content_ || (a.content_ && b.content_ && *a.content_ == *b.content_);
        return a.kind_ == b.kind_ && a.entry_ == b.entry_ && sameContent && a.sentence_ == b.sentence_;
    }

private:
    ReadingState(Kind kind, std::optional<MessageEntry> entry, std::shared_ptr<const MessageContent> content,
                 std::string sentence)
        : kind_(kind), entry_(std::move(entry)), content_(std::move(content)),
          sentence_(std::move(sentence)) {}

    Kind kind_;
    std::optional<MessageEntry> entry_;
    std::shared_ptr<const MessageContent> content_; // shared: a page can be megabytes
    std::string sentence_;
};

} // namespace tolmo
