// Sending a large attachment: building the message (base64 of the file, quoted-printable of the body) and
// dot-stuffing it for the data phase, in bytes of output per second.
#include "TolmoMIME/Building/MessageBuilder.h"
#include "TolmoSMTP/SMTPClient.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace tolmo;

// 10 MiB is 10,485,760 bytes, which base64 turns into 13,981,016 characters before any line breaks
// are added.
constexpr std::size_t attachmentBytes = 10 * 1024 * 1024;

OutgoingMessage messageWithLargeAttachment() {
    OutgoingMessage message;
    message.from = MailAddress(std::string("Sender"), "sender@example.com");
    message.to = {MailAddress(std::nullopt, "recipient@example.org")};
    message.subject = "The quarterly figures";
    message.html = "<p>Here are the figures.</p>";
    message.date = std::chrono::system_clock::now();
    message.messageID = "<benchmark@example.com>";
    Bytes data(attachmentBytes);
    // The fixed seed gives the same bytes on every run, so timings of different runs compare like
    // with like.
    std::mt19937 random(7);
    for (auto& byte : data)
        byte = static_cast<std::uint8_t>(random());
    message.attachments = {{"figures.bin", "application/octet-stream", std::move(data)}};
    return message;
}

// The message is made once, outside the timed loop, so filling the attachment is not counted.
void buildMessage(benchmark::State& state) {
    auto message = messageWithLargeAttachment();
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = MessageBuilder::build(message, "0D9F5D2E-3C1B-4F6A-9E2D-7A1B2C3D4E5F");
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    // The rate counts the built message's bytes, not the attachment's; one size stands for all
    // iterations because each builds from the same input.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(buildMessage)->Unit(benchmark::kMillisecond);

void dotStuffMessage(benchmark::State& state) {
    auto bytes = MessageBuilder::build(messageWithLargeAttachment(), "0D9F5D2E-3C1B-4F6A-9E2D-7A1B2C3D4E5F");
    for (auto _ : state) {
        auto data = SMTPClient::dotStuffed(bytes);
        benchmark::DoNotOptimize(data.data());
    }
    // The rate counts the bytes handed to dotStuffed, before it adds any dots.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(dotStuffMessage)->Unit(benchmark::kMillisecond);

} // namespace
