// An account's rows rebuilt from its tree of message files: 10,000 or 100,000 files in ten folders, none of
// them or half of them hard links of a file in another folder (a message in two folders).
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoTestSupport/RunAwaitable.h"
#include "TolmoTestSupport/TemporaryDirectory.h"
#include "TolmoTestSupport/BenchmarkSize.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

constexpr int folderCount = 10;

using tolmo::testing::runAwaitable;
using tolmo::testing::TemporaryDirectory;

// The header fields the rebuild needs, read plainly: the parser has benchmarks of its own, and this one
// measures what the store does around it.
std::optional<std::string> field(std::string_view text, std::string_view name) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find("\r\n", at), text.size());
        const std::string_view line = text.substr(at, end - at);
        if (line.empty())
            break;
        if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':')
            return std::string(line.substr(name.size() + 2));
        at = end + 2;
    }
    return std::nullopt;
}

tolmo::MessageHeaderFields readHeaders(std::span<const std::uint8_t> bytes, std::atomic<long>& reads) {
    ++reads;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    tolmo::MessageHeaderFields fields;
    fields.messageIDHeader = field(text, "Message-ID");
    fields.subject = field(text, "Subject").value_or("");
    fields.senderAddress = field(text, "From").value_or("");
    fields.recipients = field(text, "To").value_or("");
    return fields;
}

// Appended, not `"..." + std::to_string(...)`, which g++ 12 warns about wrongly at -O2 (-Wrestrict).
std::string folderName(int f) {
    std::string name = "Folder ";
    name += std::to_string(f);
    return name;
}

// An account whose tree holds `fileCount` message files, every other one whole; with `halfLinked`, the files
// of the second half of the folders are links of those in the first.
struct Tree {
    TemporaryDirectory scratch;
    tolmo::MailTree tree{scratch.path() / tolmo::MailTree::rootName};
    std::unique_ptr<tolmo::MailDatabase> database =
        std::make_unique<tolmo::MailDatabase>(scratch.path() / "mail.sqlite", tree);
    tolmo::MailStore store{*database, tree};
    std::int64_t account = *runAwaitable(store.addAccount(tolmo::AccountRecord::gmail("me@x.org", 0))).id;

    Tree(int fileCount, bool halfLinked) {
        const int perFolder = fileCount / folderCount;
        for (int f = 0; f < folderCount; ++f) {
            const tolmo::MailTree::Folder folder{"me@x.org", folderName(f)};
            tree.makeFolder(folder, {folderName(f), 1000 + f});
            const bool linking = halfLinked && f >= folderCount / 2;
            for (int uid = 1; uid <= perFolder; ++uid) {
                const bool whole = uid % 2 == 0;
                const fs::path file = tree.fileURL({folder, uid}, !whole);
                if (linking) {
                    fs::create_hard_link(
                        tree.fileURL({{"me@x.org", folderName(f - folderCount / 2)}, uid}, !whole), file);
                    continue;
                }
                std::ofstream(file, std::ios::binary)
                    << "From: ann@x.org\r\nTo: me@x.org\r\nSubject: Message " << f << "." << uid
                    << "\r\nMessage-ID: <" << f << "." << uid
                    << "@x.org>\r\nDate: Thu, 1 Jan 2026 10:00:00 +0000\r\n\r\n"
                    << (whole ? std::string(2000, 'x') + "\r\n" : "");
            }
        }
    }
};

void RebuildAccount(benchmark::State& state) {
    const int fileCount = int(state.range(0));
    const bool halfLinked = state.range(1) != 0;
    Tree tree(fileCount, halfLinked);
    std::atomic<long> reads = 0;
    const tolmo::MailRebuild::HeaderReader reader = [&reads](std::span<const std::uint8_t> bytes) {
        return readHeaders(bytes, reads);
    };
    for (auto _ : state)
        runAwaitable(tree.store.rebuildAccount(tree.account, reader));
    state.counters["files/s"] =
        benchmark::Counter(double(fileCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["reads per file"] = double(reads) / double(state.iterations()) / fileCount;
}

BENCHMARK(RebuildAccount)
    ->ArgNames({"files", "halfLinked"})
    ->Args({tolmo::testing::benchmarkSize(10'000), 0})
    ->Args({tolmo::testing::benchmarkSize(10'000), 1})
    ->Args({tolmo::testing::benchmarkSize(100'000), 0})
    ->Args({tolmo::testing::benchmarkSize(100'000), 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
