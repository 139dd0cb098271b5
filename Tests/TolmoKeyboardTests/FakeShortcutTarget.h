#pragma once

#include "TolmoCommon/Keyboard/ShortcutTarget.h"

#include <set>
#include <string>
#include <vector>

namespace tolmo::testing {

// A window's commands as a test declares them, recording every action taken on it.
class FakeShortcutTarget : public ShortcutTarget {
public:
    ShortcutScope scopes = ShortcutScope::global;
    bool bar = true;
    std::set<std::string> declared, runnable, fitting;
    // The command becomes unavailable between judging and running.
    bool refusesRun = false;
    // The bar has no binding for a seeded command.
    bool refusesSeed = false;

    std::vector<std::string> ran, seeded, typed;
    mutable int questions = 0;

    ShortcutScope shortcutScopes() const override { return scopes; }
    bool hasCommandBar() const override { return bar; }
    bool declares(const CommandID& id) const override { return ++questions, declared.contains(id.rawValue); }
    bool canRun(const CommandID& id) const override { return ++questions, runnable.contains(id.rawValue); }
    bool fits(const CommandID& id) const override { return ++questions, fitting.contains(id.rawValue); }

    bool run(const CommandID& id, const CommandArguments&) override {
        if (refusesRun)
            return false;
        ran.push_back(id.rawValue);
        return true;
    }
    bool openBarSeeding(const CommandID& id, const std::vector<std::string>&) override {
        if (refusesSeed)
            return false;
        seeded.push_back(id.rawValue);
        return true;
    }
    bool openBarTyping(std::string_view text) override {
        if (!bar)
            return false;
        typed.emplace_back(text);
        return true;
    }

    bool actedOnNothing() const { return ran.empty() && seeded.empty() && typed.empty(); }
};

} // namespace tolmo::testing
