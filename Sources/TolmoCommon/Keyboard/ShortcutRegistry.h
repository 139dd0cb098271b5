#pragma once

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/Commands/CommandID.h"
#include "TolmoCommon/Keyboard/KeyChord.h"
#include "TolmoCommon/Keyboard/ShortcutBinding.h"
#include "TolmoCommon/Keyboard/SystemShortcut.h"
#include "TolmoCommon/Log.h"
#include "TolmoCommon/SettingsStore.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolmo {

// The shortcut bindings in force: the shipped ones, each with the user's chords in their place where the
// user changed them. The user's chords live in the settings under "shortcut." + the binding's id
// (ShortcutOverride's text); every change is written there at once, and a change whose chord is taken is
// refused. Lives on the main thread; `changes()` tells when `bindings()` changed.
class ShortcutRegistry {
public:
    // What already holds a chord: another binding, or the desktop.
    class Conflict {
    public:
        explicit Conflict(ShortcutBinding binding) : holder_(std::move(binding)) {}
        explicit Conflict(SystemShortcut shortcut) : holder_(std::move(shortcut)) {}

        const ShortcutBinding* binding() const { return std::get_if<ShortcutBinding>(&holder_); }
        const SystemShortcut* system() const { return std::get_if<SystemShortcut>(&holder_); }
        // The title of the binding or of the system shortcut.
        const std::string& owner() const;

    private:
        std::variant<ShortcutBinding, SystemShortcut> holder_;
    };

    // The shipped bindings' ids are unique: a second binding of one id could never be changed.
    ShortcutRegistry(std::vector<ShortcutBinding> defaults, std::vector<SystemShortcut> systemShortcuts,
                     SettingsStore settings, Log log = Log("ShortcutRegistry"));

    // In the order of the defaults: element i is always made from default i.
    const std::vector<ShortcutBinding>& bindings() const { return bindings_; }
    const std::vector<SystemShortcut>& systemShortcuts() const { return systemShortcuts_; }
    const std::vector<ShortcutBinding>& defaults() const { return defaults_; }
    ChangeSignal& changes() { return changes_; }

    // The first binding in force with the id.
    std::optional<ShortcutBinding> binding(std::string_view id) const;
    // The first binding in force whose action runs the command (for menus, the toolbar and hints).
    std::optional<ShortcutBinding> bindingRunning(const CommandID& id) const;
    // The first binding in force whose action seeds the command bar with the command.
    std::optional<ShortcutBinding> bindingSeeding(const CommandID& id) const;

    // No override is stored for the id (an id no binding has counts as default).
    bool isDefault(std::string_view id) const;
    // An override is stored for at least one shipped binding.
    bool hasOverrides() const;
    // The characters of every symbol key among the shipped chords, whatever the user changed: the only
    // symbols a captured chord may use.
    std::set<std::string> shippedSymbols() const;

    // What already holds `chord`, for binding `id`: a system shortcut first, then another binding in
    // force in intersecting scopes. A chord that one key press would select together with the held one
    // counts (a symbol with shift and without), since the press could not tell them apart.
    std::optional<Conflict> conflict(std::string_view id, const KeyChord& chord) const;
    // Stores the chords, repeats dropped, unless one of them conflicts; then nothing is stored.
    std::optional<Conflict> setChords(const std::vector<KeyChord>& chords, std::string_view id);
    // setChords of the binding's chords and `chord`: every chord is checked again.
    std::optional<Conflict> addChord(const KeyChord& chord, std::string_view id);
    // Stores the binding's chords without `chord`, even when it had none such.
    void removeChord(const KeyChord& chord, std::string_view id);
    // Back to the shipped chords.
    void reset(std::string_view id);
    void resetAll();

private:
    ShortcutBinding inForce(const ShortcutBinding& shipped) const;
    const ShortcutBinding* findDefault(std::string_view id) const;
    void store(const std::vector<KeyChord>& chords, std::string_view id);
    void refresh(std::string_view id);

    std::vector<ShortcutBinding> defaults_;
    std::vector<SystemShortcut> systemShortcuts_;
    SettingsStore settings_;
    Log log_;
    std::vector<ShortcutBinding> bindings_;
    ChangeSignal changes_;
};

} // namespace tolmo
