#pragma once

#include <QObject>
#include <QRect>
#include <functional>
#include <optional>

class QWidget;

namespace tolmo {

// Sends the floating sidebar away when the user clicks elsewhere in the window's content, the way a
// popover closes: while watching, every left press in the window that lands inside `content` and outside
// the panel calls `dismiss`. The press still goes on to the widget under it (a click in the message list
// both dismisses and selects). Presses inside the panel, on the toolbar, in other windows, or before the
// panel has a frame do nothing.
class FloatingDismissal : public QObject {
public:
    // `content` is the window's root view, in whose coordinates the panel's frame is given.
    FloatingDismissal(QWidget& content, std::function<void()> dismiss, QObject* parent = nullptr);
    ~FloatingDismissal() override;

    // Installing twice watches once; stopping without watching does nothing.
    void start();
    void stop();
    bool watching() const { return watching_; }

    void setPanelFrame(const QRect& frame) { panelFrame_ = frame; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    QWidget& content_;
    std::function<void()> dismiss_;
    std::optional<QRect> panelFrame_;
    bool watching_ = false;
};

} // namespace tolmo
