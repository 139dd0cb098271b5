// Every key-down of the application takes the key road, and every lookup on it rebuilds the window's whole
// command list (so availability is always that of the moment): a press that nothing owns, Delete where the
// chosen message is out of view, the down arrow stepping through the list, and Ctrl+K opening the bar,
// with the shipped shortcuts and a mail table of the shipped size.

#include "TolmoCommon/Keyboard/NamedKeys.h"
#include "TolmoShell/DefaultShortcuts.h"
#include "TolmoShell/KeyMonitor.h"
#include "TolmoShell/WindowCommands.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <benchmark/benchmark.h>
#include <string>
#include <syslog.h>
#include <vector>

namespace {

using namespace tolmo;
using Modifiers = KeyChord::Modifiers;

class Appearance final : public ApplicationAppearance {
public:
    void set(std::optional<tolmo::Appearance>) override {}
    tolmo::Appearance effective() const override { return tolmo::Appearance::light; }
};

// Fourteen commands on the chosen message and its folders, as the mail table has.
std::vector<CommandBinding> mailTable() {
    const char* ids[] = {"mail.get",       "folder.open",     "folder.rebuild", "message.load",
                         "message.read",   "message.unread",  "message.flag",   "message.unflag",
                         "message.delete", "message.archive", "message.move",   "move.undo",
                         "message.next",   "message.previous"};
    std::vector<CommandBinding> bindings;
    int n = 0;
    for (const char* id : ids) {
        CommandBinding::Options options;
        if (std::string(id).ends_with("next") || std::string(id).ends_with("previous"))
            options.reach = CommandBinding::Reach::keysOnly;
        bindings.emplace_back(
            AppCommand{CommandID(id), "verb" + std::to_string(n++), std::nullopt, {}, {}, id, {}},
            [](const CommandArguments&) {}, options);
    }
    return bindings;
}

struct Road {
    Road() { commands->start(); }
    testing::TemporaryDirectory folder;
    SettingsStore settings = SettingsStore::open(folder.path() / "defaults.json");
    ShellState shell{settings, ShellSurface::allIDs()};
    ThemeController theme{settings, std::make_shared<Appearance>()};
    std::shared_ptr<WindowCommands> commands =
        WindowCommands::make({shell,
                              theme,
                              nullptr,
                              {[](std::function<void()>) { return mailTable(); }, {}, {}},
                              [] { return true; },
                              [] { return false; },
                              [](const std::string&) {},
                              {},
                              {},
                              {},
                              {}},
                             Log("WindowCommands", Log::Destination::unifiedLogOnly()));
    ShortcutRegistry registry{DefaultShortcuts::bindings(commands), DefaultShortcuts::systemShortcuts(),
                              settings};
    ShortcutCapture capture;
    KeyMonitor monitor{registry, capture, commands};
};

void press(benchmark::State& state, KeyPress key, ViewKind view) {
    Road road;
    road.commands->show(view);
    const KeyMonitor::Window window{road.commands.get(), false, true};
    for (auto _ : state) {
        benchmark::DoNotOptimize(road.monitor.handle(key, window));
        road.commands->setBarOpen(false);
    }
}

BENCHMARK_CAPTURE(press, unowned, KeyPress::ofScalar('x', Modifiers::option), ViewKind::mail);
BENCHMARK_CAPTURE(press, deleteOutOfView, KeyPress::ofScalar(SpecialKeyScalar::deleteForward, Modifiers()),
                  ViewKind::tasks);
BENCHMARK_CAPTURE(press, downArrow, KeyPress::ofScalar(SpecialKeyScalar::downArrow, Modifiers()),
                  ViewKind::mail);
BENCHMARK_CAPTURE(press, openBar, KeyPress::ofScalar('k', Modifiers::command), ViewKind::mail);

} // namespace
