#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;

namespace tolmo {

// The address of a new link, asked for in a popup under the link button. It keeps what was typed for the
// next link of the window; an address that may not be a link is refused in the popup, which stays open.
class LinkPopover : public QFrame {
    Q_OBJECT

public:
    explicit LinkPopover(QWidget* parent = nullptr);

    // Opens below `anchor`, the address selected for typing over.
    void popUp(QWidget* anchor);
    QLineEdit& address() const { return *address_; }
    // Shown while the typed address was refused.
    const QLabel& refusal() const { return *refusal_; }
    void add();

signals:
    // An accepted address, as the link takes it.
    void chosen(const QString& address);

private:
    QLineEdit* address_;
    QLabel* refusal_;
};

} // namespace tolmo
