#pragma once

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/Keyboard/KeyChord.h"
#include "TolmoCommon/Keyboard/KeyPress.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace tolmo {

// Turns the user's next key presses into a new chord for a binding. While a capture runs, the key monitor
// hands it every press first and the press goes no further: no shortcut runs, no text is typed. The
// capture keeps going after an answer until its holder stops it. Lives on the main thread.
class ShortcutCapture {
public:
    class Answer {
    public:
        enum class Kind {
            chord,     // the press is the new chord
            refusal,   // the press cannot be assigned; the sentence says why
            cancelled, // escape
            waiting,   // a modifier alone: nothing to say yet
        };

        static Answer chord(KeyChord chord) { return {Kind::chord, std::move(chord), {}}; }
        static Answer refusal(std::string sentence) {
            return {Kind::refusal, std::nullopt, std::move(sentence)};
        }
        static Answer cancelled() { return {Kind::cancelled, std::nullopt, {}}; }
        static Answer waiting() { return {Kind::waiting, std::nullopt, {}}; }

        Kind kind() const { return kind_; }
        const std::optional<KeyChord>& newChord() const { return chord_; }
        // The refusal's sentence, shown to the user as it stands.
        const std::string& sentence() const { return sentence_; }

        friend bool operator==(const Answer&, const Answer&) = default;

    private:
        Answer(Kind kind, std::optional<KeyChord> chord, std::string sentence)
            : kind_(kind), chord_(std::move(chord)), sentence_(std::move(sentence)) {}

        Kind kind_;
        std::optional<KeyChord> chord_;
        std::string sentence_;
    };

    using AnswerHandler = std::function<void(const Answer&)>;

    // The pure decision. A symbol is accepted only from `acceptingSymbols`, and without shift, which the
    // layout needed to type it; every other key keeps the modifiers exactly as held.
    static Answer answer(const KeyPress& press, const std::set<std::string>& acceptingSymbols);

    bool isCapturing() const { return isCapturing_; }
    // Notified when isCapturing() changes, only then.
    ChangeSignal& changes() { return changes_; }

    // Replaces a running capture's handler and symbols; the old handler is dropped without a call.
    void start(std::set<std::string> acceptingSymbols, AnswerHandler onAnswer);
    void stop();
    // The key monitor's entry: whether the capture took the press. Every answer but waiting goes to the
    // handler, which may stop or restart the capture from within.
    bool offer(const KeyPress& press);

private:
    void setCapturing(bool capturing);

    bool isCapturing_ = false;
    AnswerHandler onAnswer_;
    std::set<std::string> symbols_;
    ChangeSignal changes_;
};

} // namespace tolmo
