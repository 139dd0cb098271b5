#include "TolmoShell/Views/ShellColumnCard.h"

#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/SlotCard.h"

#include <QVBoxLayout>

namespace tolmo {

ShellColumnCard::ShellColumnCard(QWidget* content, ShellContent kind, ShellPlacements& placements,
                                 QWidget* parent)
    : QWidget(parent), content_(content), kind_(kind), placements_(placements),
      changes_(new ChangeBridge(placements.changes(), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(changes_, &ChangeBridge::changed, this, &ShellColumnCard::follow);
    follow();
}

void ShellColumnCard::follow() {
    const auto placement = placements_.placement(kind_);
    const bool leading = !placement || placement->atStart;
    const bool trailing = !placement || placement->atEnd;
    if (card_ && leading == flatLeading_ && trailing == flatTrailing_)
        return;
    flatLeading_ = leading;
    flatTrailing_ = trailing;
    // A slot card's edges are fixed when it is made: the content moves into a new one.
    content_->setParent(nullptr);
    delete card_;
    card_ = new SlotCard(content_, flatLeading_, flatTrailing_);
    layout()->addWidget(card_);
    content_->show(); // a widget taken from its parent is hidden
}

} // namespace tolmo
