// The four commands that open a composer, over the real library, store and viewer.

#include "TolmoCompose/ComposeCommands.h"
#include "TolmoMailViewTests/ViewerFixture.h"

using namespace tolmo;
using namespace tolmo::testing;

namespace {

using Kind = ReplyDraft::Kind;

// The bindings are built once, before a test body adds an account or chooses a message, so a
// changed answer must come from library and viewer state read at each call. The callback only
// records the request, so no window is needed.
struct ComposeCommandsTest : ViewerFixture {
    std::vector<ComposeRequest> opened;
    std::vector<CommandBinding> bindings = ComposeCommands::bindings(
        library, viewer, [this](const ComposeRequest& request) { opened.push_back(request); });

    // One entry for each command, in table order: compose, reply, reply all, forward. std::nullopt
    // means that the command can run.
    std::vector<std::optional<std::string>> reasons() const {
        std::vector<std::optional<std::string>> out;
        for (const auto& each : bindings)
            out.push_back(each.unavailableReason());
        return out;
    }
    void runAll() {
        for (const auto& each : bindings)
            each.run(CommandArguments());
    }
};

TEST_F(ComposeCommandsTest, theTableNamesFourCommandsThatFitAndTakeNoValues) {
    std::vector<std::string> described;
    for (const auto& each : bindings) {
        // Each spelling brings its own leading space, so a command without spellings leaves two
        // colons side by side: "mail.reply", "reply", ":" and then ": " read as "mail.reply
        // reply::".
        std::string spellings;
        for (const auto& spelling : each.command.spellings)
            spellings += " " + spelling;
        described.push_back(each.command.id.rawValue + " " + each.command.head() + ":" + spellings + ": " +
                            each.command.title);
        EXPECT_TRUE(each.fits());
        EXPECT_EQ(each.reach, CommandBinding::Reach::bar);
        EXPECT_FALSE(each.command.object);
        EXPECT_TRUE(each.command.parameters.empty());
        EXPECT_TRUE(each.command.shorthands.empty());
    }
    EXPECT_EQ(described, (std::vector<std::string>{
                             "mail.compose compose: new write n: New message",
                             "mail.reply reply:: Reply to the sender",
                             "mail.replyAll reply all: replyall: Reply to everyone",
                             "mail.forward forward:: Forward the message",
                         }));
    EXPECT_EQ(ComposeCommands::composerCommands(),
              (std::unordered_set<CommandID>{CommandID("mail.send"), CommandID("mail.attach")}));
    EXPECT_FALSE(ComposeCommands::composerCommands().contains(ComposeCommands::saveDraft));
}

TEST_F(ComposeCommandsTest, availabilityFollowsTheAccountsAndTheChosenMessage) {
    // Without an account the compose command asks for one, while the answering commands already
    // ask for a message.
    EXPECT_EQ(reasons(),
              (std::vector<std::optional<std::string>>{"Add an account first.", "No message is chosen.",
                                                       "No message is chosen.", "No message is chosen."}));
    accountOnShow(2);
    EXPECT_EQ(reasons(),
              (std::vector<std::optional<std::string>>{std::nullopt, "No message is chosen.",
                                                       "No message is chosen.", "No message is chosen."}));
    select("Message 2");
    EXPECT_EQ(reasons(), (std::vector<std::optional<std::string>>(4, std::nullopt)));

    // An identifier the shown list does not hold chooses nothing.
    viewer->setSelectedMessageID(999999);
    EXPECT_EQ(reasons()[1], "No message is chosen.");
}

TEST_F(ComposeCommandsTest, eachRunOpensAFreshRequestForTheMessageChosenThen) {
    accountOnShow(2);
    select("Message 1");
    const auto chosen = listedID("Message 1");
    // Two rounds over four commands give eight requests, so index % 4 finds the command: index 5
    // is the second round's reply.
    runAll();
    runAll();
    ASSERT_EQ(opened.size(), 8u);
    const std::vector<Kind> kinds{Kind::newMessage, Kind::reply, Kind::replyAll, Kind::forward};
    for (std::size_t index = 0; index < opened.size(); ++index) {
        EXPECT_EQ(opened[index].kind, kinds[index % 4]);
        // Compose carries no message identifier even though a message is chosen.
        EXPECT_EQ(opened[index].messageID, index % 4 == 0 ? std::nullopt : std::optional(chosen));
    }
    // Kind and message agree in both rounds here, so only a request's own identity can tell the
    // two apart.
    EXPECT_NE(opened[0], opened[4]) << "compose twice opens two windows";
    EXPECT_NE(opened[1], opened[5]);

    // Run without asking first, an answering command opens an empty message.
    viewer->setSelectedMessageID(std::nullopt);
    // run does not refuse when the command is unavailable, so the missing choice shows up as a
    // request without a message.
    bindings[1].run(CommandArguments());
    EXPECT_EQ(opened.back().messageID, std::nullopt);
}

} // namespace
