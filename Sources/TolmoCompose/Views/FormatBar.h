#pragma once

#include <QWidget>

class QToolButton;

namespace tolmo {

class EditorBridge;
class LinkPopover;

// The row of formatting buttons over the editor: each sends its editing command through the bridge; the
// link button asks for the address first.
class FormatBar : public QWidget {
    Q_OBJECT

public:
    // `editor` outlives the bar.
    explicit FormatBar(EditorBridge& editor, QWidget* parent = nullptr);

    QToolButton& linkButton() const { return *link_; }
    LinkPopover& linkPopover() const { return *popover_; }

private:
    QToolButton* button(const char* symbol, const QString& help);

    EditorBridge& editor_;
    QToolButton* link_;
    LinkPopover* popover_;
};

} // namespace tolmo
