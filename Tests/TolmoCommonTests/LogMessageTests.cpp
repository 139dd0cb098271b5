/*
 * Checks the two forms of a log message: the full text, with every value in it, and the redacted
 * text, where each value's privacy decides what is left. Values get their privacy through
 * logPublic, logPrivate and logHashed, and the static assertions make sure that unlabelled text
 * doesn't compile. LogMessage::failure builds on the same pieces and adds the type and the
 * description of an error.
 */
#include "TolmoCommon/LogMessage.h"

#include "TolmoShared/Error.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tolmo {
namespace {

// Privacy can't be forgotten: text of unknown privacy is no piece of a message.
static_assert(!std::is_constructible_v<LogMessage, std::string>);
static_assert(!std::is_constructible_v<LogMessage, const char*>);
// A mutable array may hold text put together at run time. Its missing const tells it from a string
// literal, which the last assertion admits.
static_assert(!std::is_constructible_v<LogMessage, char (&)[8]>);
static_assert(!std::is_constructible_v<LogMessage::Piece, std::string>);
static_assert(!std::is_constructible_v<LogMessage::Piece, std::string_view>);
static_assert(!std::is_constructible_v<LogMessage::Piece, const char*>);
static_assert(!std::is_constructible_v<LogMessage::Piece, char (&)[8]>);
// Numbers need a label as well, so no value slips in by conversion.
static_assert(!std::is_constructible_v<LogMessage::Piece, int>);
// is_constructible is also false for a constructor that isn't public, so this rules out pairing
// text and privacy directly.
static_assert(!std::is_constructible_v<LogValue, std::string, LogPrivacy>);
static_assert(std::is_constructible_v<LogMessage, const char (&)[8]>);

// Has nothing but its stream operator, which shows that any streamable type can be logged. The
// hash is taken of the streamed text, "mailbox INBOX".
struct Mailbox {
    std::string name;
    friend std::ostream& operator<<(std::ostream& out, const Mailbox& box) { return out << "mailbox " << box.name; }
};

struct Rendering {
    const char* what;
    LogMessage message;
    std::string full;
    std::string redacted;
};

TEST(LogMessage, RendersEachValueWholeInFullTextAndByItsPrivacyInRedactedText) {
    // Some values would print differently through a plain stream: a path would be quoted, a
    // std::uint8_t of 200 would appear as a character and true as 1. A hashed value leaves eight
    // hex digits in the redacted text, even when it is empty.
    const std::vector<Rendering> cases{
        {"literal", LogMessage("opened"), "opened", "opened"},
        {"public count", {"opened ", logPublic(3), " folders"}, "opened 3 folders", "opened 3 folders"},
        {"private name", {"user ", logPrivate("Ada")}, "user Ada", "user <private>"},
        {"hashed abc", {logHashed("abc")}, "abc", "<private:ba7816bf>"},
        {"hashed empty", {"[", logHashed(""), "]"}, "[]", "[<private:e3b0c442>]"},
        {"private path, unquoted",
         {"in ", logPrivate(std::filesystem::path("/home/ada/Mail"))},
         "in /home/ada/Mail",
         "in <private>"},
        {"hashed path by its text", {logHashed(std::filesystem::path("/home/ada/Mail"))}, "/home/ada/Mail",
         "<private:a7587d72>"},
        {"numbers",
         {logPublic(-7), " ", logPublic(std::uint8_t(200)), " ", logPublic(2.5), " ", logPublic(1e-7)},
         "-7 200 2.5 1e-07",
         "-7 200 2.5 1e-07"},
        {"bool and char", {logPublic(true), " ", logPublic('x')}, "true x", "true x"},
        {"strings", {logPrivate(std::string("s")), logPublic(std::string_view("v"))}, "sv", "<private>v"},
        {"streamable", {logHashed(Mailbox{"INBOX"}), " ", logPublic(Mailbox{"Sent"})}, "mailbox INBOX mailbox Sent",
         "<private:9f68e7e6> mailbox Sent"},
    };
    for (const Rendering& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.message.fullText(), c.full);
        EXPECT_EQ(c.message.redactedText(), c.redacted);
    }
}

TEST(LogMessage, HashPrefixIsStableAndAlwaysEightDigits) {
    for (const char* text : {"", "a", "alice@example.org", "a much longer text than the digest itself, by far"}) {
        std::string redacted = LogMessage({logHashed(text)}).redactedText();
        EXPECT_EQ(redacted.size(), std::string("<private:12345678>").size()) << text;
        // The same characters hash alike as a C string and as std::string, so redacted lines can
        // be matched with each other.
        EXPECT_EQ(redacted, LogMessage({logHashed(std::string(text))}).redactedText());
    }
    // Without this, a constant in place of the hash would pass the checks above.
    EXPECT_NE(LogMessage({logHashed("a")}).redactedText(), LogMessage({logHashed("b")}).redactedText());
}

class MarkerError : public Error {
public:
    using Error::Error;
    // This name stands before the description in both forms of the text.
    std::string typeName() const override { return "MarkerError"; }
};

struct Failure {
    const char* what;
    LogMessage message;
    std::string full;
    std::string redacted;
};

TEST(LogMessage, FailureNamesTheErrorTypeAndHidesItsDescription) {
    // The wording of what() depends on the standard library, so the expected text takes it from
    // the object.
    std::filesystem::filesystem_error fileError("no room", std::make_error_code(std::errc::no_space_on_device));
    // An exception from the standard library is named plainly "Error", but filesystem_error gets
    // its own name although it also derives from std::runtime_error. The leading phrase may
    // contain values, and they keep their own privacy: "Private/Taxes" is hidden just like the
    // description.
    const std::vector<Failure> cases{
        {"own error", LogMessage::failure("marker not written: ", MarkerError("The disk is full.")),
         "marker not written: MarkerError The disk is full.", "marker not written: MarkerError <private>"},
        {"standard error", LogMessage::failure("token not read: ", std::runtime_error("bad json")),
         "token not read: Error bad json", "token not read: Error <private>"},
        {"file system error", LogMessage::failure("copy not made: ", fileError),
         std::string("copy not made: FileSystemError ") + fileError.what(), "copy not made: FileSystemError <private>"},
        {"phrase with a value",
         LogMessage::failure({"sync of ", logPrivate("Private/Taxes"), " not done: "}, MarkerError("Timed out.")),
         "sync of Private/Taxes not done: MarkerError Timed out.", "sync of <private> not done: MarkerError <private>"},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.message.fullText(), c.full);
        EXPECT_EQ(c.message.redactedText(), c.redacted);
    }
}

} // namespace
} // namespace tolmo
