#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tolmo {

class ChangeBridge;
class Toasts;
class BusySpinner;

// The current toast at the bottom of the main window: its message, a spinner while work goes on, the one
// action button a result may offer. A click on it takes a result toast down; the button runs the action.
// Without a current toast it is hidden, so it catches no click. The window places it (`place`).
class ToastView : public QWidget {
public:
    // Above the window's bottom edge.
    static constexpr int bottomInset = 16;

    // `toasts` outlives the view.
    explicit ToastView(Toasts& toasts, QWidget* parent = nullptr);

    const QLabel& message() const { return *message_; }
    const QPushButton& action() const { return *action_; }
    bool showsSpinner() const;

    // Centred at the bottom of `bounds`, at its size hint.
    void place(const QRect& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();

    Toasts& toasts_;
    BusySpinner* spinner_;
    QLabel* message_;
    QPushButton* action_;
    ChangeBridge* changes_;
};

} // namespace tolmo
