/*
 * Judges what a shortcut action would come to on a window's target, and carries it out. The
 * judgement only queries the target; performing starts from that same judgement and acts only on
 * the outcomes that promise an action. If the target then refuses, the promised outcome is
 * replaced by one that says nothing happened.
 */
#include "TolmoCommon/Keyboard/ShortcutAction.h"

#include "TolmoShared/Overloaded.h"

#include <algorithm>

namespace tolmo {
namespace {

// An undeclared command waits, whereas a declared one that cannot run is unavailable.
ShortcutOutcome runOutcome(const ShortcutTarget& target, const CommandID& id) {
    if (!target.declares(id))
        return ShortcutOutcome::waits(id);
    return target.canRun(id) ? ShortcutOutcome::ran(id) : ShortcutOutcome::unavailable(id);
}

// Only the first declared command that fits is judged: a later one is not tried even when the fitting one
// cannot run.
ShortcutOutcome fittingOutcome(const ShortcutTarget& target, const std::vector<CommandID>& ids) {
    // An empty list is settled here because the last line reads the first id.
    if (ids.empty())
        return ShortcutOutcome::noMemberFits();
    bool anyDeclared = false;
    for (const auto& id : ids) {
        if (!target.declares(id))
            continue;
        anyDeclared = true;
        if (target.fits(id))
            return runOutcome(target, id);
    }
    // With no command declared, the outcome waits on the first id of the list. If some are
    // declared but none fits, no member fits.
    return anyDeclared ? ShortcutOutcome::noMemberFits() : ShortcutOutcome::waits(ids.front());
}

} // namespace

bool ShortcutAction::runs(const CommandID& id) const {
    return std::visit(Overloaded{
                          [&](const Run& run) { return run.id == id; },
                          [&](const RunWith& run) { return run.id == id; },
                          [&](const RunFitting& run) {
                              return std::find(run.ids.begin(), run.ids.end(), id) != run.ids.end();
                          },
                          [](const auto&) { return false; },
                      },
                      kind_);
}

bool ShortcutAction::seeds(const CommandID& id) const {
    const auto* seed = std::get_if<Seed>(&kind_);
    return seed && seed->id == id;
}

ShortcutOutcome ShortcutAction::availability(const ShortcutTarget& target) const {
    // There is no catch-all case here, unlike in runs, so a new kind of action does not compile
    // until it is given a judgement.
    return std::visit(Overloaded{
                          [&](const Run& run) { return runOutcome(target, run.id); },
                          [&](const RunWith& run) { return runOutcome(target, run.id); },
                          [&](const RunFitting& run) { return fittingOutcome(target, run.ids); },
                          [&](const Seed& seed) {
                              // The bar is checked before the command, so a target without one
                              // reports that even when the command is undeclared too.
                              if (!target.hasCommandBar())
                                  return ShortcutOutcome::noBar();
                              return target.declares(seed.id) ? ShortcutOutcome::seeded(seed.id)
                                                              : ShortcutOutcome::waits(seed.id);
                          },
                          [&](const SeedWord& word) {
                              return target.hasCommandBar() ? ShortcutOutcome::typed(word.text)
                                                            : ShortcutOutcome::noBar();
                          },
                      },
                      kind_);
}

ShortcutOutcome ShortcutAction::perform(ShortcutTarget& target) const {
    auto judged = availability(target);
    switch (judged.kind()) {
    case ShortcutOutcome::Kind::ran: {
        // The id comes from the judgement, since for RunFitting it is the member that was chosen.
        const auto& id = *judged.command();
        const auto* with = std::get_if<RunWith>(&kind_);
        // Arguments are computed only once the command is judged able to run; an empty function
        // gives default arguments.
        auto arguments = with && with->arguments ? with->arguments() : CommandArguments();
        return target.run(id, arguments) ? judged : ShortcutOutcome::unavailable(id);
    }
    case ShortcutOutcome::Kind::seeded: {
        // Only a Seed is judged seeded, so this get cannot throw.
        const auto& seed = std::get<Seed>(kind_);
        return target.openBarSeeding(seed.id, seed.keywords) ? judged : ShortcutOutcome::waits(seed.id);
    }
    case ShortcutOutcome::Kind::typed:
        return target.openBarTyping(judged.text()) ? judged : ShortcutOutcome::noBar();
    default:
        return judged;
    }
}

} // namespace tolmo
