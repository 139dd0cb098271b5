/*
 * Turns the registry's bindings into titled groups of rows for one window. groups() finds the
 * order of the groups in a first pass and fills them in a second, asking title() and isAvailable()
 * for each row; overview() adds the system shortcuts, and columns() splits a list of groups in
 * two. Nothing is kept between calls, so a result does not follow later changes of the registry or
 * the commands.
 */
#include "TolmoCommon/Keyboard/ShortcutTable.h"

#include "TolmoShared/Overloaded.h"

#include <algorithm>

namespace tolmo {
namespace {

// The command whose title a binding takes: the one it runs, when it runs exactly one.
const CommandID* runCommand(const ShortcutAction& action) {
    if (const auto* run = std::get_if<ShortcutAction::Run>(&action.kind()))
        return &run->id;
    if (const auto* run = std::get_if<ShortcutAction::RunWith>(&action.kind()))
        return &run->id;
    // A RunFitting gives no command even when its list holds just one, so its binding keeps its
    // own title.
    return nullptr;
}

bool isAvailable(const ShortcutAction& action, const AvailableCommands& available) {
    return std::visit(Overloaded{
                          [&](const ShortcutAction::Run& run) { return available.contains(run.id); },
                          [&](const ShortcutAction::RunWith& run) { return available.contains(run.id); },
                          [&](const ShortcutAction::Seed& seed) { return available.contains(seed.id); },
                          [&](const ShortcutAction::RunFitting& run) {
                              // One available command is enough; an empty list makes the row
                              // unavailable.
                              return std::any_of(run.ids.begin(), run.ids.end(),
                                                 [&](const CommandID& id) { return available.contains(id); });
                          },
                          [](const ShortcutAction::SeedWord&) { return true; },
                      },
                      action.kind());
}

} // namespace

std::vector<ShortcutGroup> ShortcutTable::groups(const ShortcutRegistry& registry,
                                                 const AvailableCommands& available) {
    // Collected from the bindings themselves, so a group without bindings gets no heading.
    std::vector<ShortcutBinding::Group> order;
    for (const auto& binding : registry.bindings())
        if (std::find(order.begin(), order.end(), binding.group) == order.end())
            order.push_back(binding.group);
    std::vector<ShortcutGroup> groups;
    for (auto group : order) {
        ShortcutGroup made{std::string(ShortcutBinding::groupTitle(group)), {}};
        for (const auto& binding : registry.bindings()) {
            if (binding.group != group)
                continue;
            made.rows.push_back({binding.id, title(binding, available), binding.chords,
                                 isAvailable(binding.action, available), registry.isDefault(binding.id)});
        }
        groups.push_back(std::move(made));
    }
    return groups;
}

std::string ShortcutTable::title(const ShortcutBinding& binding, const AvailableCommands& available) {
    if (const auto* id = runCommand(binding.action))
        if (auto title = available.title(*id))
            return *title;
    return binding.title;
}

std::vector<ShortcutGroup> ShortcutTable::overview(const ShortcutRegistry& registry,
                                                   const AvailableCommands& available) {
    auto all = groups(registry, available);
    ShortcutGroup system{systemTitle, {}};
    // The missing id is what makes these rows fixed; they count as available and default whatever
    // the window offers.
    for (const auto& shortcut : registry.systemShortcuts())
        system.rows.push_back({std::nullopt, shortcut.title, {shortcut.chord}, true, true});
    all.push_back(std::move(system));
    return all;
}

ShortcutTable::Columns ShortcutTable::columns(const std::vector<ShortcutGroup>& groups) {
    std::size_t total = 0;
    for (const auto& group : groups)
        total += group.weight();
    Columns columns;
    std::size_t before = 0;
    for (const auto& group : groups) {
        // Weights 5, 3 and 4 total 12, half of which is 6. The first two groups have 0 and 5
        // before them and go left; the third has 8 and goes right. The left column can therefore
        // end up the heavier one.
        if (columns.right.empty() && before < total / 2) {
            columns.left.push_back(group);
            before += group.weight();
        } else {
            columns.right.push_back(group);
        }
    }
    return columns;
}

std::string ShortcutTable::owner(const ShortcutRegistry::Conflict& conflict,
                                 const AvailableCommands& available) {
    // Goes through title() so that the message names the binding as its row in the list does;
    // conflict.owner() would give the binding's own title instead.
    if (const auto* binding = conflict.binding())
        return title(*binding, available);
    return conflict.owner();
}

} // namespace tolmo
