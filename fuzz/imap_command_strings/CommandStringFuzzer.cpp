// The encoder's string forms for any bytes: a NUL is refused, and everything else goes out in a form
// that a reader of the IMAP grammar reads back as exactly the same bytes, so no input can end a command
// early or add one.

#include "TolmoIMAP/CommandEncoder.h"
#include "TolmoIMAP/IMAPError.h"
#include "TolmoIMAP/ResponseParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace tolmo::imap;

namespace {

// The bytes between the command's known start and end, as the server would see them.
std::string middle(const WireForm& form, std::string_view prefix, std::string_view suffix) {
    std::string wire = textOf(joined(form));
    if (!wire.starts_with(prefix) || !wire.ends_with(suffix))
        __builtin_trap();
    return wire.substr(prefix.size(), wire.size() - prefix.size() - suffix.size());
}

// Parses one server line and returns the mailbox it names.
template <typename T> Bytes readBack(const std::string& line) {
    ResponseParser parser;
    auto responses = parser.feed(spanOf(line));
    if (responses.size() != 1)
        __builtin_trap();
    const T* value = std::get_if<T>(&responses[0]);
    if (!value)
        __builtin_trap();
    return value->mailbox;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4000)
        return 0; // the parser's literal limit
    Bytes value(data, data + size);
    bool hasNul = std::find(value.begin(), value.end(), 0) != value.end();
    for (LiteralMode mode : {LiteralMode::synchronising, LiteralMode::nonSynchronising}) {
        CommandEncoder encoder(mode);
        try {
            WireForm status =
                encoder.encode(TaggedCommand{"A1", StatusCommand{value, {StatusItem::messages}}});
            if (hasNul)
                __builtin_trap();
            // Only a literal header may make the client wait, and only at the end of a piece.
            for (std::size_t i = 0; i + 1 < status.size(); ++i)
                if (!status[i].awaitsContinuation || !textOf(status[i].bytes).ends_with("}\r\n"))
                    __builtin_trap();
            std::string name = middle(status, "A1 STATUS ", " (MESSAGES)\r\n");
            if (readBack<StatusResponse>("* STATUS " + name + " (MESSAGES 1)\r\n") != value)
                __builtin_trap();

            WireForm list = encoder.encode(TaggedCommand{"A2", ListCommand{{}, value, {}}});
            std::string pattern = middle(list, "A2 LIST \"\" ", "\r\n");
            if (readBack<ListResponse>("* LIST () \"/\" " + pattern + "\r\n") != value)
                __builtin_trap();

            encoder.encode(TaggedCommand{"A3", LoginCommand{textOf(value), textOf(value)}});
        } catch (const IMAPEncodingError&) {
            if (!hasNul)
                __builtin_trap();
        }
    }
    return 0;
}
