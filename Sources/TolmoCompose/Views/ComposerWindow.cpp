/*
 * Runs a composer window from its first showing to its close. The model and its view are made at
 * the first show event, and update() then follows the model: title, Send button, file dialog, and
 * closing once the message is sent. Each way of closing passes through closeEvent, which may let
 * the window go, wait for the editor to be read, or refuse and ask. Reading the page and asking
 * the user both answer later, so a refused close is repeated through discard() when the answer
 * allows it.
 */
#include "TolmoCompose/Views/ComposerWindow.h"

#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/KeySequences.h"
#include "TolmoCommon/Views/ShortcutTargetAnchor.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCompose/ComposeCommands.h"
#include "TolmoCompose/Editor/EditorPage.h"
#include "TolmoCompose/Views/ComposeView.h"
#include "TolmoCompose/Views/EditorWebView.h"
#include "TolmoPlatform/MainQueue.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

namespace tolmo {
namespace {

QToolButton* toolButton(const QString& title, const char* symbol, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setIcon(ViewIcons::symbol(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    // Clicking the button leaves the keyboard focus, and so the caret, in the field being typed
    // in.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// "Send the message (Ctrl+Return)": the chord that a menu could show, when the command has one.
QString help(const QString& text, const ShortcutRegistry& shortcuts, const CommandID& command) {
    // Each step may give none: no binding, no chord for a menu, or no key sequence for it. The
    // plain text is returned in all three cases.
    const auto binding = shortcuts.bindingRunning(command);
    const auto chord = binding ? binding->menuChord() : std::nullopt;
    const auto sequence = chord ? KeySequences::of(*chord) : std::nullopt;
    if (!sequence)
        return text;
    return text + " (" + sequence->toString(QKeySequence::NativeText) + ")";
}

} // namespace

ComposerWindow::ComposerWindow(ShortcutRegistry& shortcuts, MakeModel makeModel, QWidget* parent)
    : QMainWindow(parent), shortcuts_(shortcuts), makeModel_(std::move(makeModel)) {
    setWindowTitle(tr("New Message"));
    setMinimumSize(620, 480);
    // The anchor starts without a target, since the model does not exist until the window is
    // shown.
    anchor_ = new ShortcutTargetAnchor({}, this);
    auto* toolbar = addToolBar(tr("Message"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    // Hides the entry with which a context menu could switch the toolbar off.
    toolbar->toggleViewAction()->setVisible(false);
    send_ = toolButton(tr("Send"), "paperplane", toolbar);
    attach_ = toolButton(tr("Attach"), "paperclip", toolbar);
    toolbar->addWidget(send_);
    toolbar->addWidget(attach_);
    connect(send_, &QToolButton::clicked, this, [this] {
        if (model_)
            model_->run(ComposeCommands::send, {});
    });
    connect(attach_, &QToolButton::clicked, this, [this] {
        if (model_)
            model_->run(ComposeCommands::attach, {});
    });
    connect(new ChangeBridge(shortcuts_.changes(), this), &ChangeBridge::changed, this,
            &ComposerWindow::updateChords);
    updateChords();
    // A placeholder that the first show event replaces with the compose view.
    setCentralWidget(new QWidget(this));
}

ComposerWindow::~ComposerWindow() {
    if (loading_)
        loading_->cancel();
    // closeEvent makes this call too, so a window closed and then destroyed tells the model twice;
    // a window destroyed without being closed tells it only here.
    if (model_)
        model_->windowClosed();
}

void ComposerWindow::discard() {
    // Lets closeEvent skip the question. It does not skip the wait for a reading of the editor,
    // which is tested first.
    mayClose_ = true;
    close();
}

void ComposerWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    isClosed_ = false;
    // A window may be shown again after closing or hiding; it then keeps its model and view, so
    // nothing is made or loaded twice.
    if (model_)
        return;
    model_ = makeModel_();
    anchor_->setTarget(model_);
    view_ = new ComposeView(model_, this);
    setCentralWidget(view_);
    connect(view_, &ComposeView::editorLoaded, this, [this] {
        // The starting text is read back from the page with the same script used at closing, so
        // the two can be compared as equal strings. The HTML given to the page would not do, as a
        // page may write its content out differently.
        view_->editor()->run(std::string(EditorPage::readScript),
                             [self = QPointer(this)](const QVariant& text) {
                                 // A page going with its window answers nothing, and the window, part
                                 // destroyed already, is not touched.
                                 if (text.typeId() == QMetaType::QString && self)
                                     self->startText_ = text.toString();
                             });
    });
    changes_ = new ChangeBridge(model_->changes(), this);
    connect(changes_, &ChangeBridge::changed, this, &ComposerWindow::update);
    // The closure holds its own share of the model and does not reach through the window for it.
    auto load = [model = model_]() -> boost::asio::awaitable<void> { co_await model->load(); };
    loading_ = Task<void>::start(MainQueue::shared()->executor(), std::move(load));
    update();
}

void ComposerWindow::update() {
    setWindowTitle(model_->subject().empty() ? tr("New Message") : QString::fromStdString(model_->subject()));
    send_->setEnabled(!model_->isSending());
    // The model asks for files by a flag, which stays set while the dialog is open; testing files_
    // keeps a further change from opening a second dialog.
    if (model_->isChoosingFiles() && !files_)
        chooseFiles();
    if (isClosed_)
        return;
    // Two reasons to close: the message is sent, or a close was put off until the editor had been
    // read. close() goes through closeEvent again, so a message that turns out neither sent nor on
    // its way still meets the question.
    if (model_->isSent() || (closesAfterReading_ && !model_->isReadingEditor())) {
        closesAfterReading_ = false;
        close();
    }
}

void ComposerWindow::updateChords() {
    send_->setToolTip(help(tr("Send the message"), shortcuts_, ComposeCommands::send));
    attach_->setToolTip(help(tr("Attach files"), shortcuts_, ComposeCommands::attach));
}

void ComposerWindow::chooseFiles() {
    files_ = new QFileDialog(this, tr("Attach Files"));
    files_->setFileMode(QFileDialog::ExistingFiles);
    connect(files_, &QFileDialog::filesSelected, this, [this](const QStringList& chosen) {
        std::vector<std::filesystem::path> paths;
        for (const auto& file : chosen)
            paths.emplace_back(file.toStdString());
        auto attach = [model = model_, paths = std::move(paths)]() -> boost::asio::awaitable<void> {
            co_await model->attach(paths);
        };
        Task<void>::start(MainQueue::shared()->executor(), std::move(attach));
    });
    // Comes after a choice and after a cancel alike. The dialog is still emitting, so its deletion
    // waits for the event loop. Clearing the flag lets the next request open a new dialog.
    connect(files_, &QFileDialog::finished, this, [this] {
        files_->deleteLater();
        files_ = nullptr;
        model_->setChoosingFiles(false);
    });
    files_->open();
}

void ComposerWindow::closeEvent(QCloseEvent* event) {
    // A message on its way closes with its window, but only once it has the editor's text.
    if (model_ && model_->isReadingEditor()) {
        event->ignore();
        closesAfterReading_ = true;
        return;
    }
    // The question is passed over after discard(), for a sent message, and for one being sent
    // whose text has already been read.
    if (!mayClose_ && model_ && !model_->isSent() && !model_->isSending()) {
        auto* editor = view_->editor();
        // Only says that a comparison is possible: the page is loaded and its starting text known.
        // Whether the body really differs is found out in askBeforeClosing().
        const bool bodyMayHaveChanged = editor && editor->isLoaded() && startText_;
        if (model_->hasEdits() || bodyMayHaveChanged) {
            // The event needs its answer now while the page and the user answer later, so it is
            // refused here. asking_ keeps repeated close requests from starting a second question.
            event->ignore();
            if (!asking_)
                askBeforeClosing();
            return;
        }
    }
    if (model_)
        model_->windowClosed();
    event->accept();
    isClosed_ = true;
    emit closed();
}

// Asks only when closing would lose something: a changed field or attachment, or a body that is not the one
// the editor started with.
void ComposerWindow::askBeforeClosing() {
    asking_ = true;
    // A known edit settles the matter without reading the page. Past this point startText_ is set,
    // because closeEvent comes here without edits only when it is.
    if (model_->hasEdits()) {
        ask();
        return;
    }
    view_->editor()->run(std::string(EditorPage::readScript), [self = QPointer(this)](const QVariant& text) {
        if (!self)
            return;
        // An answer that is not text counts as a change, so a failed reading leads to the question
        // and not to a silent loss.
        if (text.typeId() != QMetaType::QString || text.toString() != *self->startText_) {
            self->ask();
        } else {
            self->asking_ = false;
            self->discard();
        }
    });
}

void ComposerWindow::ask() {
    question_ = new QMessageBox(QMessageBox::Question, tr("Close this message?"),
                                tr("This message has not been sent. Closing it throws away what you wrote."),
                                QMessageBox::Cancel, this);
    auto* closeAnyway = question_->addButton(tr("Close Without Sending"), QMessageBox::DestructiveRole);
    question_->setDefaultButton(QMessageBox::Cancel);
    question_->setWindowModality(Qt::WindowModal);
    connect(question_, &QMessageBox::finished, this, [this, closeAnyway] {
        // Only the button added above closes the window; Cancel and Escape leave it open. The
        // comparison needs the box and its buttons, so it comes before the box is given up.
        const bool closing = question_->clickedButton() == closeAnyway;
        question_->deleteLater();
        question_ = nullptr;
        asking_ = false;
        if (closing)
            discard();
    });
    // open() returns at once, and the answer arrives through the connection above.
    question_->open();
}

} // namespace tolmo
