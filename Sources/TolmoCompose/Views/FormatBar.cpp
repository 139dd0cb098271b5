/*
 * Builds a row of icon buttons from a table and turns clicks into editing commands on the bridge.
 * Table buttons send their command at once; the link button opens a popup, and the address it
 * accepts goes out as createLink.
 */
#include "TolmoCompose/Views/FormatBar.h"

#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCompose/EditorBridge.h"
#include "TolmoCompose/Views/LinkPopover.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <optional>
#include <string>

namespace tolmo {

FormatBar::FormatBar(EditorBridge& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(2);
    struct Command {
        const char* symbol;
        const char* command;
        std::optional<std::string> value;
        QString help;
    };
    // Bold goes out with no value, while Quote uses the general formatBlock command and names the
    // block in its value: format("formatBlock", "blockquote"). The row with a null symbol stands
    // for a separator.
    const Command commands[] = {
        {"bold", "bold", std::nullopt, tr("Bold")},
        {"italic", "italic", std::nullopt, tr("Italic")},
        {"underline", "underline", std::nullopt, tr("Underline")},
        {nullptr, nullptr, std::nullopt, {}},
        {"list.bullet", "insertUnorderedList", std::nullopt, tr("Bulleted list")},
        {"list.number", "insertOrderedList", std::nullopt, tr("Numbered list")},
        {"text.quote", "formatBlock", "blockquote", tr("Quote")},
    };
    for (const auto& command : commands) {
        if (!command.symbol) {
            auto* separator = new QFrame(this);
            separator->setFrameShape(QFrame::VLine);
            separator->setFixedHeight(16);
            row->addSpacing(4);
            row->addWidget(separator);
            row->addSpacing(4);
            continue;
        }
        auto* pressed = button(command.symbol, command.help);
        // The name and value are copied into the lambda because the table is gone once the
        // constructor returns. The string view given to format() points into that copy, so a
        // bridge that needs the value later has to copy it.
        connect(pressed, &QToolButton::clicked, this,
                [this, name = std::string(command.command), value = command.value] {
                    editor_.format(name, value ? std::optional<std::string_view>(*value) : std::nullopt);
                });
        row->addWidget(pressed);
    }
    link_ = button("link", tr("Add link"));
    row->addWidget(link_);
    row->addStretch(1);
    popover_ = new LinkPopover(this);
    connect(link_, &QToolButton::clicked, this, [this] { popover_->popUp(link_); });
    connect(popover_, &LinkPopover::chosen, this,
            [this](const QString& address) { editor_.format("createLink", address.toStdString()); });
}

QToolButton* FormatBar::button(const char* symbol, const QString& help) {
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setIcon(ViewIcons::symbol(symbol));
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setFixedSize(28, 24);
    // Without focus on click, the caret and selection stay in the editor, where the command is to
    // act.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace tolmo
