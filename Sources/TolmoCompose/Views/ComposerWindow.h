#pragma once

#include "TolmoCommon/Keyboard/ShortcutRegistry.h"
#include "TolmoCompose/ComposerModel.h"
#include "TolmoPlatform/Task.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QMessageBox;
class QToolButton;

namespace tolmo {

class ChangeBridge;
class ComposeView;
class ShortcutTargetAnchor;

// A composer window: its model is made the first time the window shows and kept for its life; Send and
// Attach in the toolbar run the model's commands, their chords from the registry; the file dialog opens
// while the model is choosing files. Closing it with something written asks first; a sent message closes
// it. The window's title is the subject, else "New Message".
class ComposerWindow : public QMainWindow {
    Q_OBJECT

public:
    using MakeModel = std::function<std::shared_ptr<ComposerModel>()>;

    // `shortcuts` outlives the window.
    ComposerWindow(ShortcutRegistry& shortcuts, MakeModel makeModel, QWidget* parent = nullptr);
    ~ComposerWindow() override;

    // Null until the window first showed.
    const std::shared_ptr<ComposerModel>& model() const { return model_; }
    ComposeView* view() const { return view_; }
    QToolButton& sendButton() const { return *send_; }
    QToolButton& attachButton() const { return *attach_; }
    // The question on closing with something written, while it is asked.
    QMessageBox* closeQuestion() const { return question_; }
    // Closes without asking (the application quits, and its own question was answered).
    void discard();

signals:
    // The window closed; its model may still be sending.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void update();
    void updateChords();
    void chooseFiles();
    void askBeforeClosing();
    void ask();

    ShortcutRegistry& shortcuts_;
    MakeModel makeModel_;
    std::shared_ptr<ComposerModel> model_;
    ComposeView* view_ = nullptr;
    ChangeBridge* changes_ = nullptr;
    ShortcutTargetAnchor* anchor_;
    QToolButton* send_;
    QToolButton* attach_;
    QFileDialog* files_ = nullptr;
    QMessageBox* question_ = nullptr;
    std::optional<Task<void>> loading_;
    // The editor's text right after its page loaded: what closing compares with.
    std::optional<QString> startText_;
    bool isClosed_ = false;
    bool mayClose_ = false;
    bool asking_ = false;
    bool closesAfterReading_ = false;
};

} // namespace tolmo
