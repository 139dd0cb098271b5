/*
 * Passes each notification of the subscribed signal on as changed().
 */
#include "TolmoCommon/Views/ChangeBridge.h"

namespace tolmo {

ChangeBridge::ChangeBridge(ChangeSignal& signal, QObject* parent)
    : QObject(parent), subscription_(signal.subscribe([this] { emit changed(); })) {}

} // namespace tolmo
