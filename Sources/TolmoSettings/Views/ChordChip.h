#pragma once

#include "TolmoCommon/Keyboard/KeyChord.h"

#include <QWidget>
#include <functional>

class QToolButton;

namespace tolmo {

// One key of a binding in the shortcut editor: its key caps and a small button that takes it away.
class ChordChip : public QWidget {
public:
    ChordChip(const KeyChord& chord, std::function<void()> remove, QWidget* parent = nullptr);

    const KeyChord& chord() const { return chord_; }
    QToolButton& removeButton() const { return *remove_; }

private:
    KeyChord chord_;
    QToolButton* remove_;
};

} // namespace tolmo
