#pragma once

#include <string>
#include <vector>

namespace tolmo {

// One server reply: the code of its last line, and the text of every line after its first four characters.
struct SMTPReply {
    int code = 0;
    std::vector<std::string> lines;

    friend bool operator==(const SMTPReply&, const SMTPReply&) = default;
};

} // namespace tolmo
