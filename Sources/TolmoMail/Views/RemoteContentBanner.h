#pragma once

#include "TolmoMail/Views/BarGround.h"

class QPushButton;

namespace tolmo {

// "This message contains remote content." with the button that allows it for the message on show.
class RemoteContentBanner : public BarGround {
    Q_OBJECT

public:
    explicit RemoteContentBanner(QWidget* parent = nullptr);

    QPushButton& loadButton() const { return *load_; }

signals:
    void loadPressed();

private:
    QPushButton* load_;
};

} // namespace tolmo
