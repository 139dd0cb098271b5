/*
 * Runs the editing of key bindings around a single wait for a key press. `add` starts the capture,
 * and its answer comes back to `take`, which adds the chord to the registry, leaves a refusal or
 * just ends the wait. Each edit first ends the wait and clears the last refusal, so at most one
 * binding waits at a time.
 */
#include "TolmoSettings/ShortcutsSectionModel.h"

#include "TolmoCommon/Keyboard/ShortcutText.h"

namespace tolmo {

// `self_` owns a small cell that holds `this`, not the model itself, so the capture's handler has
// something to hold weakly however the model is owned.
ShortcutsSectionModel::ShortcutsSectionModel(ShortcutRegistry& registry, ShortcutCapture& capture,
                                             Confirmations& confirmations, AvailableCommands available,
                                             Log log)
    : registry_(registry), capture_(capture), confirmations_(confirmations), available_(std::move(available)),
      log_(std::move(log)), self_(std::make_shared<ShortcutsSectionModel*>(this)) {}

ShortcutsSectionModel::~ShortcutsSectionModel() {
    // A capture left running for a model that is gone would swallow every key press.
    if (waitingID_)
        capture_.stop();
}

// The id is cleared before the capture stops, so an answer that arrived during the stop would find
// nothing waiting and `take` would ignore it.
void ShortcutsSectionModel::endWait() {
    if (waitingID_) {
        waitingID_.reset();
        changed.notify();
    }
    capture_.stop();
}

void ShortcutsSectionModel::setRefusal(std::optional<Refusal> refusal) {
    changed.assign(refusal_, std::move(refusal));
}

void ShortcutsSectionModel::add(const std::string& id) {
    // Copied before endWait clears it; this is how a second call for the same binding is told
    // apart and ends the wait instead of starting a new one.
    auto previous = waitingID_;
    endWait();
    setRefusal(std::nullopt);
    if (previous == id)
        return;
    waitingID_ = id;
    changed.notify();
    capture_.start(registry_.shippedSymbols(), [self = std::weak_ptr(self_)](const auto& answer) {
        if (auto model = self.lock())
            (*model)->take(answer);
    });
}

void ShortcutsSectionModel::stopWaiting() {
    endWait();
}

void ShortcutsSectionModel::take(const ShortcutCapture::Answer& answer) {
    if (!waitingID_)
        return;
    // A copy, because endWait resets the optional while the id is still needed for the registry
    // and the refusal.
    auto id = *waitingID_;
    endWait();
    switch (answer.kind()) {
    case ShortcutCapture::Answer::Kind::chord: {
        const auto& chord = *answer.newChord();
        // A returned conflict means the chord belongs to another command; the refusal names that
        // owner under the row being edited, and no gain is logged.
        if (auto conflict = registry_.addChord(chord, id)) {
            setRefusal(Refusal{id, conflictSentence(chord, ShortcutTable::owner(*conflict, available_))});
            return;
        }
        setRefusal(std::nullopt);
        log_.info({logPublic(id), " gained ", logPublic(chord.storedText())});
        return;
    }
    case ShortcutCapture::Answer::Kind::refusal:
        setRefusal(Refusal{id, answer.sentence()});
        return;
    case ShortcutCapture::Answer::Kind::cancelled:
    case ShortcutCapture::Answer::Kind::waiting:
        setRefusal(std::nullopt);
        return;
    }
}

void ShortcutsSectionModel::remove(const KeyChord& chord, const std::string& id) {
    endWait();
    setRefusal(std::nullopt);
    registry_.removeChord(chord, id);
    log_.info({logPublic(id), " gave up ", logPublic(chord.storedText())});
}

void ShortcutsSectionModel::reset(const std::string& id) {
    endWait();
    setRefusal(std::nullopt);
    registry_.reset(id);
    log_.info({logPublic(id), " reset to its shipped keys"});
}

ConfirmationRequest ShortcutsSectionModel::resetAllQuestion() {
    return {"Reset all shortcuts?",
            "Every key goes back to what tolmo ships with. The keys you added, removed or changed are lost.",
            "Cancel",
            "Reset All",
            true,
            std::nullopt};
}

// The model must outlive this coroutine, which uses the registry and the log after the answer
// arrives.
boost::asio::awaitable<void> ShortcutsSectionModel::resetAll() {
    // Ended before the question opens, so a key pressed to answer it is not captured as a new
    // shortcut.
    endWait();
    setRefusal(std::nullopt);
    auto question = resetAllQuestion(); // named: g++ 12 destroys an aggregate temporary of a co_await twice
    const auto outcome = co_await confirmations_.ask(std::move(question));
    if (outcome.answer != ConfirmationAnswer::yes)
        co_return;
    registry_.resetAll();
    log_.info({"every shortcut reset to its shipped keys"});
}

std::string ShortcutsSectionModel::conflictSentence(const KeyChord& chord, const std::string& owner) {
    return "\"" + ShortcutText::text(chord) + "\" is already used by \"" + owner + "\".";
}

} // namespace tolmo
