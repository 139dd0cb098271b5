#pragma once

#include <QLabel>

namespace tolmo {

// A label of the reading pane: text from mail shown as the characters it holds, selectable with the
// mouse, cut with an ellipsis at the end of its last allowed line, and in the secondary text colour when
// asked, which it takes again from each new palette.
class ReaderLabel : public QLabel {
public:
    // `lines` 0: as many lines as the text takes.
    explicit ReaderLabel(int lines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    void setSecondary(bool secondary);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString clamped(int width) const;
    void applyColour();

    int lines_;
    QString full_;
    bool secondary_ = false;
};

} // namespace tolmo
