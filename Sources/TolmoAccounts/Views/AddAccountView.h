#pragma once

#include "TolmoAccounts/AddAccountModel.h"
#include "TolmoCommon/Views/ChangeBridge.h"

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace tolmo {

// The "Add Gmail Account" sheet over one add-account flow: the step's explanation and the buttons that
// move it on. It is at least 460 by 260 and grows to fit a long failure. While the browser could not be
// opened, the sign-in address is shown as text to copy into one.
class AddAccountView : public QDialog {
public:
    // The desktop's file chooser for the client file; none when the user cancelled it.
    using ChooseFile = std::function<std::optional<std::filesystem::path>(QWidget* parent)>;

    // `close` is run once, by every button that closes the sheet and when the sheet is dismissed (Escape,
    // the window's close), after `finished`; the presenter then drops the sheet with deleteLater, and the
    // model with it. The sheet starts the flow (appear) when first shown.
    AddAccountView(std::shared_ptr<AddAccountModel> model, std::function<void()> close,
                   QWidget* parent = nullptr, ChooseFile chooseFile = {});

    static constexpr int minimumWidth = 460;
    static constexpr int minimumHeight = 260;

    // A native file dialog offering JSON files.
    static std::optional<std::filesystem::path> chooseWithDialog(QWidget* parent);

    const AddAccountModel& model() const { return *model_; }
    // The step's buttons, leading to trailing; the default one is the last when one is.
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    QPushButton* defaultButton() const;
    // The texts of the step's content, top to bottom, as shown.
    QStringList texts() const;
    // The sign-in address to copy; null while the browser opened.
    QLineEdit* unopenedAddress() const { return address_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void rebuild();
    void fit();
    QPushButton* button(const QString& text, std::function<void()> action, bool isDefault = false);
    void chooseFile();
    void closeSheet();

    std::shared_ptr<AddAccountModel> model_;
    std::function<void()> close_;
    ChooseFile chooseFile_;
    QVBoxLayout* content_;
    QHBoxLayout* buttonRow_;
    QWidget* step_ = nullptr;
    std::vector<QPushButton*> buttons_;
    QLineEdit* address_ = nullptr;
    bool appeared_ = false;
    bool closed_ = false;
};

} // namespace tolmo
