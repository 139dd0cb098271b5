#pragma once

#include <QAbstractButton>
#include <QWidget>

namespace tolmo {

class ShortcutHints;
class WindowCommands;

// The title bar's search field: a pill reading "Search or type a command…" with the command bar's keys,
// which opens the command bar afresh (what was typed is cleared, an open bar stays open).
class SearchPill : public QAbstractButton {
public:
    static constexpr int pillHeight = 30;
    static constexpr const char* label = "Search or type a command…";

    // Both outlive the pill.
    SearchPill(WindowCommands& commands, const ShortcutHints& hints, QWidget* parent = nullptr);

    // The command bar's keys as shown, empty when none are bound.
    const QString& chord() const { return chord_; }
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowCommands& commands_;
    const ShortcutHints& hints_;
    QString chord_;
};

// The room the toolbar gives the pill: the pill stays centred on the window, as wide as it may be
// within 8 pixels of this room's edges, and keeps at least 220 pixels, moved off centre only as far as
// that needs.
class SearchPillHost : public QWidget {
public:
    explicit SearchPillHost(SearchPill* pill, QWidget* parent = nullptr);

    SearchPill& pill() const { return *pill_; }
    void setFieldWidth(double width);
    double fieldWidth() const { return fieldWidth_; }
    void placePill();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    SearchPill* pill_;
    double fieldWidth_ = 460;
};

} // namespace tolmo
