#pragma once

#include <QWidget>
#include <string_view>

namespace tolmo {

// A symbol before a short text in the caption style and the secondary colour, wrapped at words and cut
// after at most so many lines: a sync's failure under a list. The text is shown as the characters it holds.
class NoticeLine : public QWidget {
    Q_OBJECT

public:
    NoticeLine(std::string_view symbol, const QString& text, int maxLines, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    // The lines the text takes at the current width, at most maxLines.
    int lineCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double textWidth(int width) const;

    std::string_view symbol_;
    QString text_;
    int maxLines_;
};

} // namespace tolmo
