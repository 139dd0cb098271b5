/*
 * Checks how a key press offered while a shortcut is being recorded becomes an answer: a chord, a
 * refusal with its sentence, a cancellation or a wait. The first test calls the static
 * ShortcutCapture::answer with a press and the set of symbols that may be assigned. The others
 * drive a capture object through start, offer and stop, where start supplies both that set and the
 * handler that hears the answers. Before start and after stop, offer returns false and the handler
 * hears nothing.
 */
#include "KeyboardTesting.h"
#include "TolmoCommon/Keyboard/ShortcutCapture.h"

#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;
using Answer = ShortcutCapture::Answer;
using Key = KeyChord::Key;

namespace {

const std::string layoutRefusal =
    "This key depends on the keyboard layout and cannot be assigned. Letters, digits, "
    "function keys and keys such as Return or Delete can.";

} // namespace

// Shift is dropped from a symbol's chord: command and shift with "?" give cmd+?. For a letter
// shift is kept and the letter lowered, so "K" gives cmd+shift+k. The scalars of the function keys
// run on from f1, which makes f1 + 6 F7.
TEST(ShortcutCaptureTest, EachPressHasItsAnswer) {
    const std::set<std::string> accepted{"?", "/"};
    const struct {
        KeyPress press;
        Answer answer;
    } cases[] = {
        {KeyPress::ofScalar(SpecialKeyScalar::escape, command), Answer::cancelled()},
        {KeyPress{KeyPress::ModifierAlone{}, command}, Answer::waiting()},
        {KeyPress::ofScalar(SpecialKeyScalar::tab, none),
         Answer::refusal("Tab cannot be assigned: it moves the focus.")},
        {KeyPress::ofScalar(SpecialKeyScalar::backTab, shift),
         Answer::refusal("Tab cannot be assigned: it moves the focus.")},
        {KeyPress::ofScalar(SpecialKeyScalar::upArrow, none),
         Answer::refusal("The arrow keys belong to the list being worked in.")},
        {KeyPress::ofScalar(SpecialKeyScalar::rightArrow, command),
         Answer::refusal("The arrow keys belong to the list being worked in.")},
        {press(""), Answer::refusal(layoutRefusal)},
        {press("ab"), Answer::refusal(layoutRefusal)},
        {press("?", command | shift), Answer::chord({Key::symbol("?"), command})},
        {press("/", shift), Answer::chord({Key::symbol("/"), none})},
        {press("[", command), Answer::refusal(layoutRefusal)},
        {press("K", command | shift), Answer::chord({Key::character('k'), command | shift})},
        {press("j"), Answer::chord({Key::character('j'), none})},
        {KeyPress::ofScalar(SpecialKeyScalar::f1 + 6, shift), Answer::chord({Key::function(7), shift})},
        {KeyPress::ofScalar(SpecialKeyScalar::carriageReturn, command),
         Answer::chord({Key::returnKey(), command})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutCapture::answer(c.press, accepted), c.answer) << c.answer.sentence();
    // The press that gave a chord above is refused once no symbol is accepted, so the set decides
    // and not the key itself.
    EXPECT_EQ(ShortcutCapture::answer(press("?", command | shift), {}), Answer::refusal(layoutRefusal));
}

TEST(ShortcutCaptureTest, OnlyARunningCaptureTakesPresses) {
    ShortcutCapture capture;
    std::vector<Answer> answers;
    EXPECT_FALSE(capture.offer(press("j")));

    capture.start({"?"}, [&](const Answer& answer) { answers.push_back(answer); });
    EXPECT_TRUE(capture.offer(KeyPress{KeyPress::ModifierAlone{}, shift})); // waits, and tells nobody
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(capture.offer(press("?", command | shift)));
    EXPECT_TRUE(capture.offer(KeyPress::ofScalar(SpecialKeyScalar::escape, none)));
    EXPECT_TRUE(capture.isCapturing()); // an answer does not stop it
    EXPECT_EQ(answers,
              (std::vector<Answer>{Answer::chord({Key::symbol("?"), command}), Answer::cancelled()}));

    capture.stop();
    EXPECT_FALSE(capture.offer(press("j")));
    EXPECT_EQ(answers.size(), 2u);
}

TEST(ShortcutCaptureTest, StartingAgainReplacesTheHandlerAndTheSymbols) {
    ShortcutCapture capture;
    int first = 0, second = 0;
    capture.start({"?"}, [&](const Answer&) { ++first; });
    // Takes over without a stop in between. "?" was in the first set but is not in this one, so
    // the refusal shows that the old set went along with the old handler.
    capture.start({"/"}, [&](const Answer& answer) {
        ++second;
        EXPECT_EQ(answer, Answer::refusal(layoutRefusal));
    });
    capture.offer(press("?", command));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// The running handler must outlive its own removal: stop and start replace the stored one during
// the call, and its captures are still used afterwards. In the second half the first "j" just
// swaps in the inner handler, and the second "j" reaches it.
TEST(ShortcutCaptureTest, AHandlerMayStopOrRestartTheCaptureItIsCalledFrom) {
    ShortcutCapture capture;
    std::vector<std::string> heard;
    capture.start({}, [&](const Answer&) {
        heard.push_back("first");
        capture.stop(); // drops the handler that is running
        heard.push_back("still here");
    });
    EXPECT_TRUE(capture.offer(press("j")));
    EXPECT_FALSE(capture.isCapturing());
    capture.start(
        {}, [&](const Answer&) { capture.start({}, [&](const Answer&) { heard.push_back("second"); }); });
    capture.offer(press("j"));
    capture.offer(press("j"));
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "still here", "second"}));
}

// Two of the five calls count: the first start turns capturing on, and the stop after the restart
// turns it off.
TEST(ShortcutCaptureTest, ObserversHearOnlyRealChangesOfCapturing) {
    ShortcutCapture capture;
    int changes = 0;
    auto subscription = capture.changes().subscribe([&] { ++changes; });
    capture.stop();
    capture.start({}, [](const Answer&) {});
    capture.start({}, [](const Answer&) {});
    capture.stop();
    capture.stop();
    EXPECT_EQ(changes, 2);
}
