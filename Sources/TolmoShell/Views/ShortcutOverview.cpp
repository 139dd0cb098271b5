/*
 * Lays out the shortcuts as a tree of plain widgets inside a scroll area under a fixed header. The
 * constructor builds the frame once; fill builds the whole content anew, first at construction and
 * then at each change of the registry. Nothing is updated in place, so pointers into the content
 * do not outlast the next fill.
 */
#include "TolmoShell/Views/ShortcutOverview.h"

#include "TolmoCommon/Keyboard/ShortcutRegistry.h"
#include "TolmoCommon/Keyboard/ShortcutTable.h"
#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/ShortcutRowView.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoCommon/Views/ViewTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolmo {

namespace {

// Ties groupView, which gives the title this name, to groupTitles, which finds it by the name.
constexpr const char* groupTitleName = "overview-group-title";

// One group: its title in capitals, then the rows at a fixed height, with a hairline after every
// row, the last included.
QWidget* groupView(const ShortcutGroup& group) {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title = new TokenText(QString::fromStdString(group.title).toUpper(), DesignTokens::TypeRole::sectionLabel,
                                DesignTokens::Palette::accent);
    title->setObjectName(QString::fromLatin1(groupTitleName));
    layout->addWidget(title);
    layout->addSpacing(2);
    for (const auto& row : group.rows) {
        auto* rowView = new ShortcutRowView(row);
        rowView->setFixedHeight(ShortcutRowView::rowHeight);
        layout->addWidget(rowView);
        layout->addWidget(new Hairline);
    }
    return view;
}

QWidget* columnView(const std::vector<ShortcutGroup>& groups) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    for (const auto& group : groups)
        layout->addWidget(groupView(group));
    // Takes up spare height, so that the groups stay packed at the top with their spacing of 18.
    layout->addStretch(1);
    return column;
}

} // namespace

ShortcutOverview::ShortcutOverview(ShortcutRegistry& registry, std::function<AvailableCommands()> available,
                                   QWidget* parent)
    : QDialog(parent), registry_(registry), available_(std::move(available)) {
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetSize);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    auto* title = new QLabel(QStringLiteral("Keyboard Shortcuts"));
    title->setFont(ViewTokens::font(DesignTokens::TypeRole::heading));
    header->addWidget(title);
    header->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setDefault(true);
    // Rejecting is also what Escape does in a QDialog, so both ways of closing run the same path.
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(done);

    scroll_ = new QScrollArea;
    // The content takes the viewport's width. As the vertical bar is always on, that width stays
    // the same whether the list is short or long.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(new Hairline);
    layout->addWidget(scroll_, 1);

    // The registry may change while the sheet is open (the shortcut editor of another window).
    auto* bridge = new ChangeBridge(registry_.changes(), this);
    connect(bridge, &ChangeBridge::changed, this, &ShortcutOverview::fill);
    // Needs scroll_ in place, and gives it the widget that groupTitles reads without a null check.
    fill();
}

// Asks available_ again on each run, so the commands are those of the moment; a change of the
// commands alone does not bring a run about.
void ShortcutOverview::fill() {
    const auto columns = ShortcutTable::columns(ShortcutTable::overview(registry_, available_()));
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(36);
    // Equal stretch shares the width evenly where the columns' minimum widths allow: a viewport of
    // 800 leaves 800 - 40 - 36 = 724, or 362 for each.
    layout->addWidget(columnView(columns.left), 1, Qt::AlignTop);
    layout->addWidget(columnView(columns.right), 1, Qt::AlignTop);
    scroll_->setWidget(content); // the former content goes with it
}

QStringList ShortcutOverview::groupTitles() const {
    // The search visits children in the order they were added, which puts the left column's titles
    // first. The cast below holds because groupView gives the name to a TokenText.
    QStringList titles;
    // By name: TokenText has no meta-object of its own for findChildren to tell it by.
    for (auto* widget : scroll_->widget()->findChildren<QWidget*>(QString::fromLatin1(groupTitleName)))
        titles << static_cast<TokenText*>(widget)->text();
    return titles;
}

} // namespace tolmo
