#pragma once

// A card of the settings pages: an upper-case heading with an optional control at its right, a rule, and
// the card's content, on a rounded translucent ground.

#include <QWidget>

class QVBoxLayout;

namespace tolmo {

class SettingsCard : public QWidget {
public:
    // `action` (may be null) is put at the heading's right; the card owns it.
    SettingsCard(const QString& title, QWidget* action = nullptr, QWidget* parent = nullptr);

    // Where the card's content goes, top to bottom, 8 pixels apart.
    QVBoxLayout* content() const { return content_; }
    void addContent(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* content_;
};

} // namespace tolmo
