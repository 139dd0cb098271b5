#pragma once

#include "TolmoCommon/Keyboard/ShortcutTable.h"

#include <QWidget>
#include <vector>

class QAbstractButton;
class QLabel;

namespace tolmo {

class ChordChip;
class ShortcutsSectionModel;

// One binding in the shortcut editor: its title (dimmed and marked "Not available yet" when the window has
// no such command yet), the refusal of its last key, and on the right its keys with their remove buttons,
// the add button and, once changed, "Reset". While it waits for a key, "Press a key…" stands for its keys.
class ShortcutSettingsRow : public QWidget {
public:
    ShortcutSettingsRow(const ShortcutRow& row, ShortcutsSectionModel& model, QWidget* parent = nullptr);

    const ShortcutRow& row() const { return row_; }
    bool isWaiting() const { return waiting_; }
    const std::vector<ChordChip*>& chips() const { return chips_; }
    // Null when the row does not show it.
    QAbstractButton* addButton() const { return add_; }
    QAbstractButton* resetButton() const { return reset_; }
    QAbstractButton* stopButton() const { return stop_; }
    QLabel* refusal() const { return refusal_; }
    QLabel* notAssigned() const { return notAssigned_; }
    QLabel* notAvailable() const { return notAvailable_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void colourStop();

    ShortcutRow row_;
    bool waiting_;
    std::vector<ChordChip*> chips_;
    QAbstractButton* add_ = nullptr;
    QAbstractButton* reset_ = nullptr;
    QAbstractButton* stop_ = nullptr;
    QLabel* refusal_ = nullptr;
    QLabel* notAssigned_ = nullptr;
    QLabel* notAvailable_ = nullptr;
};

} // namespace tolmo
