#pragma once

#include "TolmoShell/ViewKind.h"

#include <QAbstractButton>
#include <QWidget>
#include <array>

namespace tolmo {

class ChangeBridge;
class ShortcutHints;
class WindowCommands;

// One segment of the view switch: the view's icon and title, the chosen one in the accent on the
// selection colour.
class ViewSwitchSegment : public QAbstractButton {
public:
    ViewSwitchSegment(ViewKind view, QWidget* parent = nullptr);

    ViewKind view() const { return view_; }
    bool chosen() const { return chosen_; }
    void setChosen(bool chosen);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewKind view_;
    bool chosen_ = false;
};

// The title bar's switch between Mail, Calendar and Tasks. Choosing a segment leaves settings and shows
// its view; the segment of the view under settings shows as chosen while settings are open.
class ViewSwitch : public QWidget {
public:
    // Both outlive the switch.
    ViewSwitch(WindowCommands& commands, const ShortcutHints& hints, QWidget* parent = nullptr);

    ViewSwitchSegment& segment(ViewKind view) const;
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowCommands& commands_;
    const ShortcutHints& hints_;
    std::array<ViewSwitchSegment*, 3> segments_;
    ChangeBridge* changes_;
};

} // namespace tolmo
