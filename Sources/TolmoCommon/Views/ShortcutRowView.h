#pragma once

// One row of the shortcut overview: the binding's title, then one key cap per chord ("Ctrl+Shift+R"), or
// "Not assigned"; a row whose command the window does not have yet is dimmed and says so in its tool tip.

#include "TolmoCommon/Keyboard/ShortcutTable.h"

#include <QWidget>

namespace tolmo {

class ShortcutRowView : public QWidget {
public:
    static constexpr int rowHeight = 33;

    explicit ShortcutRowView(const ShortcutRow& row, QWidget* parent = nullptr);
};

} // namespace tolmo
