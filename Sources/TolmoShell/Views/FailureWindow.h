#pragma once

// The one window of a run that cannot open its data: the warning sign, "tolmo Cannot Open Its Data" and
// the error's own sentence, wrapped. Nothing else of the application exists, so closing it (or its Quit
// button) ends the application.

#include <QWidget>

class QLabel;
class QPushButton;

namespace tolmo {

class FailureWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize minimumContent{500, 300};

    explicit FailureWindow(const QString& reason, QWidget* parent = nullptr);

    static QString heading();
    const QLabel& reason() const { return *reason_; }
    QPushButton& quitButton() const { return *quit_; }

signals:
    // The window closed: the application ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // In the secondary text colour of the appearance in force.
    void colourReason();

    QLabel* reason_;
    QPushButton* quit_;
};

} // namespace tolmo
