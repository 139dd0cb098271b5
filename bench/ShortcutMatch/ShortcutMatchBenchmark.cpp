// The matcher runs on every key-down of every window: one pass over a table of the shipped size (80
// bindings of two chords each) for a press that selects nothing, a letter with command that selects one
// binding, a symbol, and a non-ASCII character, with and without the focus in text.
#include "TolmoCommon/Keyboard/ShortcutMatcher.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

using Modifiers = tolmo::KeyChord::Modifiers;
using Key = tolmo::KeyChord::Key;

std::vector<tolmo::ShortcutBinding> table() {
    std::vector<tolmo::ShortcutBinding> bindings;
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < 80; ++i) {
        auto key = Key::character(letters[i % letters.size()]);
        Modifiers first = i < 36 ? Modifiers::command : Modifiers::command | Modifiers::shift;
        std::vector<tolmo::KeyChord> chords{
            {key, first}, {i % 3 ? key : Key::symbol("/"), i < 40 ? Modifiers() : Modifiers::control}};
        bindings.push_back({"binding." + std::to_string(i), "A binding",
                            tolmo::ShortcutBinding::Group::general,
                            i % 2 ? tolmo::ShortcutScope::mailList : tolmo::ShortcutScope::global,
                            tolmo::ShortcutAction::Run{tolmo::CommandID("command." + std::to_string(i))},
                            std::move(chords)});
    }
    return bindings;
}

void match(benchmark::State& state, tolmo::KeyPress press, bool textFocused) {
    auto bindings = table();
    auto scopes = tolmo::ShortcutScope::global | tolmo::ShortcutScope::mailList;
    for (auto _ : state)
        benchmark::DoNotOptimize(tolmo::ShortcutMatcher::bindings(press, bindings, scopes, textFocused));
}

BENCHMARK_CAPTURE(match, nothing, tolmo::KeyPress{std::string("x"), Modifiers::option}, false);
BENCHMARK_CAPTURE(match, commandLetter, tolmo::KeyPress{std::string("k"), Modifiers::command}, false);
BENCHMARK_CAPTURE(match, commandLetterInText, tolmo::KeyPress{std::string("k"), Modifiers::command}, true);
BENCHMARK_CAPTURE(match, symbol, tolmo::KeyPress{std::string("/"), Modifiers::shift}, false);
BENCHMARK_CAPTURE(match, accented, tolmo::KeyPress{std::string("\xC3\xA9"), Modifiers()}, false);

} // namespace
