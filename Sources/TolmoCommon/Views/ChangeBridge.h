#pragma once

// Turns a plain model's ChangeSignal into a Qt signal, so a widget connects to a model as to any QObject
// while the model stays free of Qt. Lives on the main thread, where the models notify; the subscription
// ends with the bridge, so a widget that owns one never hears from a model after it is gone.

#include "TolmoCommon/ChangeSignal.h"

#include <QObject>

namespace tolmo {

class ChangeBridge : public QObject {
    Q_OBJECT

public:
    ChangeBridge(ChangeSignal& signal, QObject* parent);

signals:
    void changed();

private:
    ChangeSignal::Subscription subscription_;
};

} // namespace tolmo
