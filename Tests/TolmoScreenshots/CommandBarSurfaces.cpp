// The command bar as it floats over the main window: empty, with a verb half typed, choosing a folder after
// laid chips, and refusing a line.

#include "Surfaces.h"
#include "TolmoCommandBar/CommandBarModel.h"
#include "TolmoCommandBar/Views/CommandBarView.h"
#include "TolmoCommandBarTests/MainWindowCommands.h"

#include <QVBoxLayout>
#include <memory>
#include <set>

namespace tolmo::screenshots {
namespace {

namespace MainWindowCommands = tolmo::testing::MainWindowCommands;

// The bar at the top of a window's ground, 14 pixels down as the window places it, over a model of the
// main window's commands with no message chosen.
class BarHost : public QWidget {
public:
    explicit BarHost(std::function<void(CommandBarModel&)> prepare)
        : model_(std::make_unique<CommandBarModel>([] {
              static const std::set<std::string> needMessage{
                  "message.read",   "message.unread",  "message.flag", "message.unflag",
                  "message.delete", "message.archive", "message.move", "mail.reply",
                  "mail.replyAll",  "mail.forward",    "message.load"};
              return MainWindowCommands::bindings(
                  [](const AppCommand& command) -> std::optional<std::string> {
                      if (needMessage.contains(command.id.rawValue))
                          return "No message is chosen.";
                      return std::nullopt;
                  });
          })) {
        prepare(*model_);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 14, 0, 0);
        layout->addWidget(new CommandBarView(*model_), 0, Qt::AlignTop | Qt::AlignHCenter);
        layout->addStretch(1);
        setMinimumHeight(sizeHint().height());
    }

private:
    std::unique_ptr<CommandBarModel> model_;
};

Surface bar(std::string name, std::function<void(CommandBarModel&)> prepare) {
    return Surface(std::move(name), [prepare] { return std::make_unique<BarHost>(prepare); });
}

const Surface empty = bar("command-bar-empty", [](CommandBarModel&) {});
const Surface typing = bar("command-bar-typing", [](CommandBarModel& model) { model.setBuffer("re"); });
const Surface folder = bar("command-bar-folder", [](CommandBarModel& model) {
    model.seed(CommandID("message.move"), {"to"});
    model.setBuffer("In");
    model.moveSelection(1);
});
const Surface refusal = bar("command-bar-refusal", [](CommandBarModel& model) {
    model.setBuffer("arhive");
    model.run();
});

} // namespace
} // namespace tolmo::screenshots
