#pragma once

// The main window's commands over a small mail table and a composer-opening table standing in for the
// modules that own them, with the shipped shortcuts in a registry: what the key road, the toolbar and
// the menus act on.

#include "ShellTestSupport.h"
#include "TolmoCommon/Keyboard/ShortcutCapture.h"
#include "TolmoCommon/Keyboard/ShortcutRegistry.h"
#include "TolmoShell/DefaultShortcuts.h"
#include "TolmoShell/WindowCommands.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tolmo::testing {

struct FakeAppearance : ApplicationAppearance {
    void set(std::optional<Appearance> appearance) override {
        applied.push_back(appearance);
        effectiveNow = appearance.value_or(desktop);
    }
    Appearance effective() const override { return effectiveNow; }
    Appearance desktop = Appearance::light;
    Appearance effectiveNow = Appearance::light;
    std::vector<std::optional<Appearance>> applied;
};

struct FakeSettingsNavigation : SettingsNavigation {
    void show(std::string_view section) override { shown.emplace_back(section); }
    bool back() override {
        const bool had = subPageOpen;
        subPageOpen = false;
        return had;
    }
    void closeSubPage() override { subPageOpen = false; }
    std::vector<std::string> shown;
    bool subPageOpen = false;
};

struct WindowFixture {
    WindowFixture();

    // How often each command of the stand-in tables ran.
    int runs(const std::string& id) const {
        auto found = ran.find(id);
        return found == ran.end() ? 0 : found->second;
    }
    void choose(ViewKind view) { commands->show(view); }

    ScratchSettings scratch;
    ShellState shell{scratch.settings, ShellSurface::allIDs()};
    std::shared_ptr<FakeAppearance> appearance = std::make_shared<FakeAppearance>();
    ThemeController theme{scratch.settings, appearance};
    std::shared_ptr<FakeSettingsNavigation> navigation = std::make_shared<FakeSettingsNavigation>();
    bool selection = true;
    bool unread = false; // whether the chosen message is unread: "message.read" fits, else "message.unread"
    bool syncing = false;
    std::vector<std::string> toasts;
    std::map<std::string, int> ran;
    // What a stand-in mail command does besides counting, by its id (a window's test moves the list).
    std::map<std::string, std::function<void()>> effects;
    std::shared_ptr<WindowCommands> commands;
    ShortcutRegistry registry;
    ShortcutCapture capture;
};

} // namespace tolmo::testing
