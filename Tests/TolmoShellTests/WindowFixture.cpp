#include "WindowFixture.h"

namespace tolmo::testing {

namespace {

// The title is used twice, for the command and for its object; the fields left empty are the ones
// most tests do not need.
AppCommand command(const char* id, const char* verb, const char* noun, const char* title) {
    return {CommandID(id), verb, CommandObject{noun, title}, {}, {}, title, {}};
}

} // namespace

// Members are built in the order of their declaration, not of this list. Shell, theme and
// navigation have to be declared before commands, and commands and scratch before registry.
WindowFixture::WindowFixture()
    : commands(WindowCommands::make({
          shell,
          theme,
          navigation,
          {[this](std::function<void()> showMail) {
               // Counts first, then runs the extra step, then an effect if the test has set one.
               // Effects are looked up at each call, so they can be added after construction. An
               // empty extra step is skipped, since calling an empty std::function throws.
               auto counted = [this](const char* id, std::function<void()> also = {}) {
                   return [this, id, also](const CommandArguments&) {
                       ++ran[id];
                       if (also)
                           also();
                       if (const auto effect = effects.find(id); effect != effects.end())
                           effect->second();
                   };
               };
               // Nullopt means that nothing stands in the way; a text is the reason for refusing.
               auto chosen = [this] {
                   return selection ? std::nullopt : std::optional<std::string>("No message is chosen.");
               };
               CommandBinding::Options needsSelection;
               needsSelection.unavailableReason = chosen;
               // Starts from needsSelection, so these commands need a chosen message as well.
               CommandBinding::Options keysOnly = needsSelection;
               keysOnly.reach = CommandBinding::Reach::keysOnly;
               CommandBinding::Options read = needsSelection, markUnread = needsSelection;
               // The two conditions are opposites, so exactly one of the marking commands fits at
               // any time.
               read.fits = [this] { return unread; };
               markUnread.fits = [this] { return !unread; };
               return std::vector<CommandBinding>{
                   {command("mail.get", "get", "mail", "Get new mail"), counted("mail.get")},
                   {command("message.delete", "delete", "message", "Delete the message"),
                    counted("message.delete"), needsSelection},
                   {command("message.read", "mark", "read", "Mark as read"), counted("message.read"), read},
                   {command("message.unread", "mark", "unread", "Mark as unread"), counted("message.unread"),
                    markUnread},
                   {command("message.next", "next", "message", "Next message"), counted("message.next"),
                    keysOnly},
                   {command("message.previous", "previous", "message", "Previous message"),
                    counted("message.previous"), keysOnly},
                   {command("folder.open", "go", "folder", "Open a folder"),
                    counted("folder.open", showMail)},
               };
           },
           [this] {
               // Built apart from the list because command() leaves the parameters empty and this
               // one needs "to".
               AppCommand compose = command("mail.compose", "write", "message", "New message");
               compose.parameters = {{"to", "The addressees", CommandParameter::Kind::text(), false}};
               return std::vector<CommandBinding>{
                   {compose, [this](const CommandArguments&) { ++ran["mail.compose"]; }},
                   {command("mail.reply", "reply", "message", "Reply"),
                    [this](const CommandArguments&) { ++ran["mail.reply"]; }},
               };
           },
           {}},
          [this] { return selection; },
          [this] { return syncing; },
          [this](const std::string& text) { toasts.push_back(text); },
          [this] { ++ran["data folder shown"]; },
          [this] { ++ran["log file shown"]; },
          [this] { ++ran["add account"]; },
          [this] { ++ran["scoped inbox"]; },
      })),
      registry(DefaultShortcuts::bindings(commands), DefaultShortcuts::systemShortcuts(), scratch.settings) {
    // Runs in the body, when all members exist, and connects the closing of the bar to the window.
    commands->start();
}

} // namespace tolmo::testing
