#pragma once

#include "TolmoShell/ShellLayout.h"

#include <QWidget>

namespace tolmo {

class ChangeBridge;
class SlotCard;

// The card around one content column: its leading edge lies flat when the content's placement begins
// the row of cards, its trailing edge when it ends it; without a placement both lie flat. It follows the
// placements as the layout publishes them.
class ShellColumnCard : public QWidget {
public:
    // Owns `content`; `placements` outlives the card.
    ShellColumnCard(QWidget* content, ShellContent kind, ShellPlacements& placements,
                    QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    bool flatLeading() const { return flatLeading_; }
    bool flatTrailing() const { return flatTrailing_; }

private:
    void follow();

    QWidget* content_;
    ShellContent kind_;
    ShellPlacements& placements_;
    SlotCard* card_ = nullptr;
    bool flatLeading_ = true;
    bool flatTrailing_ = true;
    ChangeBridge* changes_;
};

} // namespace tolmo
