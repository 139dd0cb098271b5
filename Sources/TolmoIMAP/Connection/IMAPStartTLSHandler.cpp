/*
 * Takes a plain connection from the server's greeting to the point where TLS can begin. read is a
 * state machine without any input or output of its own: it parses bytes, moves step_ forward and
 * reports in a Reading what to do next. negotiate owns the channel and acts on each Reading: it
 * writes the command, raises the failure or switches to TLS. step_ never goes back, so one handler
 * serves one negotiation.
 */
#include "TolmoIMAP/Connection/IMAPStartTLSHandler.h"

#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoIMAP/WireReader.h"
#include "TolmoTransport/StartTLSSwitch.h"

#include <algorithm>
#include <boost/system/system_error.hpp>

namespace tolmo::imap {

namespace {

// readCapability and readStartTLS recognise their answers by the tags S1 and S2, so a tag changes
// in both places or in neither.
const std::string_view capabilityCommand = "S1 CAPABILITY\r\n";
const std::string_view startTLSCommand = "S2 STARTTLS\r\n";

// Capability names are case-insensitive, and askForTLS compares with an upper-case word.
std::vector<std::string> upperNames(const std::vector<std::string>& names) {
    std::vector<std::string> upper;
    for (const auto& name : names)
        upper.push_back(wire::upper(name));
    return upper;
}

template <class Error> std::exception_ptr failureOf(Error error) {
    return std::make_exception_ptr(std::move(error));
}

} // namespace

// Reads may split the stream anywhere, since parser_ keeps unfinished input between calls. For "S2
// OK go\r\nXY" the answer is complete at index 9, and "XY" becomes the leftover without passing
// through the parser.
IMAPStartTLSHandler::Reading IMAPStartTLSHandler::read(std::span<const std::uint8_t> bytes) {
    Reading reading;
    std::vector<Response> responses;
    // One byte at a time, so that what follows the go-ahead is known to the byte.
    for (std::size_t at = 0; at < bytes.size() && step_ != Step::done; ++at) {
        parser_.feed(bytes.subspan(at, 1), responses);
        for (const auto& response : responses)
            if (step_ != Step::done)
                handle(response, reading, bytes.subspan(at + 1));
        responses.clear();
    }
    return reading;
}

void IMAPStartTLSHandler::handle(const Response& response, Reading& reading,
                                 std::span<const std::uint8_t> rest) {
    // An unreadable response or a continuation request fails in any step: neither command sent
    // here has a part that waits for a "+".
    if (const auto* error = std::get_if<ParseError>(&response)) {
        fail(
            failureOf(IMAPSessionError::commandFailed("an unreadable response before TLS: " + error->reason)),
            reading);
        return;
    }
    if (std::holds_alternative<ContinuationRequest>(response)) {
        fail(failureOf(IMAPSessionError::commandFailed("an unexpected continuation before TLS")), reading);
        return;
    }
    switch (step_) {
    case Step::greeting:
        readGreeting(response, reading);
        break;
    case Step::capability:
        readCapability(response, reading);
        break;
    case Step::startTLS:
        readStartTLS(response, reading, rest);
        break;
    case Step::done:
        break;
    }
}

// Anything but an untagged OK is refused. That includes PREAUTH, because STARTTLS is allowed only
// before authentication.
void IMAPStartTLSHandler::readGreeting(const Response& response, Reading& reading) {
    const auto* greeting = std::get_if<UntaggedStatus>(&response);
    if (!greeting || greeting->status != Status::ok) {
        fail(failureOf(IMAPSessionError::greetingRefused(errorText(response))), reading);
        return;
    }
    // A capability list inside the greeting saves the CAPABILITY round trip.
    if (greeting->text.code)
        if (const auto* code = std::get_if<CapabilityCode>(&*greeting->text.code)) {
            askForTLS(upperNames(code->names), reading);
            return;
        }
    step_ = Step::capability;
    heard_.clear();
    // Appended, not assigned: one read may hold responses that call for both commands.
    reading.toSend.insert(reading.toSend.end(), capabilityCommand.begin(), capabilityCommand.end());
}

void IMAPStartTLSHandler::readCapability(const Response& response, Reading& reading) {
    if (const auto* capability = std::get_if<CapabilityResponse>(&response)) {
        heard_ = upperNames(capability->names); // a later list replaces an earlier one
        return;
    }
    // Other responses are passed over until the tagged answer comes. If no list came before its
    // OK, heard_ is empty and askForTLS fails.
    const auto* tagged = std::get_if<TaggedResponse>(&response);
    if (!tagged || tagged->tag != "S1")
        return;
    if (tagged->status == Status::ok)
        askForTLS(heard_, reading);
    else
        fail(failureOf(IMAPSessionError::commandFailed(statusText(*tagged))), reading);
}

void IMAPStartTLSHandler::askForTLS(const std::vector<std::string>& announced, Reading& reading) {
    if (std::find(announced.begin(), announced.end(), "STARTTLS") == announced.end()) {
        fail(failureOf(IMAPSessionError::startTLSUnavailable()), reading);
        return;
    }
    step_ = Step::startTLS;
    reading.toSend.insert(reading.toSend.end(), startTLSCommand.begin(), startTLSCommand.end());
}

void IMAPStartTLSHandler::readStartTLS(const Response& response, Reading& reading,
                                       std::span<const std::uint8_t> rest) {
    const auto* tagged = std::get_if<TaggedResponse>(&response);
    if (!tagged || tagged->tag != "S2")
        return;
    if (tagged->status != Status::ok) {
        fail(failureOf(IMAPSessionError::startTLSUnavailable()), reading);
        return;
    }
    // With the step done, read stops parsing; the rest of this read goes to switchToTLS as it
    // came.
    step_ = Step::done;
    reading.secureNow = true;
    reading.leftover.assign(rest.begin(), rest.end());
}

// The first outcome stands: once the step is done, a later error changes nothing.
void IMAPStartTLSHandler::fail(std::exception_ptr error, Reading& reading) {
    if (step_ == Step::done)
        return;
    step_ = Step::done;
    reading.failure = std::move(error);
}

boost::asio::awaitable<void> IMAPStartTLSHandler::negotiate(NetworkChannel& channel, TLSClient tls,
                                                            std::string serverHostname,
                                                            TransportTimeout& timeout) {
    IMAPStartTLSHandler handler;
    std::vector<std::uint8_t> buffer(16 * 1024);
    std::exception_ptr failure;
    try {
        for (;;) {
            std::size_t count;
            try {
                // Errors of the channel become connection failures here, and the outer catch then
                // handles them like any other.
                count = co_await channel.readSome(buffer);
            } catch (const boost::system::system_error& error) {
                if (isEndOfStream(error.code()))
                    throw IMAPConnectionFailure::closed();
                throw IMAPConnectionFailure::broken(error.code().message());
            }
            auto reading = handler.read(std::span(buffer.data(), count));
            // Sending comes before the check for failure, so a greeting followed by an unreadable
            // line in the same read still sends "S1 CAPABILITY" before the error is raised.
            if (!reading.toSend.empty()) {
                // A new phase owes its answer from now; what trickles in meanwhile moves nothing.
                timeout.start();
                try {
                    co_await channel.write(reading.toSend);
                } catch (const boost::system::system_error& error) {
                    throw IMAPConnectionFailure::broken(error.code().message());
                }
            }
            if (reading.failure)
                std::rethrow_exception(reading.failure);
            // Without a failure or a go-ahead the loop reads on, as the server's answer is not
            // complete yet.
            if (reading.secureNow) {
                timeout.start(); // the handshake has its own bound
                co_await StartTLSSwitch::switchToTLS(channel, reading.leftover, std::move(tls),
                                                     std::move(serverHostname));
                timeout.stop();
                co_return;
            }
        }
    } catch (...) {
        // Only stored here, so that every failure, cancellation included, takes the same way out:
        // the timeout is stopped and the channel closed before the caller sees the error.
        failure = std::current_exception();
    }
    timeout.stop();
    channel.close();
    std::rethrow_exception(failure);
}

} // namespace tolmo::imap
