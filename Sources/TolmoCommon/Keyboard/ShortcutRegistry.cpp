/*
 * Keeps the list of bindings in force, made from the shipped ones and the override texts in the
 * settings. A change to one binding writes the settings first; refresh() then rebuilds that
 * binding from what they hold and notifies, so the list follows the stored state. setChords(),
 * which addChord() also goes through, looks for conflicts before it stores. Lookups by id or
 * command return copies, which later changes do not touch.
 */
#include "TolmoCommon/Keyboard/ShortcutRegistry.h"

#include "TolmoCommon/Keyboard/ShortcutOverride.h"
#include "TolmoCommon/SettingsKey.h"

#include <algorithm>

namespace tolmo {
namespace {

// The predicate holds a view, not a copy of the characters, so the text behind `id` must outlive
// it.
auto withID(std::string_view id) {
    return [id](const ShortcutBinding& binding) { return binding.id == id; };
}

template <typename Predicate>
std::optional<ShortcutBinding> firstWhere(const std::vector<ShortcutBinding>& bindings, Predicate predicate) {
    auto found = std::find_if(bindings.begin(), bindings.end(), predicate);
    if (found == bindings.end())
        return std::nullopt;
    return *found;
}

} // namespace

const std::string& ShortcutRegistry::Conflict::owner() const {
    // The variant holds one of two types, so when it is not a binding, system() is not null.
    if (const auto* held = binding())
        return held->title;
    return system()->title;
}

ShortcutRegistry::ShortcutRegistry(std::vector<ShortcutBinding> defaults,
                                   std::vector<SystemShortcut> systemShortcuts, SettingsStore settings,
                                   Log log)
    : defaults_(std::move(defaults)), systemShortcuts_(std::move(systemShortcuts)),
      settings_(std::move(settings)), log_(std::move(log)) {
    // Filled in the body because inForce() reads settings_ and may write to log_, which must both
    // be set up by then.
    bindings_.reserve(defaults_.size());
    for (const auto& shipped : defaults_)
        bindings_.push_back(inForce(shipped));
}

std::optional<ShortcutBinding> ShortcutRegistry::binding(std::string_view id) const {
    return firstWhere(bindings_, withID(id));
}

std::optional<ShortcutBinding> ShortcutRegistry::bindingRunning(const CommandID& id) const {
    return firstWhere(bindings_, [&](const ShortcutBinding& binding) { return binding.action.runs(id); });
}

std::optional<ShortcutBinding> ShortcutRegistry::bindingSeeding(const CommandID& id) const {
    return firstWhere(bindings_, [&](const ShortcutBinding& binding) { return binding.action.seeds(id); });
}

bool ShortcutRegistry::isDefault(std::string_view id) const {
    // Only the presence of a stored value counts: an override that equals the shipped chords still
    // makes the binding not default.
    return !findDefault(id) || !settings_.hasStoredValue(SettingsKey::shortcut(id));
}

bool ShortcutRegistry::hasOverrides() const {
    return std::any_of(defaults_.begin(), defaults_.end(),
                       [&](const auto& shipped) { return !isDefault(shipped.id); });
}

std::set<std::string> ShortcutRegistry::shippedSymbols() const {
    std::set<std::string> symbols;
    for (const auto& shipped : defaults_)
        for (const auto& chord : shipped.chords)
            if (chord.key.kind() == KeyChord::Key::Kind::symbol)
                symbols.insert(chord.key.text());
    return symbols;
}

std::optional<ShortcutRegistry::Conflict> ShortcutRegistry::conflict(std::string_view id,
                                                                     const KeyChord& chord) const {
    // Checked before the id is looked up, so a system shortcut is reported even for an id no
    // binding has.
    for (const auto& system : systemShortcuts_)
        if (system.chord.collides(chord))
            return Conflict(system);
    auto held = binding(id);
    if (!held)
        return std::nullopt;
    for (const auto& other : bindings_) {
        // The binding's own chords are no conflict, so setting them again is allowed. Bindings
        // whose scopes do not meet may share a chord, such as one for composeOpen alone and one
        // for mailList alone.
        if (other.id == id || !other.scopes.intersects(held->scopes))
            continue;
        if (std::any_of(other.chords.begin(), other.chords.end(),
                        [&](const KeyChord& taken) { return taken.collides(chord); }))
            return Conflict(other);
    }
    return std::nullopt;
}

std::optional<ShortcutRegistry::Conflict> ShortcutRegistry::setChords(const std::vector<KeyChord>& chords,
                                                                      std::string_view id) {
    // All chords are checked before anything is stored, and the first conflict is the one
    // returned.
    for (const auto& chord : chords)
        if (auto found = conflict(id, chord))
            return found;
    // Keeps the first of equal chords in its place: A, B, A becomes A, B. An empty list passes too
    // and is stored as an override, not taken as a reset.
    std::vector<KeyChord> distinct;
    for (const auto& chord : chords)
        if (std::find(distinct.begin(), distinct.end(), chord) == distinct.end())
            distinct.push_back(chord);
    store(distinct, id);
    return std::nullopt;
}

std::optional<ShortcutRegistry::Conflict> ShortcutRegistry::addChord(const KeyChord& chord,
                                                                     std::string_view id) {
    std::vector<KeyChord> chords;
    if (auto held = binding(id))
        chords = held->chords;
    // Adding a chord the binding already holds leaves its list the same, since setChords() drops
    // the repeat, but still stores an override.
    chords.push_back(chord);
    return setChords(chords, id);
}

void ShortcutRegistry::removeChord(const KeyChord& chord, std::string_view id) {
    std::vector<KeyChord> chords;
    if (auto held = binding(id))
        chords = held->chords;
    std::erase(chords, chord);
    // No conflict check is needed, as taking a chord away cannot cause one. Removing the last
    // chord leaves the binding unbound; only a reset brings the shipped chords back.
    store(chords, id);
}

void ShortcutRegistry::reset(std::string_view id) {
    settings_.reset(SettingsKey::shortcut(id));
    refresh(id);
}

void ShortcutRegistry::resetAll() {
    // Every override is cleared before the list is rebuilt aside and swapped in. Listeners thus
    // get one notification for the whole reset, where reset() for each id would send one per
    // binding.
    for (const auto& shipped : defaults_)
        settings_.reset(SettingsKey::shortcut(shipped.id));
    std::vector<ShortcutBinding> fresh;
    fresh.reserve(defaults_.size());
    for (const auto& shipped : defaults_)
        fresh.push_back(inForce(shipped));
    bindings_ = std::move(fresh);
    changes_.notify();
}

ShortcutBinding ShortcutRegistry::inForce(const ShortcutBinding& shipped) const {
    auto stored = settings_.value(SettingsKey::shortcut(shipped.id));
    if (!stored)
        return shipped;
    if (auto chords = ShortcutOverride::read(*stored))
        return shipped.with(std::move(*chords));
    // The unreadable text stays in the settings, so isDefault() still reports the binding as
    // changed although the shipped chords are in force.
    log_.error({"shortcut override ", logPublic(*stored), " for ", logPublic(shipped.id),
                " is not a chord list; using the default"});
    return shipped;
}

// The pointer goes into defaults_, which no method changes after construction.
const ShortcutBinding* ShortcutRegistry::findDefault(std::string_view id) const {
    auto found = std::find_if(defaults_.begin(), defaults_.end(), withID(id));
    return found == defaults_.end() ? nullptr : &*found;
}

void ShortcutRegistry::store(const std::vector<KeyChord>& chords, std::string_view id) {
    // Keeps overrides from being written under ids that no shipped binding has.
    if (!findDefault(id)) {
        log_.fault({"no shortcut has the id ", logPublic(id)});
        return;
    }
    settings_.set(ShortcutOverride::text(chords), SettingsKey::shortcut(id));
    refresh(id);
}

void ShortcutRegistry::refresh(std::string_view id) {
    auto position = std::find_if(bindings_.begin(), bindings_.end(), withID(id));
    const auto* shipped = findDefault(id);
    // reset() comes here without checking the id; an unknown one changes nothing in the list and
    // notifies nobody.
    if (position == bindings_.end() || !shipped)
        return;
    *position = inForce(*shipped);
    changes_.notify();
}

} // namespace tolmo
