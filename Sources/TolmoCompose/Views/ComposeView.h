#pragma once

#include "TolmoCompose/ComposerModel.h"
#include "TolmoCompose/Views/WebEditorBridge.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;

namespace tolmo {

class AttachmentStrip;
class ChangeBridge;
class EditorWebView;
class FormatBar;

// The content of a composer window: the header fields, the format bar, the editor (a busy bar until the
// model has the starting text), the attachments and the failure line, all following the model both ways.
class ComposeView : public QWidget {
    Q_OBJECT

public:
    // Gives the model its editor.
    explicit ComposeView(std::shared_ptr<ComposerModel> model, QWidget* parent = nullptr);

    QLineEdit& to() const { return *to_; }
    QLineEdit& cc() const { return *cc_; }
    QLineEdit& bcc() const { return *bcc_; }
    QLineEdit& subject() const { return *subject_; }
    // Shown with two accounts or more.
    QComboBox& from() const { return *from_; }
    FormatBar& formatBar() const { return *formatBar_; }
    // Null until the model has the starting text.
    EditorWebView* editor() const { return editor_; }
    AttachmentStrip& attachments() const { return *attachments_; }
    const QLabel& failure() const { return *failureText_; }

signals:
    // The editor's page has loaded.
    void editorLoaded();

private:
    void update();
    void updateFrom();
    QLineEdit* field(const QString& label, int row, void (ComposerModel::*set)(std::string));

    std::shared_ptr<ComposerModel> model_;
    std::shared_ptr<WebEditorBridge> bridge_ = std::make_shared<WebEditorBridge>();
    ChangeBridge* changes_;
    QGridLayout* fields_;
    QLineEdit* to_;
    QLineEdit* cc_;
    QLineEdit* bcc_;
    QLineEdit* subject_;
    QLabel* fromLabel_;
    QComboBox* from_;
    FormatBar* formatBar_;
    QStackedWidget* body_;
    QProgressBar* busy_;
    EditorWebView* editor_ = nullptr;
    QWidget* attachmentDivider_;
    AttachmentStrip* attachments_;
    QWidget* failureDivider_;
    QWidget* failureLine_;
    QLabel* failureText_;
};

} // namespace tolmo
