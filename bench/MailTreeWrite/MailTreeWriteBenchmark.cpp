// Storing messages in the mail tree: each message staged once, flushed, and hard-linked into two folders,
// beside loops that write the same bytes into every file themselves. The ratio of the first to the others is
// the price of never showing a torn file and of keeping one file per message.
#include "TolmoStore/MailTree.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/TemporaryDirectory.h"
#include "TolmoTestSupport/BenchmarkSize.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const int messageCount = tolmo::testing::benchmarkSize(10'000);
constexpr std::size_t messageSize = 20 * 1024;
const std::vector<std::string> folders = {"INBOX", "[Gmail]_All Mail"};

using tolmo::testing::TemporaryDirectory;

std::vector<std::uint8_t> message() {
    std::vector<std::uint8_t> bytes(messageSize);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>('a' + i % 26);
    return bytes;
}

void StageAndLink(benchmark::State& state) {
    const auto bytes = message();
    for (auto _ : state) {
        state.PauseTiming();
        auto scratch = std::make_unique<TemporaryDirectory>();
        const tolmo::MailTree tree(scratch->path() / tolmo::MailTree::rootName);
        state.ResumeTiming();
        for (int uid = 1; uid <= messageCount; ++uid) {
            std::vector<tolmo::MailTree::Placement> placements;
            for (const std::string& folder : folders)
                placements.push_back({{"me@x.org", folder}, uid});
            tree.write(bytes, false, placements);
        }
        state.PauseTiming();
        scratch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * messageCount);
}

// The same bytes written into each folder's file by a plain loop, optionally flushed file by file.
void WriteEveryFile(benchmark::State& state) {
    const bool flush = state.range(0) != 0;
    const auto bytes = message();
    for (auto _ : state) {
        state.PauseTiming();
        auto scratch = std::make_unique<TemporaryDirectory>();
        std::vector<fs::path> directories;
        for (const std::string& folder : folders) {
            directories.push_back(scratch->path() / folder);
            fs::create_directories(directories.back());
        }
        state.ResumeTiming();
        for (int uid = 1; uid <= messageCount; ++uid) {
            for (const fs::path& directory : directories) {
                tolmo::testing::writeFilePlainly(directory / (std::to_string(uid) + ".eml"), bytes, flush);
            }
        }
        state.PauseTiming();
        scratch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * messageCount);
}

BENCHMARK(StageAndLink)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(WriteEveryFile)
    ->ArgName("flushed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace
