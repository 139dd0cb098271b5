// Any text as a stored chord, as a stored override and as the characters of a key press. What reads as
// chords must write a text that reads back as the same chords and writes the same text again; a press that
// reads as a key is the chord of that key with its modifiers; a captured chord is one the settings can hold.
#include "TolmoCommon/Keyboard/KeyChord.h"
#include "TolmoCommon/Keyboard/KeyPress.h"
#include "TolmoCommon/Keyboard/ShortcutCapture.h"
#include "TolmoCommon/Keyboard/ShortcutOverride.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void checkChord(std::string_view text) {
    auto chord = tolmo::KeyChord::fromStoredText(text);
    if (!chord)
        return;
    auto written = chord->storedText();
    auto again = tolmo::KeyChord::fromStoredText(written);
    if (!again || *again != *chord || again->storedText() != written)
        std::abort();
}

void checkOverride(std::string_view text) {
    auto chords = tolmo::ShortcutOverride::read(text);
    if (!chords)
        return;
    auto written = tolmo::ShortcutOverride::text(*chords);
    auto again = tolmo::ShortcutOverride::read(written);
    if (!again || *again != *chords || tolmo::ShortcutOverride::text(*again) != written)
        std::abort();
}

void checkPress(std::string_view text, tolmo::KeyChord::Modifiers modifiers) {
    tolmo::KeyPress press{std::string(text), modifiers};
    auto reading = press.reading();
    if (reading.kind == tolmo::KeyPress::Reading::Kind::key &&
        !tolmo::KeyChord{*reading.key, modifiers}.matches(press))
        std::abort();
    auto answer = tolmo::ShortcutCapture::answer(press, {std::string(text)});
    if (answer.kind() == tolmo::ShortcutCapture::Answer::Kind::chord) {
        const auto& captured = *answer.newChord();
        if (tolmo::KeyChord::fromStoredText(captured.storedText()) != captured || !captured.matches(press))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    tolmo::KeyChord::Modifiers modifiers(data[0] & 0x0F);
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    checkChord(text);
    checkOverride(text);
    checkPress(text, modifiers);
    return 0;
}
