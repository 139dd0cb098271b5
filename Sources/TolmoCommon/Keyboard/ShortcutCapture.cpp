/*
 * Judges the key presses offered during a capture and hands the verdict to the handler. offer()
 * passes the press and the stored symbols to answer(), which touches no state of the capture.
 * start() and stop() set the handler and the symbols before the flag, so a listener told of the
 * change already finds them in place.
 */
#include "TolmoCommon/Keyboard/ShortcutCapture.h"

namespace tolmo {
namespace {

constexpr const char* layoutRefusal =
    "This key depends on the keyboard layout and cannot be assigned. Letters, digits, "
    "function keys and keys such as Return or Delete can.";

} // namespace

ShortcutCapture::Answer ShortcutCapture::answer(const KeyPress& press,
                                                const std::set<std::string>& acceptingSymbols) {
    using Kind = KeyPress::Reading::Kind;
    auto reading = press.reading();
    switch (reading.kind) {
    case Kind::escape:
        return Answer::cancelled();
    case Kind::modifierAlone:
        return Answer::waiting();
    case Kind::tab:
        return Answer::refusal("Tab cannot be assigned: it moves the focus.");
    case Kind::arrow:
        return Answer::refusal("The arrow keys belong to the list being worked in.");
    case Kind::unnamed:
        return Answer::refusal(layoutRefusal);
    case Kind::key:
        break;
    }
    // The switch has returned for every kind but key, the one kind whose reading.key is read here.
    auto& key = *reading.key;
    if (key.kind() != KeyChord::Key::Kind::symbol)
        return Answer::chord({std::move(key), press.modifiers});
    if (!acceptingSymbols.contains(key.text()))
        return Answer::refusal(layoutRefusal);
    // With "?" among the accepted symbols, command and shift held while typing it give the chord
    // of command and "?".
    return Answer::chord({std::move(key), press.modifiers - KeyChord::Modifiers::shift});
}

void ShortcutCapture::start(std::set<std::string> acceptingSymbols, AnswerHandler onAnswer) {
    symbols_ = std::move(acceptingSymbols);
    onAnswer_ = std::move(onAnswer);
    setCapturing(true);
}

void ShortcutCapture::stop() {
    onAnswer_ = nullptr;
    symbols_.clear();
    setCapturing(false);
}

bool ShortcutCapture::offer(const KeyPress& press) {
    if (!isCapturing_)
        return false;
    auto given = answer(press, symbols_);
    // A copy, since the handler may stop the capture and so drop the one stored.
    if (auto handler = onAnswer_; handler && given.kind() != Answer::Kind::waiting)
        handler(given);
    // The press counts as taken even when the answer is waiting or no handler is set.
    return true;
}

void ShortcutCapture::setCapturing(bool capturing) {
    // Starting again during a capture swaps the handler and symbols without a notification.
    if (isCapturing_ == capturing)
        return;
    isCapturing_ = capturing;
    changes_.notify();
}

} // namespace tolmo
