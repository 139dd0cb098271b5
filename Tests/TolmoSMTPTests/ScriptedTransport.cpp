/*
 * Plays the server's half of an SMTP conversation from a list of steps, with one position in the
 * list shared by reads and writes. Client writes are compared with the step at that position,
 * while reads feed server lines to an SMTPReplyReader until it yields a whole reply. Steps played
 * are copied to the transcript as they pass.
 */
#include "ScriptedTransport.h"

#include "TolmoSMTP/SMTPReplyReader.h"
#include "TolmoSMTP/SMTPTransportError.h"

namespace tolmo::testing {

ScriptedTransport::ScriptedTransport(std::vector<std::string> script) : script_(std::move(script)) {}

bool ScriptedTransport::dropped() {
    if (next_ < script_.size() && script_[next_] == "X") {
        transcript.push_back("X");
        // One past the end means dropped, while exactly the size means played out, so a later call
        // records no second "X".
        next_ = script_.size() + 1;
    }
    return next_ > script_.size();
}

void ScriptedTransport::expectClientStep(const std::string& step) {
    if (dropped())
        throw SMTPTransportError::closed();
    transcript.push_back(step);
    if (next_ == script_.size() || script_[next_] != step) {
        next_ = script_.size() + 1; // an unexpected line ends the conversation
        throw SMTPTransportError::closed();
    }
    ++next_;
}

boost::asio::awaitable<void> ScriptedTransport::sendLine(std::string line) {
    expectClientStep("C: " + line);
    co_return;
}

boost::asio::awaitable<void> ScriptedTransport::sendBytes(std::span<const std::uint8_t> bytes) {
    expectClientStep("D: " + std::string(bytes.begin(), bytes.end()));
    co_return;
}

boost::asio::awaitable<SMTPReply> ScriptedTransport::readReply() {
    SMTPReplyReader reader;
    for (;;) {
        if (dropped() || next_ == script_.size())
            throw SMTPTransportError::closed();
        const auto& step = script_[next_];
        if (step.rfind("S: ", 0) != 0)
            throw SMTPTransportError::failed("The script expected the client to write.");
        transcript.push_back(step);
        ++next_;
        reader.append(step.substr(3) + "\r\n");
        if (auto reply = reader.nextReply())
            co_return *reply;
    }
}

} // namespace tolmo::testing
