/*
 * Gathers the command tables of several modules and answers for each command by identifier: its
 * title, whether it can run, and running it. allBindings() rebuilds the tables on every call,
 * admit() puts the bar's part of them through the catalogue, and lookUp() is the one search behind
 * title(), declares(), canRun(), fits() and run(). What is kept between calls is the list of
 * admitted positions, which relies on the tables keeping their order until start() admits again.
 * start() must also run before the command bar lists anything, as it connects the bar to this
 * object.
 */
#include "TolmoShell/WindowCommands.h"

#include "TolmoCommandBar/CommandCatalogue.h"
#include "TolmoCompose/ComposeCommands.h"
#include "TolmoShell/ShellLayout.h"

#include <algorithm>
#include <cctype>

namespace tolmo {

const CommandID WindowCommands::openBarID{"bar.open"};
const CommandID WindowCommands::showShortcutsID{"shortcuts.show"};
const CommandID WindowCommands::openSettingsID{"settings.open"};
const CommandID WindowCommands::showSidebarID{"sidebar.show"};
const CommandID WindowCommands::hideSidebarID{"sidebar.hide"};
const CommandID WindowCommands::showPanelID{"panel.show"};
const CommandID WindowCommands::hidePanelID{"panel.hide"};
const CommandID WindowCommands::chooseThemeID{"theme.choose"};
const CommandID WindowCommands::addAccountID{"account.add"};
const CommandID WindowCommands::createFolderID{"folder.create"};
const CommandID WindowCommands::showAboutID{"about.show"};
const CommandID WindowCommands::openDataFolderID{"data.open"};
const CommandID WindowCommands::openLogFileID{"log.open"};

namespace {

AppCommand command(const CommandID& id, std::string verb, std::string noun, std::string objectTitle,
                   std::string title) {
    // The empty braces leave the optional fields unset; the theme command fills in its spellings
    // and parameters afterwards.
    return {
        id, std::move(verb), CommandObject{std::move(noun), std::move(objectTitle)}, {}, {}, std::move(title),
        {}};
}

std::string lowered(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// A seam of a module that has not landed yet is empty: then its command does nothing.
void callIfGiven(const std::function<void()>& seam) {
    if (seam)
        seam();
}

// An action that does nothing once the window's commands are gone.
template <class Action>
CommandBinding::Run weakly(const std::weak_ptr<WindowCommands>& owner, Action action) {
    // The lock holds the commands for the whole action, so they survive even if the action drops
    // the last other reference.
    return [owner, action](const CommandArguments& arguments) {
        if (auto commands = owner.lock())
            action(*commands, arguments);
    };
}

// A show and a hide command over one state of the window, each fitting only while it would change it.
struct ShowHidePair {
    CommandID show, hide;
    const char* noun;
    const char* object;
    const char* showTitle;
    const char* hideTitle;
    // Read when the bar asks whether the command fits and once more when it runs.
    std::function<bool(const WindowCommands&)> shown;
    // Why the command cannot run; asked also once the window's commands are gone (then with none).
    std::function<std::optional<std::string>(const WindowCommands*, bool show)> unavailable;
    std::function<void(WindowCommands&, bool show)> change;

    void addTo(std::vector<CommandBinding>& bindings, const std::weak_ptr<WindowCommands>& owner) const {
        for (bool showing : {true, false}) {
            CommandBinding::Options options;
            // The closures copy the functions they need, because the pair is a temporary that is
            // gone soon after addTo() returns.
            options.unavailableReason = [owner, showing, unavailable = unavailable] {
                auto commands = owner.lock();
                return unavailable(commands.get(), showing);
            };
            options.fits = [owner, showing, shown = shown] {
                auto commands = owner.lock();
                // With the state hidden, "show" compares false with true and fits, while "hide"
                // compares false with false and does not.
                return commands && shown(*commands) != showing;
            };
            bindings.emplace_back(
                AppCommand{showing ? show : hide,
                           showing ? "show" : "hide",
                           CommandObject{noun, object},
                           {},
                           {},
                           showing ? showTitle : hideTitle,
                           {}},
                [owner, showing, shown = shown, change = change](const CommandArguments&) {
                    auto commands = owner.lock();
                    // The state is checked again at the moment of running. The panel's change is a
                    // toggle, so running "show" on a panel already shown would hide it.
                    if (commands && shown(*commands) != showing)
                        change(*commands, showing);
                },
                options);
        }
    }
};

CommandValue themeValue(ThemeChoice choice) {
    // The title is what the user reads; the id travels as the reference, from which chooseTheme()
    // finds the choice again.
    return {std::string(ThemeChoices::title(choice)), std::string(ThemeChoices::id(choice)), std::nullopt};
}

} // namespace

AppCommand WindowCommands::checkUpdates() {
    // Only describes the command; windowBindings() does not bind it to an action.
    return command(CommandID("app.check"), "check", "updates", "A newer tolmo", "Check for updates");
}

const CommandParameter& WindowCommands::themeParameter() {
    // The same parameter declares the theme command, keys the arguments built for it and reads
    // them back in chooseTheme(), so the three must go on sharing it.
    static const CommandParameter parameter{std::nullopt, "Light, Dark or Automatic",
                                            CommandParameter::Kind::choice(false), true};
    return parameter;
}

bool WindowCommands::actsOnSelection(const CommandID& id) {
    static const std::set<std::string> ids{"message.read",   "message.unread", "message.flag",
                                           "message.unflag", "message.delete", "message.archive",
                                           "message.move",   "message.next",   "message.previous",
                                           "mail.reply",     "mail.replyAll",  "mail.forward"};
    // The test is by identifier alone, so it holds whichever table a command comes from. A new
    // command on the chosen message has to be added to this set to get the mail view check in
    // allBindings().
    return ids.contains(id.rawValue);
}

bool WindowCommands::isComposerCommand(const CommandID& id) {
    return ComposeCommands::composerCommands().contains(id);
}

std::shared_ptr<WindowCommands> WindowCommands::make(Parts parts, Log log) {
    // The constructor is private, which rules out std::make_shared. The object must be owned by a
    // shared pointer before self() is called, or shared_from_this() throws.
    return std::shared_ptr<WindowCommands>(new WindowCommands(std::move(parts), std::move(log)));
}

// The bar starts with a source that lists nothing, because no weak pointer to this object exists
// during construction; start() puts the real source in.
WindowCommands::WindowCommands(Parts parts, Log log)
    : parts_(std::move(parts)), log_(std::move(log)), bar_([] { return std::vector<CommandBinding>(); }) {}

void WindowCommands::show(ViewKind view) {
    if (parts_.settings)
        parts_.settings->closeSubPage();
    parts_.shell.closeSettings();
    // Comes last, so whoever is notified of the new view finds settings already closed. When the
    // view stays the same, setView() notifies nobody.
    setView(view);
}

void WindowCommands::openSettings(std::optional<std::string_view> section) {
    // The section is chosen before settings open, so they come up on it. Without a section the
    // navigation stays where it was.
    if (section && parts_.settings)
        parts_.settings->show(*section);
    parts_.shell.openSettings();
}

void WindowCommands::stepBackInSettings() {
    // back() returns true when it closed a sub-page, and then settings stay open. Without a
    // settings model they close at once.
    if (!parts_.settings || !parts_.settings->back())
        parts_.shell.closeSettings();
}

void WindowCommands::openBar(std::optional<CommandID> id) {
    // The bar is filled or cleared before it is marked open, so the change notification finds it
    // ready.
    if (id)
        bar_.seed(*id, {});
    else
        bar_.reset();
    setBarOpen(true);
}

std::optional<std::string> WindowCommands::newFolderUnavailableReason() const {
    // The window's own table holds no such command, so the reason comes from another module's
    // binding if one was admitted. An empty result means a folder can be created; without a
    // binding the fixed message is given.
    for (const auto& binding : bindings())
        if (binding.command.id == createFolderID)
            return binding.unavailableReason();
    return std::string(foldersArriveLater);
}

void WindowCommands::newFolder(std::optional<CommandValue> in) {
    if (auto reason = newFolderUnavailableReason()) {
        if (parts_.toast)
            parts_.toast(*reason);
        return;
    }
    if (in) {
        // A value the command will not take is logged, and the bar opens all the same.
        if (!bar_.seedFilling(createFolderID, "in", *in))
            log_.fault({"create folder takes no ", logPublic(std::string("in")), " keyword"});
    } else {
        bar_.seed(createFolderID, {});
    }
    setBarOpen(true);
}

std::optional<std::string> WindowCommands::title(const CommandID& id) const {
    if (auto binding = lookUp(id))
        return binding->command.title;
    return std::nullopt;
}

bool WindowCommands::sidebarOnScreen() const {
    return ShellLayout::sidebarOnScreen(activeSurface(), parts_.shell.windowWidth(), parts_.shell);
}

CommandArguments WindowCommands::oppositeThemeArguments() const {
    // The arguments have the form the command bar gives for a chosen theme, so chooseTheme()
    // handles both alike.
    return CommandArguments({{themeParameter(), {themeValue(parts_.theme.opposite())}}});
}

std::string WindowCommands::surfaceKey() const {
    // The shell keeps the side panel's wanted state under this key. Settings have one key of their
    // own whatever view lies beneath: settings over the calendar give "settings", not the
    // calendar's id.
    return parts_.shell.settingsShown() ? std::string("settings") : std::string(ViewKinds::id(view_));
}

bool WindowCommands::panelWanted() const {
    return parts_.shell.asideWanted(surfaceKey());
}

void WindowCommands::chooseTheme(const CommandArguments& arguments) {
    const auto value = arguments.first(themeParameter());
    if (!value) {
        if (parts_.toast)
            parts_.toast("Name the theme: Light, Dark or Automatic.");
        return;
    }
    // Only the reference names a theme. Free text such as "pink" arrives without one and ends in
    // the toast below, even if it happens to spell a title.
    if (auto choice = value->reference ? ThemeChoices::fromID(*value->reference) : std::nullopt) {
        parts_.theme.setChoice(*choice);
        return;
    }
    if (parts_.toast)
        parts_.toast("No theme is called \"" + value->text + "\".");
}

std::vector<CommandBinding> WindowCommands::windowBindings() const {
    const std::weak_ptr<WindowCommands> owner = self();
    std::vector<CommandBinding> bindings;
    for (auto view : ViewKinds::allCases) {
        const std::string noun = view == ViewKind::mail ? "inbox" : std::string(ViewKinds::id(view));
        const std::string object = view == ViewKind::mail       ? "The mail view on the inbox"
                                   : view == ViewKind::calendar ? "The calendar"
                                                                : "The task lists";
        bindings.emplace_back(command(ViewKinds::commandID(view), "open", noun, object,
                                      "Show " + lowered(ViewKinds::title(view))),
                              weakly(owner, [view](WindowCommands& commands, const CommandArguments&) {
                                  // The view comes forward first, and only then is the viewer
                                  // asked for the inbox.
                                  commands.show(view);
                                  if (view == ViewKind::mail && commands.parts_.openScopedInbox)
                                      commands.parts_.openScopedInbox();
                              }));
    }
    bindings.emplace_back(
        command(openSettingsID, "open", "settings", "Settings", "Open settings"),
        weakly(owner, [](WindowCommands& c, const CommandArguments&) { c.shell().openSettings(); }));
    bindings.emplace_back(
        command(showAboutID, "show", "about", "About tolmo", "Show about tolmo"),
        weakly(owner, [](WindowCommands& c, const CommandArguments&) { c.openSettings("about"); }));
    bindings.emplace_back(
        command(openDataFolderID, "open", "data", "The data folder", "Show data folder in the file manager"),
        weakly(owner,
               [](WindowCommands& c, const CommandArguments&) { callIfGiven(c.parts_.showDataFolder); }));
    bindings.emplace_back(
        command(openLogFileID, "open", "log", "The log file", "Show log file in the file manager"),
        weakly(owner, [](WindowCommands& c, const CommandArguments&) { callIfGiven(c.parts_.showLogFile); }));

    ShowHidePair{showPanelID,
                 hidePanelID,
                 "panel",
                 "The side panel",
                 "Show the side panel",
                 "Hide the side panel",
                 [](const WindowCommands& c) { return c.panelWanted(); },
                 [](const WindowCommands* c, bool) -> std::optional<std::string> {
                     // Once the window's commands are gone c is null, and the panel commands
                     // report themselves unavailable.
                     if (c && c->activeSurface().hasPanel())
                         return std::nullopt;
                     return std::string("This view has no side panel");
                 },
                 [](WindowCommands& c, bool) { c.shell().toggleAside(c.surfaceKey()); }}
        .addTo(bindings, owner);

    AppCommand theme =
        command(chooseThemeID, "choose", "theme", "The look of every window", "Choose the theme");
    theme.spellings = {"pick"};
    theme.parameters = {themeParameter()};
    CommandBinding::Options themeOptions;
    themeOptions.values = [](const CommandParameter&, std::string_view typed) {
        std::vector<CommandValue> values;
        // Only the typed text is lowered, so the ids must be lower case to match. Empty text is a
        // prefix of every id and lists all the themes.
        const std::string prefix = lowered(typed);
        for (auto choice : ThemeChoices::allCases)
            if (std::string_view(ThemeChoices::id(choice)).starts_with(prefix))
                values.push_back(themeValue(choice));
        return values;
    };
    bindings.emplace_back(
        theme, weakly(owner, [](WindowCommands& c, const CommandArguments& a) { c.chooseTheme(a); }),
        themeOptions);

    bindings.emplace_back(
        command(showShortcutsID, "show", "shortcuts", "The keyboard shortcuts", "Show keyboard shortcuts"),
        weakly(owner, [](WindowCommands& c, const CommandArguments&) { c.setShortcutOverviewOpen(true); }));
    CommandBinding::Options keysOnly;
    // Keeps the command that opens the bar out of the bar's own list; lookUp() finds it in its
    // second pass.
    keysOnly.reach = CommandBinding::Reach::keysOnly;
    bindings.emplace_back(
        command(openBarID, "open", "bar", "The command bar", "Open the command bar"),
        weakly(owner, [](WindowCommands& c, const CommandArguments&) { c.openBar(std::nullopt); }), keysOnly);
    bindings.emplace_back(
        command(addAccountID, "add", "account", "An account", "Add account"),
        weakly(owner, [](WindowCommands& c, const CommandArguments&) { callIfGiven(c.parts_.addAccount); }));

    ShowHidePair{showSidebarID,
                 hideSidebarID,
                 "sidebar",
                 "The mailbox column",
                 "Show the sidebar",
                 "Hide the sidebar",
                 [](const WindowCommands& c) { return c.sidebarOnScreen(); },
                 [](const WindowCommands* c, bool show) -> std::optional<std::string> {
                     // For "show" with the sidebar on screen, true equals true, so the reason
                     // below is given; for "hide" in the same state there is none. With the
                     // commands gone there is no reason either, but the command does not fit and
                     // its action does nothing.
                     if (!c || c->sidebarOnScreen() != show)
                         return std::nullopt;
                     return std::string(show ? "The sidebar is already shown"
                                             : "The sidebar is already hidden");
                 },
                 [](WindowCommands& c, bool show) {
                     if (show)
                         c.shell().showSidebar();
                     else
                         c.shell().hideSidebar();
                 }}
        .addTo(bindings, owner);
    return bindings;
}

std::vector<CommandBinding> WindowCommands::allBindings() const {
    const std::weak_ptr<WindowCommands> owner = self();
    // Acting on a message the user cannot see would be a surprise: outside the mail view a command on the
    // chosen message is unavailable, whatever the viewer's selection.
    const auto inMailView = [owner] {
        auto commands = owner.lock();
        // The false stands for settings being closed: the mail view beneath open settings does not
        // count as shown.
        return commands && commands->activeSurface() == ActiveSurface{ViewKind::mail, false};
    };
    std::vector<CommandBinding> all;
    const auto add = [&](std::vector<CommandBinding> table) {
        for (auto& binding : table) {
            if (actsOnSelection(binding.command.id)) {
                // The binding's own check is captured before it is replaced, and is asked only in
                // the mail view. Both wrappers look at the view when they are called, not when the
                // table is built.
                binding.unavailableReason = [inMailView, inner = binding.unavailableReason] {
                    return inMailView() ? inner() : std::optional<std::string>(notInMailView);
                };
                binding.fits = [inMailView, inner = binding.fits] { return inMailView() && inner(); };
            }
            all.push_back(std::move(binding));
        }
    };
    // A table that was not given adds nothing. The order of the four matters: lookUp() returns the
    // first admitted binding of an id, and the admitted positions count along this order.
    if (parts_.tables.mail)
        add(parts_.tables.mail([owner] {
            // Takes the same steps as show(ViewKind::mail), and unlike the window's own inbox
            // command does not ask for the scoped inbox.
            if (auto commands = owner.lock()) {
                if (commands->parts_.settings)
                    commands->parts_.settings->closeSubPage();
                commands->shell().closeSettings();
                commands->setView(ViewKind::mail);
            }
        }));
    if (parts_.tables.compose)
        add(parts_.tables.compose());
    add(windowBindings());
    if (parts_.tables.application)
        add(parts_.tables.application());
    return all;
}

std::vector<CommandBinding> WindowCommands::barBindings() const {
    std::vector<CommandBinding> bar;
    for (auto& binding : allBindings())
        if (binding.reach == CommandBinding::Reach::bar)
            bar.push_back(std::move(binding));
    return bar;
}

std::vector<std::size_t> WindowCommands::admit(const std::vector<CommandBinding>& bindings) const {
    // The commands stand in the same order as the bindings, so an index from the catalogue is also
    // a position in the bindings.
    std::vector<AppCommand> commands;
    for (const auto& binding : bindings)
        commands.push_back(binding.command);
    const auto admission = CommandCatalogue::admitted(commands);
    for (const auto& refusal : admission.refused)
        log_.fault({"command ", logPublic(commands[refusal.index].id.rawValue),
                    " refused: ", logPublic(refusal.breach.textForm())});
    return admission.admitted;
}

std::vector<CommandBinding> WindowCommands::admitted(const std::vector<CommandBinding>& bar) const {
    // Positions are kept rather than bindings, so each call returns freshly built bindings without
    // admitting again or logging the same refusals again. If the tables gave another order, the
    // positions would pick other commands until start() admits anew.
    if (!admittedPositions_)
        admittedPositions_ = admit(bar);
    std::vector<CommandBinding> admitted;
    for (auto position : *admittedPositions_)
        if (position < bar.size())
            admitted.push_back(bar[position]);
    return admitted;
}

std::vector<CommandBinding> WindowCommands::bindings() const {
    return admitted(barBindings());
}

std::optional<CommandBinding> WindowCommands::lookUp(const CommandID& id) const {
    // One build of the tables per lookup: availability is always that of the moment.
    auto all = allBindings();
    std::vector<CommandBinding> bar;
    for (const auto& binding : all)
        if (binding.reach == CommandBinding::Reach::bar)
            bar.push_back(binding);
    for (auto& binding : admitted(bar))
        if (binding.command.id == id)
            return binding;
    // The second pass takes keys-only bindings alone, so a bar command the catalogue refused is
    // not found here either.
    for (auto& binding : all)
        if (binding.reach == CommandBinding::Reach::keysOnly && binding.command.id == id)
            return binding;
    return std::nullopt;
}

std::optional<CommandBinding> WindowCommands::runnableBinding(const CommandID& id) {
    return lookUp(id);
}

void WindowCommands::start() {
    const std::weak_ptr<WindowCommands> owner = weak_from_this();
    // bar_ is a member, so a closure holding this object strongly would form a cycle and keep it
    // alive for good.
    bar_.bindings = [owner] {
        auto commands = owner.lock();
        return commands ? commands->bindings() : std::vector<CommandBinding>();
    };
    bar_.close = [owner] {
        if (auto commands = owner.lock())
            commands->setBarOpen(false);
    };
    // Admits even when positions are already kept, which brings them in line with the tables as
    // they are now.
    admittedPositions_ = admit(barBindings());
}

AvailableCommands WindowCommands::availableCommands() {
    const std::weak_ptr<WindowCommands> owner = weak_from_this();
    return AvailableCommands(
        [owner](const CommandID& id) {
            auto commands = owner.lock();
            // A composer command counts as available without a lookup, even after the window's
            // commands are gone.
            return isComposerCommand(id) || (commands && commands->lookUp(id).has_value());
        },
        [owner](const CommandID& id) -> std::optional<std::string> {
            auto commands = owner.lock();
            return commands ? commands->title(id) : std::nullopt;
        });
}

ShortcutScope WindowCommands::shortcutScopes() const {
    // Without a selection callback the scopes are worked out as if no message were chosen.
    return ShortcutScopeRule::scopes(ShortcutScopeRule::WindowKind::main, parts_.shell.settingsShown(),
                                     isBarOpen_, parts_.hasSelection && parts_.hasSelection());
}

bool WindowCommands::declares(const CommandID& id) const {
    return lookUp(id).has_value();
}

bool WindowCommands::canRun(const CommandID& id) const {
    auto binding = lookUp(id);
    return binding && !binding->unavailableReason();
}

bool WindowCommands::fits(const CommandID& id) const {
    auto binding = lookUp(id);
    // Says nothing about availability: a command may fit and still have a reason not to run, which
    // canRun() tells.
    return binding && binding->fits();
}

bool WindowCommands::run(const CommandID& id, const CommandArguments& arguments) {
    auto binding = lookUp(id);
    if (!binding || binding->unavailableReason())
        return false;
    // The binding is a copy with its own closures, so the action may change what the tables give.
    // True means the action was called, not that it had an effect: "account.add" with an empty
    // callback does nothing and still returns true.
    binding->run(arguments);
    return true;
}

bool WindowCommands::openBarSeeding(const CommandID& id, const std::vector<std::string>& keywords) {
    // When the bar does not accept the command or its keywords, it is not opened.
    if (!bar_.seed(id, keywords))
        return false;
    setBarOpen(true);
    return true;
}

bool WindowCommands::openBarTyping(std::string_view text) {
    bar_.seedWord(std::string(text));
    setBarOpen(true);
    return true;
}

} // namespace tolmo
