/*
 * Lays out the composer's fields, format bar, body, attachments and failure line in one column and
 * keeps them in step with the model. What the user types or picks goes straight to a setter of the
 * model; the model's change signal then runs update(), which writes the model's state back into
 * the widgets. The loop ends there because the widgets are connected through signals that only
 * user actions emit. The editor is created later, by the first update() that finds a starting
 * text, and is then joined to the bridge the model and format bar already hold.
 */
#include "TolmoCompose/Views/ComposeView.h"

#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCompose/Views/AttachmentStrip.h"
#include "TolmoCompose/Views/EditorWebView.h"
#include "TolmoCompose/Views/FormatBar.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolmo {
namespace {

// The line takes its colour from a palette role, so it follows the desktop's theme.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Set only when it differs, so the caret of a field being typed in stays where it is.
void setText(QLineEdit& field, const std::string& text) {
    const auto shown = QString::fromStdString(text);
    if (field.text() != shown)
        field.setText(shown);
}

} // namespace

ComposeView::ComposeView(std::shared_ptr<ComposerModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    // The model gets the bridge before any page exists. The bridge stays the same object
    // throughout; update() gives it the view later, so neither the model nor the format bar has to
    // be told of the change.
    model_->setEditor(bridge_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    // field() reads this grid and its parent widget, so both have to exist before the first call
    // below.
    fields_ = new QGridLayout(header);
    fields_->setContentsMargins(16, 10, 16, 10);
    fields_->setHorizontalSpacing(8);
    fields_->setVerticalSpacing(6);
    to_ = field(tr("To:"), 0, &ComposerModel::setTo);
    cc_ = field(tr("Cc:"), 1, &ComposerModel::setCc);
    bcc_ = field(tr("Bcc:"), 2, &ComposerModel::setBcc);
    subject_ = field(tr("Subject:"), 3, &ComposerModel::setSubject);
    fromLabel_ = fieldLabel(tr("From:"), header);
    from_ = new QComboBox(header);
    from_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fields_->addWidget(fromLabel_, 4, 0);
    fields_->addWidget(from_, 4, 1, Qt::AlignLeft);
    // activated comes only from a choice by the user. The setCurrentIndex in updateFrom() does not
    // emit it, so showing the model's account never writes it back.
    connect(from_, &QComboBox::activated, this,
            [this](int index) { model_->setFromAccountID(from_->itemData(index).toLongLong()); });
    column->addWidget(header);
    column->addWidget(divider(this));

    formatBar_ = new FormatBar(*bridge_, this);
    column->addWidget(formatBar_);
    column->addWidget(divider(this));

    body_ = new QStackedWidget(this);
    busy_ = new QProgressBar(body_);
    // An empty range makes the bar run without showing a share of work done, as the length of the
    // wait is not known.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    auto* waiting = new QWidget(body_);
    auto* centred = new QVBoxLayout(waiting);
    centred->addStretch(1);
    centred->addWidget(busy_, 0, Qt::AlignHCenter);
    centred->addStretch(1);
    busy_->setFixedWidth(160);
    // The first page added to a stack becomes its current one, so the busy bar shows until
    // update() switches to the editor.
    body_->addWidget(waiting);
    // The only part of the column with a stretch factor, so the body takes the height left over by
    // the others.
    column->addWidget(body_, 1);

    attachmentDivider_ = divider(this);
    column->addWidget(attachmentDivider_);
    attachments_ = new AttachmentStrip(this);
    connect(attachments_, &AttachmentStrip::removeAsked, this,
            [this](std::size_t position) { model_->removeAttachment(position); });
    column->addWidget(attachments_);

    failureDivider_ = divider(this);
    column->addWidget(failureDivider_);
    failureLine_ = new QWidget(this);
    auto* failureRow = new QHBoxLayout(failureLine_);
    failureRow->setContentsMargins(10, 10, 10, 10);
    const QColor red(0xd7, 0x3a, 0x3a);
    auto* warning = new QLabel(failureLine_);
    warning->setPixmap(ViewIcons::symbol("exclamationmark.triangle", red).pixmap(16, 16));
    failureText_ = PlainText::label({}, failureLine_);
    failureText_->setWordWrap(true);
    QPalette palette = failureText_->palette();
    palette.setColor(QPalette::WindowText, red);
    failureText_->setPalette(palette);
    failureRow->addWidget(warning, 0, Qt::AlignTop);
    failureRow->addWidget(failureText_, 1);
    column->addWidget(failureLine_);

    changes_ = new ChangeBridge(model_->changes(), this);
    connect(changes_, &ChangeBridge::changed, this, &ComposeView::update);
    // Draws the state the model already has, since the signal reports later changes only. It
    // touches nearly every widget made above and so has to come last.
    update();
}

// Builds one row of the header grid, label in column 0 and edit in column 1, and binds it to the
// given setter. One connection thus serves all four fields.
QLineEdit* ComposeView::field(const QString& label, int row, void (ComposerModel::*set)(std::string)) {
    auto* header = fields_->parentWidget();
    auto* edit = new QLineEdit(header);
    edit->setFrame(false);
    edit->setStyleSheet("QLineEdit { background: transparent; }");
    fields_->addWidget(fieldLabel(label, header), row, 0);
    fields_->addWidget(edit, row, 1);
    // textEdited, unlike textChanged, stays silent when the program sets the text, so update()
    // does not call the setter again.
    connect(edit, &QLineEdit::textEdited, this,
            [this, set](const QString& text) { ((*model_).*set)(text.toStdString()); });
    return edit;
}

// Brings all widgets to the model's state and may run any number of times. The name hides
// QWidget::update(), so a plain update() in this class means this method and not a repaint.
void ComposeView::update() {
    setText(*to_, model_->to());
    setText(*cc_, model_->cc());
    setText(*bcc_, model_->bcc());
    setText(*subject_, model_->subject());
    updateFrom();

    // Happens once: with an editor in place, a later call leaves the page alone and the text typed
    // in it survives. The bridge gets its view here, and from then on format commands have a page
    // to act on.
    if (!editor_ && model_->initialHTML()) {
        editor_ = new EditorWebView(*model_->initialHTML(), body_);
        bridge_->setView(editor_);
        connect(editor_, &EditorWebView::loaded, this, &ComposeView::editorLoaded);
        body_->addWidget(editor_);
        body_->setCurrentWidget(editor_);
    }

    // The strip and its divider show and hide together, so an empty list leaves no stray line; the
    // failure row below is handled the same way.
    attachments_->show(model_->attachments());
    attachments_->setVisible(!model_->attachments().empty());
    attachmentDivider_->setVisible(!model_->attachments().empty());
    const auto& failure = model_->failure();
    failureText_->setText(failure ? PlainText::of(*failure) : QString());
    failureLine_->setVisible(failure.has_value());
    failureDivider_->setVisible(failure.has_value());
}

void ComposeView::updateFrom() {
    const auto& accounts = model_->accounts();
    const bool shown = accounts.size() >= 2;
    fromLabel_->setVisible(shown);
    from_->setVisible(shown);
    if (!shown)
        return;
    QStringList names;
    // An absent display name and an empty one are treated alike: the address stands in.
    for (const auto& account : accounts)
        names << PlainText::of(account.displayName && !account.displayName->empty() ? *account.displayName
                                                                                    : account.address);
    QStringList current;
    for (int index = 0; index < from_->count(); ++index)
        current << from_->itemText(index);
    // The list is refilled only when the names differ, because this runs on every model change and
    // clearing would disturb a list the user has open.
    if (current != names) {
        from_->clear();
        for (std::size_t index = 0; index < accounts.size(); ++index)
            from_->addItem(names[qsizetype(index)],
                           QVariant::fromValue<qlonglong>(accounts[index].id.value_or(0)));
    }
    // The selection goes by the account number kept as item data, so two accounts with the same
    // name stay distinct. No chosen account, or one not in the list, gives -1, which leaves the
    // box blank.
    from_->setCurrentIndex(model_->fromAccountID()
                               ? from_->findData(QVariant::fromValue<qlonglong>(*model_->fromAccountID()))
                               : -1);
}

} // namespace tolmo
