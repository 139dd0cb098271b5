// The command bar asks for its candidates on every keystroke: the model calls the window's bindings, builds
// a completer over their commands and ranks what fits. Measured over a main window's worth of bar commands
// with 40 folders as the folder values, for lines a user types on the way to a command.
#include "TolmoCommandBar/CommandBarModel.h"
#include "TolmoCommandBar/CommandCatalogue.h"
#include "TolmoCommandBarTests/MainWindowCommands.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace tolmo;
namespace MainWindowCommands = tolmo::testing::MainWindowCommands;

void keystroke(benchmark::State& state, std::string typed) {
    // Unavailable, so that every command candidate carries its reason as most do with no message chosen.
    auto window = MainWindowCommands::bindings([](const AppCommand&) { return "No message is chosen."; });
    if (!CommandCatalogue::admitted(MainWindowCommands::commands()).refused.empty()) {
        state.SkipWithError("a command of the main window is refused");
        return;
    }
    CommandBarModel model([&] { return window; });
    for (auto _ : state) {
        model.setBuffer(typed);
        benchmark::DoNotOptimize(model.candidates());
    }
}

BENCHMARK_CAPTURE(keystroke, empty, std::string());
BENCHMARK_CAPTURE(keystroke, oneLetter, std::string("r"));
BENCHMARK_CAPTURE(keystroke, partialVerb, std::string("arch"));
BENCHMARK_CAPTURE(keystroke, sharedVerbSpace, std::string("open "));
BENCHMARK_CAPTURE(keystroke, objectNoun, std::string("cal"));
BENCHMARK_CAPTURE(keystroke, slotAllFolders, std::string("move "));
BENCHMARK_CAPTURE(keystroke, slotPartialFolder, std::string("move to In"));
BENCHMARK_CAPTURE(keystroke, shorthandAndFolder, std::string("g Proj"));
BENCHMARK_CAPTURE(keystroke, accented, std::string("d\xC3\xA9plac"));
BENCHMARK_CAPTURE(keystroke, nothingMatches, std::string("zzzz"));

void admission(benchmark::State& state) {
    auto commands = MainWindowCommands::commands();
    for (auto _ : state)
        benchmark::DoNotOptimize(CommandCatalogue::admitted(commands));
}
BENCHMARK(admission);

} // namespace
