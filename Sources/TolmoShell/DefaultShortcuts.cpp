/*
 * Builds the table that ties key chords to actions, and a separate list of chords kept for the
 * system. The mail and general bindings come from one literal list; the view bindings are then
 * generated from ViewKinds, and the remaining navigation and view bindings are appended, so the
 * order of the code is the order of the result. Small helpers wrap command names and keys into the
 * action and chord types. Nothing runs here: an action takes effect when a caller performs it on a
 * window's command owner.
 */
#include "TolmoShell/DefaultShortcuts.h"

#include "TolmoShell/WindowCommands.h"

namespace tolmo {

// The bindings below spell these two names out again as text, so a renamed command must change in
// both places.
const CommandID DefaultShortcuts::searchID{"mail.search"};
const CommandID DefaultShortcuts::findInMessageID{"message.find"};

namespace {

using Key = KeyChord::Key;
using Mods = KeyChord::Modifiers;
using Group = ShortcutBinding::Group;

// For chords of a bare key. Such a key is also ordinary typing, which is why the matcher is told
// whether a text field holds the focus.
const Mods none{0};
const Mods ctrl = Mods::command;
const ShortcutScope listOrMessage = ShortcutScope::mailList | ShortcutScope::messageOpen;

KeyChord chord(Mods modifiers, Key key) {
    return {std::move(key), modifiers};
}
// Letters are given in lower case, and Shift is named as a modifier: Reply all is Ctrl and Shift
// with 'r', not a capital 'R'.
KeyChord chord(Mods modifiers, char letter) {
    return {Key::character(letter), modifiers};
}

ShortcutAction run(const char* id) {
    return ShortcutAction::Run{CommandID(id)};
}
// The keywords travel with the command in the action. Only "mail.new" gives one, "to"; the other
// callers leave the list empty.
ShortcutAction seed(const char* id, std::vector<std::string> keywords = {}) {
    return ShortcutAction::Seed{CommandID(id), std::move(keywords)};
}
// Holds two opposite commands under one key, such as flag and unflag. Both names go into the
// action, so the choice between them is not made while the table is built.
ShortcutAction fitting(const char* first, const char* second) {
    return ShortcutAction::RunFitting{{CommandID(first), CommandID(second)}};
}

} // namespace

// Each call builds a new table. The first field is the binding's own id and need not equal the
// command it runs: "mail.toggleRead" names a pair of message commands, and "mail.saveDraft" runs
// "mail.save".
std::vector<ShortcutBinding> DefaultShortcuts::bindings(const std::weak_ptr<WindowCommands>& commands) {
    const auto global = ShortcutScope::global;
    // A chord is the key and its modifiers together, so one letter can serve several bindings:
    // Ctrl+F searches, Ctrl+Shift+F forwards and Ctrl+Alt+F finds in the message. Before adding a
    // chord, check it against this list, the bindings appended below and the system list. Where a
    // binding has two chords, either one leads to the same action.
    std::vector<ShortcutBinding> bindings{
        {"commandBar.open",
         "Open the command bar",
         Group::general,
         global,
         run("bar.open"),
         {chord(ctrl, 'k')}},
        {"commandBar.search", "Search", Group::general, global, seed("mail.search"), {chord(ctrl, 'f')}},
        {"shortcuts.show",
         "Show keyboard shortcuts",
         Group::general,
         global,
         run("shortcuts.show"),
         {chord(none, Key::symbol("?"))}},
        {"settings.open",
         "Open settings",
         Group::general,
         global,
         run("settings.open"),
         {chord(ctrl, Key::symbol(","))}},
        {"mail.reply", "Reply", Group::mail, listOrMessage, run("mail.reply"), {chord(ctrl, 'r')}},
        {"mail.replyAll",
         "Reply all",
         Group::mail,
         listOrMessage,
         run("mail.replyAll"),
         {chord(ctrl | Mods::shift, 'r')}},
        {"mail.forward",
         "Forward",
         Group::mail,
         listOrMessage,
         run("mail.forward"),
         {chord(ctrl | Mods::shift, 'f')}},
        {"mail.find",
         "Find in message",
         Group::mail,
         ShortcutScope::messageOpen,
         run("message.find"),
         {chord(ctrl | Mods::option, 'f')}},
        {"mail.send",
         "Send",
         Group::mail,
         ShortcutScope::composeOpen,
         run("mail.send"),
         {chord(ctrl, Key::returnKey()), chord(ctrl | Mods::shift, 'd')}},
        {"mail.saveDraft",
         "Save as draft",
         Group::mail,
         ShortcutScope::composeOpen,
         run("mail.save"),
         {chord(ctrl, 's')}},
        {"mail.attach",
         "Attach files",
         Group::mail,
         ShortcutScope::composeOpen,
         run("mail.attach"),
         {chord(ctrl | Mods::shift, 'a')}},
        {"mail.toggleRead",
         "Mark as read or unread",
         Group::mail,
         listOrMessage,
         fitting("message.read", "message.unread"),
         {chord(none, 'r'), chord(ctrl | Mods::shift, 'u')}},
        {"mail.toggleFlag",
         "Flag or unflag",
         Group::mail,
         listOrMessage,
         fitting("message.flag", "message.unflag"),
         {chord(ctrl | Mods::shift, 'l')}},
        {"mail.delete",
         "Delete",
         Group::mail,
         listOrMessage,
         run("message.delete"),
         {chord(none, Key::forwardDelete()), chord(none, Key::deleteKey())}},
        {"mail.archive",
         "Archive",
         Group::mail,
         listOrMessage,
         run("message.archive"),
         {chord(none, 'e'), chord(ctrl | Mods::control, 'a')}},
        {"mail.new",
         "New message",
         Group::mail,
         global,
         seed("mail.compose", {"to"}),
         {chord(none, 'n'), chord(ctrl, 'n')}},
        {"mail.move", "Move", Group::mail, listOrMessage, seed("message.move"), {chord(none, 'm')}},
        {"mail.newFolder",
         "Create folder",
         Group::mail,
         listOrMessage,
         ShortcutAction::SeedWord{"folder"},
         {chord(none, 'o')}},
        {"mail.sync",
         "Get mail (all accounts)",
         Group::mail,
         global,
         run("mail.get"),
         {chord(none, Key::function(5)), chord(ctrl | Mods::shift, 'n')}},
    };
    // The position in allCases decides the digit: n = 0 gives '1' and so Ctrl+1, n = 1 gives
    // Ctrl+2. Reordering the views therefore moves their keys, and the sum is a digit for at most
    // nine views.
    for (std::size_t n = 0; n < ViewKinds::allCases.size(); ++n) {
        const auto view = ViewKinds::allCases[n];
        // Id, title and command all come from ViewKinds, so a view added there gets its binding
        // without a change here.
        bindings.push_back({"navigate." + std::string(ViewKinds::id(view)),
                            std::string(ViewKinds::title(view)),
                            Group::navigation,
                            global,
                            ShortcutAction::Run{ViewKinds::commandID(view)},
                            {chord(ctrl, char('1' + n))}});
    }
    bindings.push_back({"navigate.folder",
                        "Open folder",
                        Group::navigation,
                        global,
                        seed("folder.open"),
                        {chord(none, 'g')}});
    // This command and "message.previous" below are also run by name from KeyMonitor when an arrow
    // key is pressed alone, so a rename must reach that code too. Both are bound for the list
    // scope only, unlike the mail actions, which also apply to an open message.
    bindings.push_back({"navigate.next",
                        "Next message",
                        Group::navigation,
                        ShortcutScope::mailList,
                        run("message.next"),
                        {chord(none, 'j')}});
    bindings.push_back({"navigate.previous",
                        "Previous message",
                        Group::navigation,
                        ShortcutScope::mailList,
                        run("message.previous"),
                        {chord(none, 'k')}});
    // The bare letter and the chord with Ctrl and Meta lead to the same pair of commands.
    bindings.push_back({"view.sidebar",
                        "Show or hide the sidebar",
                        Group::view,
                        global,
                        fitting("sidebar.show", "sidebar.hide"),
                        {chord(none, 's'), chord(ctrl | Mods::control, 's')}});
    bindings.push_back({"view.panel",
                        "Show or hide the side panel",
                        Group::view,
                        global,
                        fitting("panel.show", "panel.hide"),
                        {chord(none, 'c')}});
    // The arguments come from a function instead of being stored, because the opposite theme
    // depends on the theme in use when the key is pressed. A value worked out here would be stale
    // after the first switch.
    bindings.push_back({"view.theme",
                        "Light or dark",
                        Group::view,
                        global,
                        ShortcutAction::RunWith{WindowCommands::chooseThemeID,
                                                [commands] {
                                                    // The weak pointer keeps the table from holding the
                                                    // window's commands alive. Locking it holds them for
                                                    // the length of this call; if they are already gone,
                                                    // the command gets empty arguments.
                                                    auto window = commands.lock();
                                                    return window ? window->oppositeThemeArguments()
                                                                  : CommandArguments();
                                                }},
                        {chord(none, 't')}});
    return bindings;
}

// Titles and chords only, with no action, so these entries describe keys that are handled
// elsewhere. No binding above uses one of these chords: Ctrl+M is Minimise here, while Move has
// the bare 'm'.
const std::vector<SystemShortcut>& DefaultShortcuts::systemShortcuts() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it.
    static const std::vector<SystemShortcut> shortcuts{
        {"Quit tolmo", chord(ctrl, 'q')}, {"Close Window", chord(ctrl, 'w')},
        {"Minimise", chord(ctrl, 'm')},   {"Hide tolmo", chord(ctrl, 'h')},
        {"Undo", chord(ctrl, 'z')},       {"Redo", chord(ctrl | Mods::shift, 'z')},
        {"Cut", chord(ctrl, 'x')},        {"Copy", chord(ctrl, 'c')},
        {"Paste", chord(ctrl, 'v')},      {"Select All", chord(ctrl, 'a')},
    };
    return shortcuts;
}

} // namespace tolmo
