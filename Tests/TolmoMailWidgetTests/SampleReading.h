/*
 * Drives a message reader from a state held in memory and supplies three complete messages for it
 * to show. A test passes the result of SampleReading::showing() to setReading(), which announces
 * the reading and then withdraws the permission for remote content. What the reader asks for comes
 * back as a press count and a list of answers. The messages use the ids, senders and subjects of
 * their rows in sampleInbox(), so a list and a reader can be shown side by side.
 */
#pragma once

// A reading state the tests and the pictures set by hand, and realistic messages to read: a newsletter
// with remote images, a plain reply in a thread, an invitation with an agenda attached.

#include "SampleMail.h"
#include "TolmoMail/Reading/MessageReaderSource.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tolmo::testing {

class FixedReaderSource final : public MessageReaderSource {
public:
    const ReadingState& reading() const override { return reading_; }
    bool allowsRemoteContent() const override { return allows_; }
    const std::optional<std::string>& invitationResponse() const override { return response_; }
    bool isAnsweringInvitation() const override { return answering_; }
    // Each press is counted, but only the first one notifies, since setAllows() ignores a value
    // that is already set.
    void loadRemoteContent() override {
        ++loadPresses;
        setAllows(true);
    }
    // Only records the answer. The response and the answering flag stay as they are, so a test
    // plays the rest itself with setAnswering() and setResponse().
    void answerInvitation(std::string status) override { answers.push_back(std::move(status)); }
    ChangeSignal& readingChanges() override { return readingChanges_; }
    ChangeSignal& permissionChanges() override { return permissionChanges_; }
    ChangeSignal& responseChanges() override { return responseChanges_; }
    ChangeSignal& answeringChanges() override { return answeringChanges_; }

    // As the viewer: a new reading resets the permission.
    void setReading(ReadingState reading) {
        reading_ = std::move(reading);
        readingChanges_.notify();
        // Comes after the reading is announced, so a listener of readingChanges still reads the
        // permission of the message before. permissionChanges follows only if that permission was
        // on.
        setAllows(false);
    }
    void setAllows(bool allows) {
        if (allows == allows_)
            return;
        allows_ = allows;
        permissionChanges_.notify();
    }
    void setResponse(std::optional<std::string> response) {
        response_ = std::move(response);
        responseChanges_.notify();
    }
    void setAnswering(bool answering) {
        answering_ = answering;
        answeringChanges_.notify();
    }

    // Counts calls of loadRemoteContent() alone; a test that calls setAllows() itself does not
    // raise it.
    int loadPresses = 0;
    std::vector<std::string> answers; // by the bar

private:
    ReadingState reading_ = ReadingState::nothingSelected();
    bool allows_ = false;
    std::optional<std::string> response_;
    bool answering_ = false;
    ChangeSignal readingChanges_;
    ChangeSignal permissionChanges_;
    ChangeSignal responseChanges_;
    ChangeSignal answeringChanges_;
};

// The content is shared and const, so showing() can be called repeatedly and each state refers to
// the same unchanging content.
struct SampleReading {
    MessageEntry entry;
    std::shared_ptr<const MessageContent> content;

    ReadingState showing() const { return ReadingState::showing(entry, content); }
};

inline MessageEntry headerOf(std::int64_t id, std::optional<std::string> name, std::string address,
                             std::string subject, double sentAt, std::string to, std::string cc = {}) {
    // The preview is passed as empty, and the flags after the date keep the defaults of
    // SampleMessage. Recipients are added afterwards because SampleMessage has no fields for them.
    auto made = entry({id, std::move(name), std::move(address), std::move(subject), std::nullopt, sentAt});
    made.message.recipients = std::move(to);
    made.message.copyRecipients = std::move(cc);
    return made;
}

// `imageBase`: where its pictures live ("https://atlas-weekly.example" in the pictures, a loopback
// recorder in the tests).
inline SampleReading newsletter(double sentAt, const std::string& imageBase) {
    // The base is joined directly to "/banner.png" and "/map-1.png", so it must come without a
    // slash at its end.
    auto content = std::make_shared<MessageContent>();
    content->html =
        "<div style=\"max-width:560px;margin:0 auto;font-family:sans-serif\">"
        "<img src=\"" +
        imageBase +
        "/banner.png\" alt=\"The Weekly Atlas\" width=\"560\" height=\"120\">"
        "<h2>Ten maps that explain the new rail corridor</h2>"
        "<p>This week: the corridor in numbers, a conversation with the lead engineer and your letters.</p>"
        "<img src=\"" +
        imageBase +
        "/map-1.png\" alt=\"Map of the corridor\" width=\"560\" height=\"300\">"
        "<p>Read the whole issue on our site, or reply to this message to write to the editors.</p>"
        "</div>";
    // Set by hand, as nothing here works it out from the HTML; keep it in step with the images
    // above.
    content->hasRemoteContent = true;
    return {headerOf(102, "The Weekly Atlas", "news@atlas-weekly.example",
                     "Ten maps that explain the new rail corridor", sentAt, "priya.raman@northwind.example"),
            content};
}

inline SampleReading replyThread(double sentAt) {
    auto content = std::make_shared<MessageContent>();
    // The new text comes first and the quoted message sits in a cite blockquote, so a reader can
    // tell the two apart. There are no images, and hasRemoteContent keeps its default.
    content->html =
        "<p>Sounds good. I moved the budget review to Thursday so Marco can join from Lisbon.</p>"
        "<p>Could you send the draft agenda by Wednesday noon?</p><p>Priya</p>"
        "<blockquote type=\"cite\"><p>On Tue, Mar 17, 2026 at 4:12 PM Hannah Ortiz wrote:</p>"
        "<p>Here is a first pass at the agenda. The budget review is still on Tuesday; we can move it if "
        "that works better for the team in Lisbon.</p></blockquote>";
    return {headerOf(101, "Priya Raman", "priya@northwind.example", "Re: Quarterly planning – draft agenda",
                     sentAt, "Hannah Ortiz <hannah.ortiz@example.org>",
                     "Marco Bellini <marco@northwind.example>, ops@northwind.example"),
            content};
}

inline SampleReading invitation(double sentAt, double start) {
    auto content = std::make_shared<MessageContent>();
    content->html = "<p>You have been invited to <b>Design review</b>.</p>"
                    "<p>Third floor, room Aurora, or by video. The agenda is attached.</p>";
    content->attachmentNames = {"agenda.pdf", "invite.ics"};
    // The start is cut to whole seconds, so 1000.9 becomes 1000. It is not tied to the "Thu 10:00"
    // in the subject: a caller who shows both has to pass a start that fits.
    content->invitation =
        CalendarInvitation{"REQUEST", "design-review-0319@northwind.example", "Design review",
                           std::chrono::system_clock::from_time_t(std::time_t(start))};
    return {headerOf(103, "Marco Bellini", "marco@northwind.example", "Invitation: Design review @ Thu 10:00",
                     sentAt, "Priya Raman <priya.raman@northwind.example>"),
            content};
}

} // namespace tolmo::testing
