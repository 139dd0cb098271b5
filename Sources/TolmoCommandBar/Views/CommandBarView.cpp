/*
 * Builds the bar's widgets once and then mirrors the model into them. The constructor stacks the
 * input line, refusal, divider and a fixed set of candidate rows in a rounded panel, then connects
 * the model's changes to refresh. Each refresh rebuilds the chips if they differ, updates the
 * texts, shows as many rows as there are candidates and fits the widget's size. Colours run on a
 * separate path, from applyColours at construction and on palette changes.
 */
#include "TolmoCommandBar/Views/CommandBarView.h"

#include "TolmoCommandBar/CommandBarModel.h"
#include "TolmoCommandBar/Views/CommandBarField.h"
#include "TolmoCommandBar/Views/CommandBarStyle.h"
#include "TolmoCommandBar/Views/CommandCandidateRow.h"
#include "TolmoCommandBar/Views/CommandChipView.h"
#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowPalette.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace tolmo {
namespace {

constexpr double radius = 8;

// A symbol drawn at the height of the font beside it, in the secondary colour.
void drawSymbol(QLabel& label, std::string_view symbol, const QWidget& colours) {
    int side = QFontMetrics(label.font()).ascent();
    // The pixel ratio keeps the symbol sharp on high-density screens.
    label.setPixmap(ViewIcons::symbol(symbol, CommandBarStyle::secondary(colours))
                        .pixmap(QSize(side, side), colours.devicePixelRatioF()));
}

// The label starts without a parent; the layout it is added to gives it one, which then owns it.
QLabel* symbolLabel(const QFont& font) {
    auto* label = new QLabel;
    label->setFont(font);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// The panel itself: the ground of lists and fields on a rounded rectangle, with a soft shadow below, so it
// stands out from the window it floats over.
class Panel : public QWidget {
public:
    explicit Panel(QWidget* parent) : QWidget(parent) {
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, static_cast<int>(0.33 * 255 + 0.5)));
        shadow->setBlurRadius(20);
        shadow->setOffset(0, 8);
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

} // namespace

CommandBarView::CommandBarView(CommandBarModel& model, QWidget* parent)
    : QWidget(parent), model_(model), panel_(new Panel(this)) {
    auto* outer = new QVBoxLayout(this);
    // There is no margin at the top, so the panel starts at this widget's upper edge.
    outer->setContentsMargins(shadowMargin, 0, shadowMargin, shadowMargin);
    outer->addWidget(panel_);
    panel_->setFixedWidth(panelWidth);

    auto* stack = new QVBoxLayout(panel_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The panel follows its layout's size hint, so it shrinks when rows or the refusal are hidden.
    // This constraint replaces the panel's own fixed size, which is why the line, divider and list
    // each fix their width too.
    stack->setSizeConstraint(QLayout::SetFixedSize);

    auto* line = new QWidget;
    line->setFixedWidth(panelWidth);
    line_ = new QHBoxLayout(line);
    line_->setContentsMargins(16, 12, 16, 12);
    line_->setSpacing(6);
    QFont lineFont = CommandBarStyle::title3();
    line->setFont(lineFont);
    lineSymbol_ = symbolLabel(lineFont);
    line_->addWidget(lineSymbol_);
    field_ = new CommandBarField(model_);
    field_->setFont(lineFont);
    QPalette clear = field_->palette();
    // A transparent base lets the panel's rounded ground show through the field.
    clear.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(clear);
    line_->addWidget(field_, 1);
    stack->addWidget(line);

    refusal_ = new QWidget;
    auto* refusalLine = new QHBoxLayout(refusal_);
    refusalLine->setContentsMargins(16, 0, 16, 8);
    refusalLine->setSpacing(6);
    QFont callout = CommandBarStyle::callout();
    refusalSymbol_ = symbolLabel(callout);
    refusalLine->addWidget(refusalSymbol_);
    refusalText_ = PlainText::label(QString());
    refusalText_->setFont(callout);
    refusalLine->addWidget(refusalText_, 1);
    stack->addWidget(refusal_);

    divider_ = new QFrame;
    divider_->setFrameShape(QFrame::HLine);
    divider_->setFrameShadow(QFrame::Plain);
    divider_->setFixedWidth(panelWidth);
    stack->addWidget(divider_);

    list_ = new QWidget;
    list_->setFixedWidth(panelWidth);
    auto* rows = new QVBoxLayout(list_);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(0);
    // The rows are made once and reused; refresh only fills, shows or hides them.
    for (std::size_t i = 0; i < CommandBarModel::shownCandidates; ++i) {
        rows_.push_back(new CommandCandidateRow);
        rows->addWidget(rows_.back());
    }
    stack->addWidget(list_);

    applyColours();
    // Focus given to the bar as a whole lands in the text field.
    setFocusProxy(field_);
    changes_ = new ChangeBridge(model_.changes(), this);
    connect(changes_, &ChangeBridge::changed, this, &CommandBarView::refresh);
    // The connection reports later changes only, so the present state has to be shown here.
    refresh();
}

CommandBarView::~CommandBarView() = default;

void CommandBarView::showChips() {
    // Most edits leave the chips alone, and this spares rebuilding their widgets.
    if (model_.chips() == shownChips_)
        return;
    // The chips sit between the symbol and the field.
    for (int i = line_->count() - 2; i >= 1; --i) {
        // The symbol is item 0 and the field is last, so with two chips there are four items and
        // the loop takes 2, then 1. Going backwards keeps the remaining indices valid.
        auto* item = line_->takeAt(i);
        // takeAt releases only the layout item; the widget is still a child of the line and must
        // be deleted as well.
        delete item->widget();
        delete item;
    }
    shownChips_ = model_.chips();
    // Inserting from 1 upwards keeps the chips in order and pushes the field along behind them.
    int at = 1;
    for (const auto& chip : shownChips_)
        line_->insertWidget(at++, new CommandChipView(QString::fromStdString(chip.text())));
}

void CommandBarView::refresh() {
    showChips();
    auto buffer = QString::fromStdString(model_.buffer());
    // setText moves the cursor to the end and clears the undo history, so it is called only when
    // the model's text really differs, not after every typed character.
    if (field_->text() != buffer)
        field_->setText(buffer);

    const auto& message = model_.message();
    refusal_->setVisible(message.has_value());
    refusalText_->setText(message ? QString::fromStdString(*message) : QString());

    auto candidates = model_.candidates();
    // Bounds both the candidates and the rows: three candidates fill three rows and hide the rest,
    // while surplus candidates are not shown.
    auto shown = std::min(candidates.size(), rows_.size());
    divider_->setVisible(shown > 0);
    list_->setVisible(shown > 0);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i]->setVisible(i < shown);
        // Rows past `shown` have no candidate to index, so they keep their old content while
        // hidden.
        if (i < shown)
            rows_[i]->setCandidate(candidates[i], i == model_.selection());
    }
    // Comes last, since the size depends on what was just shown or hidden.
    adjustSize();
}

void CommandBarView::applyColours() {
    // The colour is baked into the pixmap, so a new palette needs the symbols drawn again.
    drawSymbol(*lineSymbol_, "command", *this);
    drawSymbol(*refusalSymbol_, "exclamationmark.circle", *this);
    // Starting from the label's own palette changes this one role and leaves the others as they
    // are.
    QPalette secondary = refusalText_->palette();
    secondary.setColor(QPalette::WindowText, CommandBarStyle::secondary(*this));
    refusalText_->setPalette(secondary);
    QPalette separator = divider_->palette();
    separator.setColor(QPalette::WindowText,
                       WindowPalette::colour(SystemColour::separator, ViewTokens::appearance(*this)));
    divider_->setPalette(separator);
}

void CommandBarView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // applyColours sets palettes on child widgets only, so it does not bring this event back to
    // the bar itself.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

} // namespace tolmo
