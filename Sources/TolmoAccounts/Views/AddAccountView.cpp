/*
 * Shows one add-account flow as a dialog whose middle part and buttons are thrown away and built
 * again whenever the model changes. Control goes round in a loop: a button calls the model, the
 * model notifies, and rebuild() reads the new step and lets fit() adapt the height. The title and
 * the layouts around the changing parts are made once, in the constructor. Closing by whatever
 * route passes through done(), which acts a single time.
 */
#include "TolmoAccounts/Views/AddAccountView.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoSettings/Views/TokenLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolmo {
namespace {

using DesignTokens::Palette;
using DesignTokens::TypeRole;
using Kind = AddAccountStep::Kind;

constexpr int padding = 22;
constexpr int spacing = 14;

QString text(std::string_view words) {
    return PlainText::of(words);
}

// A picture beside wrapping text, in the warning red when asked.
QWidget* labelled(const char* symbol, const QString& words, bool warning) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label =
        warning ? TokenLabel::warning(words) : new TokenLabel(words, TypeRole::row, Palette::textPrimary);
    auto* picture = new QLabel;
    // The tint is taken from the label itself, so picture and words keep the same colour.
    const QColor tint =
        warning ? TokenLabel::warningColour(*label) : label->palette().color(QPalette::WindowText);
    picture->setPixmap(ViewIcons::symbol(symbol, tint).pixmap(16, 16));
    // Held at the top, the picture stays beside the first line when the words wrap.
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

QWidget* spinner() {
    auto* busy = new QProgressBar;
    busy->setRange(0, 0); // no known end: it only shows that something is under way
    busy->setTextVisible(false);
    busy->setMaximumHeight(6);
    busy->setMaximumWidth(120);
    return busy;
}

} // namespace

// An empty `chooseFile` falls back to the native dialog. The model's check is not started here but
// at the first showing; until then the sheet is built from whatever step the model already has.
AddAccountView::AddAccountView(std::shared_ptr<AddAccountModel> model, std::function<void()> close,
                               QWidget* parent, ChooseFile chooseFile)
    : QDialog(parent), model_(std::move(model)), close_(std::move(close)),
      chooseFile_(chooseFile ? std::move(chooseFile) : ChooseFile(&AddAccountView::chooseWithDialog)) {
    setWindowTitle(QStringLiteral("Add Gmail Account"));
    // Blocks input to the parent window only, not to the application's other windows.
    setWindowModality(Qt::WindowModal);
    setMinimumSize(minimumWidth, minimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);

    auto* title = new QWidget;
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    auto* picture = new QLabel;
    picture->setPixmap(ViewIcons::symbol("envelope.badge.person.crop").pixmap(22, 22));
    titleRow->addWidget(picture);
    auto* heading = new QLabel(QStringLiteral("Add Gmail Account"));
    QFont font = heading->font();
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    titleRow->addWidget(heading, 1);
    layout->addWidget(title);

    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(content_);
    // The stretch takes the spare height, which keeps the buttons at the bottom when a step is
    // short.
    layout->addStretch(1);
    buttonRow_ = new QHBoxLayout;
    buttonRow_->addStretch(1);
    layout->addLayout(buttonRow_);

    // content_ and buttonRow_ must exist by now, since rebuild() fills both.
    connect(new ChangeBridge(model_->changed, this), &ChangeBridge::changed, this, &AddAccountView::rebuild);
    rebuild();
    // Does not undo the height fit() may just have asked for: Qt keeps a resize within the
    // widget's minimum size.
    resize(minimumWidth, minimumHeight);
}

// Blocks until the user has answered. An empty name means the dialog was cancelled.
std::optional<std::filesystem::path> AddAccountView::chooseWithDialog(QWidget* parent) {
    const QString file = QFileDialog::getOpenFileName(parent, QStringLiteral("Choose Client File"), {},
                                                      QStringLiteral("Google client file (*.json)"));
    if (file.isEmpty())
        return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

// Null while checking or signing in, when Cancel is the only button and is not a default.
QPushButton* AddAccountView::defaultButton() const {
    for (auto* button : buttons_)
        if (button->isDefault())
            return button;
    return nullptr;
}

QStringList AddAccountView::texts() const {
    QStringList shown;
    // The sheet's title lies outside step_ and is not included. Picture labels have no text and
    // are skipped; the address is a line edit, not a label, so it is added by itself.
    if (step_)
        for (const auto* label : step_->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                shown << label->text();
    if (address_)
        shown << address_->text();
    return shown;
}

QPushButton* AddAccountView::button(const QString& title, std::function<void()> action, bool isDefault) {
    auto* button = new QPushButton(title);
    // Push buttons in a dialog are auto-default unless told otherwise, and the focused one would
    // then take Enter from the button meant to be the default.
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    buttonRow_->addWidget(button);
    buttons_.push_back(button);
    return button;
}

void AddAccountView::rebuild() {
    for (auto* old : buttons_)
        old->deleteLater(); // a button may be what changed the step: it goes once its click is done
    // Deletion waits for the event loop, so the old buttons are hidden now; a layout gives hidden
    // widgets no room, and fit() then measures the new ones alone.
    for (auto* old : buttons_)
        old->hide();
    buttons_.clear();
    // Can go at once, unlike the buttons: the one button inside it, Copy, does not change the
    // step. address_ points into it and has to be reset with it.
    delete step_;
    address_ = nullptr;
    step_ = new QWidget;
    auto* column = new QVBoxLayout(step_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    content_->addWidget(step_);

    const auto& step = model_->step();
    const QString detail = step.text ? text(*step.text) : QString();
    // For the steps with no sign-in under way, where closing the sheet is enough.
    auto cancel = [this] { button(QStringLiteral("Cancel"), [this] { closeSheet(); }); };
    switch (step.kind) {
    case Kind::checking:
        column->addWidget(spinner());
        cancel();
        break;
    case Kind::needsClientFile:
        column->addWidget(new TokenLabel(
            QStringLiteral(
                "tolmo signs in with your own Google OAuth client. Choose the client file you downloaded "
                "from the Google Cloud console (a Desktop app client)."),
            TypeRole::row, Palette::textPrimary));
        // No text means that no file has been refused yet, so only the explanation is shown.
        if (step.text)
            column->addWidget(labelled("exclamationmark.triangle", detail, true));
        cancel();
        button(
            QStringLiteral("Choose Client File…"), [this] { chooseFile(); }, true);
        break;
    case Kind::readyToSignIn:
        column->addWidget(
            new TokenLabel(QStringLiteral("Your browser opens Google's sign-in. Allow access to mail, "
                                          "calendar and tasks, then come back here."),
                           TypeRole::row, Palette::textPrimary));
        cancel();
        button(
            QStringLiteral("Sign In with Google"), [this] { model_->signIn(); }, true);
        break;
    case Kind::signingIn: {
        auto* waiting = new QWidget;
        auto* row = new QHBoxLayout(waiting);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(spinner());
        row->addWidget(new TokenLabel(QStringLiteral("Waiting for the sign-in in your browser…"),
                                      TypeRole::row, Palette::textPrimary),
                       1);
        column->addWidget(waiting);
        // Set by the model in the middle of this step, which brings a second rebuild with the kind
        // unchanged.
        if (const auto& address = model_->unopenedAddress()) {
            column->addWidget(
                labelled("exclamationmark.triangle",
                         QStringLiteral("Your browser could not be opened. Open this address in it to "
                                        "sign in:"),
                         true));
            auto* copyRow = new QHBoxLayout;
            address_ = new QLineEdit(text(*address));
            address_->setReadOnly(true);
            // Shows a long address from its beginning instead of its end.
            address_->setCursorPosition(0);
            address_->setAccessibleName(QStringLiteral("Sign-in address"));
            copyRow->addWidget(address_, 1);
            auto* copy = new QPushButton(QStringLiteral("Copy"));
            copy->setAutoDefault(false);
            connect(copy, &QPushButton::clicked, this,
                    [this] { QApplication::clipboard()->setText(address_->text()); });
            copyRow->addWidget(copy);
            column->addLayout(copyRow);
        }
        // Stops the sign-in straight away, without waiting for the sheet's deferred deletion to
        // release the model.
        button(QStringLiteral("Cancel"), [this] {
            model_->cancel();
            closeSheet();
        });
        break;
    }
    case Kind::added:
        column->addWidget(labelled("checkmark.circle",
                                   detail + QStringLiteral(" was added. Its mail is being fetched."), false));
        button(
            QStringLiteral("Done"), [this] { closeSheet(); }, true);
        break;
    case Kind::failed:
        column->addWidget(labelled("exclamationmark.triangle", detail, true));
        cancel();
        // Trying again starts from signingIn, with no new check for the client file.
        button(
            QStringLiteral("Sign In with Google"), [this] { model_->signIn(); }, true);
        break;
    }
    // Shown now, not when the event loop next runs, so that the layout measures them.
    step_->show();
    // Covers the buttons as well, which sit in buttonRow_ and not inside step_.
    for (auto* button : buttons_)
        button->show();
    fit();
}

// With 310 needed, a sheet 260 high ends up 310 high. If the next step needs 200, the minimum goes
// back to 260 but the height stays 310, so the sheet does not shrink between steps.
void AddAccountView::fit() {
    // Never below the minimum; taller when the text needs it at the sheet's width.
    layout()->activate();
    const int width = std::max(this->width(), minimumWidth);
    // Wrapped text needs more height the narrower it is, so the height is asked for at the width
    // the sheet will really have.
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                     : layout()->totalSizeHint().height();
    setMinimumHeight(std::max(minimumHeight, needed));
    if (height() < minimumHeight || height() < needed)
        resize(width, std::max(minimumHeight, needed));
}

void AddAccountView::chooseFile() {
    // A cancelled dialog gives no file and leaves the step untouched.
    if (auto file = chooseFile_(this))
        model_->chooseClientFile(std::move(*file));
}

void AddAccountView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once, for instance after being hidden; the check belongs to
    // the first time only.
    if (!appeared_) {
        appeared_ = true;
        model_->appear();
    }
}

// Every button closes with Rejected, even Done after a success: the outcome is in the model's
// step, not in the dialog's result.
void AddAccountView::closeSheet() {
    done(QDialog::Rejected);
}

void AddAccountView::done(int result) {
    // Every way out ends here once: the buttons, Escape and the window's close. A sign-in the sheet no
    // longer shows ends with the model, which the presenter drops.
    if (closed_)
        return;
    // Set before QDialog::done emits finished, so a listener that closes the sheet again is
    // stopped by the check above.
    closed_ = true;
    QDialog::done(result);
    // Still reads a member after finished was emitted, which is why listeners must use deleteLater
    // and not delete the sheet directly.
    if (close_)
        close_();
}

} // namespace tolmo
