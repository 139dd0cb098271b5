#pragma once

// A person or account without a picture: a disc in the colour of their name with one or two letters.

#include <QWidget>
#include <optional>
#include <string>

namespace tolmo {

class InitialsAvatarView : public QWidget {
public:
    // `diameter` in logical pixels.
    InitialsAvatarView(double diameter, std::optional<std::string> name, std::string address,
                       QWidget* parent = nullptr);

    const QString& letters() const { return letters_; }
    QColor colour() const;
    // The letters' font: semibold at the letter size of the diameter.
    QFont letterFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double diameter_;
    QString letters_;
    int hue_;
};

} // namespace tolmo
