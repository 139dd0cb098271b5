// The mail window's columns: the message list of a working morning's inbox, and an empty folder.

#include "Surfaces.h"
#include "TolmoMail/Views/MessageListView.h"
#include "TolmoMailWidgetTests/SampleMail.h"

#include <QVBoxLayout>
#include <memory>

namespace tolmo::screenshots {
namespace {

using testing::FixedListSource;

// A Wednesday morning, so the rows show times, "Yesterday", weekdays and a date.
constexpr double morning = 1773826200; // 2026-03-18 09:30 UTC

class ListHost : public QWidget {
public:
    explicit ListHost(std::vector<MessageEntry> messages, std::optional<std::int64_t> selected) {
        source_.setMessages(std::move(messages));
        source_.select(selected);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 6, 0, 0);
        layout->addWidget(new MessageListView(source_, [] { return morning; }));
    }
    QSize sizeHint() const override { return {380, 560}; }

private:
    FixedListSource source_;
};

const Surface messageList{"mail-message-list",
                          [] { return std::make_unique<ListHost>(testing::sampleInbox(morning), 103); }};
const Surface emptyFolder{"mail-message-list-empty", [] {
                              return std::make_unique<ListHost>(std::vector<MessageEntry>{}, std::nullopt);
                          }};

} // namespace
} // namespace tolmo::screenshots
