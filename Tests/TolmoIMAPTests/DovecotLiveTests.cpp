// Commands as the codec encodes them, against a real Dovecot on 127.0.0.1: every command is accepted and
// every answer parses without a ParseError.

#include "TolmoIMAP/ClientCodec.h"
#include "Transcript.h"

#include <arpa/inet.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolmo::imap::test {
namespace {

// Starts the test server once for the whole suite; it stops itself when this process ends.
int serverPort() {
    // The static initialiser runs once per process, and a failed start is remembered as 0. Each
    // test checks for 0 first, so after a failure they all stop there and none tries the start
    // again.
    static int port = [] {
        std::string command = std::string(TOLMO_SOURCE_DIR) + "/scripts/dovecot-test-server " +
                              std::to_string(getpid()) + " 120";
        // The deleter is pclose, which waits for the launched command to exit. The script
        // therefore has to print the port and return while the server goes on running.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        int value = 0;
        if (!pipe || std::fscanf(pipe.get(), "%d", &value) != 1)
            return 0;
        return value;
    }();
    return port;
}

// A blocking socket to the test server, with a time bound on every read.
class Socket {
public:
    // A failed connect does not throw; it leaves connected() false, which the tests assert before
    // they exchange anything.
    explicit Socket(int port) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Socket() { ::close(socket_); }

    bool connected() const { return connected_; }

    // A single ::write may take only part of the bytes, so the loop goes on from the count already
    // sent. It stops without recording a test failure when a write fails.
    void write(const Bytes& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t count = ::write(socket_, bytes.data() + sent, bytes.size() - sent);
            if (count <= 0)
                return;
            sent += std::size_t(count);
        }
    }

    // The next bytes from the server; none when it closed the connection or stayed silent for 5 seconds.
    Bytes read() {
        pollfd ready{socket_, POLLIN, 0};
        // Silence and a close differ here. On a timeout poll returns 0, and a test failure is
        // recorded. When the server closes, poll reports the socket as ready, the read returns 0,
        // and the caller gets empty bytes with no failure recorded.
        if (::poll(&ready, 1, 5000) != 1) {
            ADD_FAILURE() << "the server did not answer within 5 seconds";
            return {};
        }
        // One call returns at most 4096 bytes, so a long answer comes in pieces and callers have
        // to keep reading.
        std::uint8_t buffer[4096];
        ssize_t count = ::read(socket_, buffer, sizeof buffer);
        return count > 0 ? Bytes(buffer, buffer + count) : Bytes{};
    }

private:
    int socket_ = -1;
    bool connected_ = false;
};

// Joins the codec to a socket for strictly sequential use: messages go into the codec, its output
// goes to the server, and the server's bytes go back through the codec as responses. The codec is
// public because some exchanges, such as IDLE, have to stop before a tagged response.
class LiveConnection {
public:
    explicit LiveConnection(int port) : socket_(port) {}

    bool connected() const { return socket_.connected(); }

    // Reads until a response satisfies `done`, sending whatever the codec releases on the way.
    template <typename Done> std::vector<Response> readUntil(Done done) {
        std::vector<Response> all;
        for (;;) {
            // Sending comes before reading in each round, because the bytes just read may have let
            // the codec release more, and the server would otherwise wait for them while this side
            // waits for an answer.
            socket_.write(codec.takeOutbound());
            Bytes bytes = socket_.read();
            if (bytes.empty())
                return all;
            for (const Response& response : codec.read(bytes)) {
                // A parse failure is recorded but does not end the loop, so the exchange still
                // reaches its tagged response.
                EXPECT_FALSE(std::holds_alternative<ParseError>(response) ||
                             std::holds_alternative<FetchFailedEnd>(response))
                    << describe(response);
                all.push_back(response);
                if (done(response))
                    return all;
            }
        }
    }

    // Sends the messages and reads to the tagged response, which must be OK (or `expected`).
    std::vector<Response> run(std::vector<ClientMessage> messages, Status expected = Status::ok) {
        for (const ClientMessage& message : messages)
            codec.write(message);
        auto all = readUntil([](const Response& r) { return std::holds_alternative<TaggedResponse>(r); });
        // Covers both an empty result and one cut off before the tagged response, so that the
        // std::get below does not throw.
        if (all.empty() || !std::holds_alternative<TaggedResponse>(all.back())) {
            ADD_FAILURE() << "no tagged response";
            return all;
        }
        EXPECT_EQ(std::get<TaggedResponse>(all.back()).status, expected) << describe(all.back());
        return all;
    }

    // Wraps a single command with its tag; exchanges of several messages, such as APPEND, use the
    // other overload.
    std::vector<Response> run(std::string tag, Command command, Status expected = Status::ok) {
        return run({TaggedCommand{std::move(tag), std::move(command)}}, expected);
    }

    ClientCodec codec;

private:
    Socket socket_;
};

// Copies out the responses of one type in arrival order, so at(0) is the first the server sent.
template <typename T> std::vector<T> all(const std::vector<Response>& responses) {
    std::vector<T> found;
    for (const Response& r : responses)
        if (auto* value = std::get_if<T>(&r))
            found.push_back(*value);
    return found;
}

// Flattens the attributes of all fetched messages into one list. Index n stands for the nth
// message only when each message answers the attribute exactly once.
template <typename T> std::vector<T> attributes(const std::vector<Response>& responses) {
    std::vector<T> found;
    for (const auto& event : all<FetchAttributeEvent>(responses))
        if (auto* value = std::get_if<T>(&event.attribute))
            found.push_back(*value);
    return found;
}

// Two leaf parts, a text and a PDF attachment, which the structure check spells out. Its byte
// count is also the size announced for APPEND, so the text can change without a number to adjust.
const std::string message = lines({
    "From: Ann <ann@example.org>",
    "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=",
    "MIME-Version: 1.0",
    "Content-Type: multipart/mixed; boundary=b0",
    "",
    "--b0",
    "Content-Type: text/plain; charset=utf-8",
    "",
    "Hello",
    "--b0",
    "Content-Type: application/pdf; name=\"r.pdf\"",
    "Content-Disposition: attachment; filename=\"r.pdf\"",
    "Content-Transfer-Encoding: base64",
    "",
    "JVBERi0=",
    "--b0--",
});

// The steps build on each other: the messages appended under A8 are the ones later counted,
// fetched, flagged and moved. INBOX must be empty at the start. The server is shared by the whole
// process, and takesSynchronisingLiteralsAfterItsGoAhead also appends to INBOX, so that test has
// to come later, as it does in definition order.
TEST(DovecotLive, acceptsEveryEncodedCommandAndEveryAnswerParses) {
    int port = serverPort();
    ASSERT_NE(port, 0) << "the test server did not start";
    LiveConnection imap(port);
    ASSERT_TRUE(imap.connected());

    // The greeting arrives unasked and has no tag, so the first response of any kind ends the
    // read. It must be consumed before the first command.
    auto greeting = imap.readUntil([](const Response&) { return true; });
    ASSERT_EQ(greeting.size(), 1u);
    EXPECT_EQ(imap.codec.literalMode(), LiteralMode::nonSynchronising) << "Dovecot announces LITERAL+";

    imap.run("A1", CapabilityCommand{});
    imap.run("A2", LoginCommand{"tolmo", "test-password"});
    imap.run("A3", NoopCommand{});

    auto listed = imap.run("A4", ListCommand{{},
                                             bytesOf("*"),
                                             {StatusItem::messages, StatusItem::unseen, StatusItem::uidNext,
                                              StatusItem::uidValidity, StatusItem::highestModSeq}});
    // The test account has five mailboxes. The status items travel inside the LIST command, so
    // each mailbox brings a STATUS answer with it, without a separate command.
    EXPECT_EQ(all<ListResponse>(listed).size(), 5u);
    EXPECT_EQ(all<StatusResponse>(listed).size(), 5u);
    imap.run("A5", StatusCommand{bytesOf("INBOX"), {StatusItem::messages, StatusItem::uidValidity}});

    // 8-bit and quoted names travel as literals and quoted strings; the server answers them, without BAD.
    imap.run("A6", SelectCommand{SelectCommand::Mode::examine, bytesOf("Entw\xc3\xbcrfe"), true}, Status::no);
    imap.run("A7", StatusCommand{bytesOf("no such \"box\\"), {StatusItem::messages}}, Status::no);

    for (int i = 0; i < 2; ++i) {
        // One APPEND in five ordered messages. The announced size must equal the bytes that
        // follow, since the server takes exactly that many as the literal. Reusing tag A8 is
        // possible because the first round is finished before the second starts.
        auto appended = imap.run(
            {AppendStart{"A8", bytesOf("INBOX")},
             AppendBeginMessage{
                 {{"\\Seen", "$Work"}, InternalDate{2025, 3, 6, 12, 7, 9, 0}, message.size(), false}},
             AppendBytes{bytesOf(message)}, AppendEndMessage{}, AppendFinish{}});
        const auto& code = std::get<TaggedResponse>(appended.back()).text.code;
        ASSERT_TRUE(code && std::holds_alternative<AppendUIDCode>(*code)) << describe(appended.back());
    }

    // EXAMINE opens the mailbox read-only, which is enough for the searches and fetches up to A13.
    auto examined = imap.run("A9", SelectCommand{SelectCommand::Mode::examine, bytesOf("INBOX"), true});
    EXPECT_EQ(all<ExistsResponse>(examined).at(0).count, 2u);
    // This counts responses, not messages: one SEARCH line with the matches and the tagged
    // response. The next check looks inside the SEARCH line for the two messages.
    EXPECT_EQ(imap.run("A10", UIDSearchCommand{}).size(), 2u);
    EXPECT_EQ(
        all<SearchResponse>(imap.run("A11", UIDSearchCommand{SearchDate{2025, 3, 6}})).at(0).numbers.size(),
        2u);

    // Asks for metadata and two body sections in one command. The peek form reads a body without
    // setting \Seen.
    auto fetched =
        imap.run("A12", UIDFetchCommand{SequenceSet::all(),
                                        {{FetchItem::Kind::uid, {}},
                                         {FetchItem::Kind::flags, {}},
                                         {FetchItem::Kind::internalDate, {}},
                                         {FetchItem::Kind::rfc822Size, {}},
                                         {FetchItem::Kind::bodyStructure, {}},
                                         {FetchItem::Kind::envelope, {}},
                                         {FetchItem::Kind::modSeq, {}},
                                         {FetchItem::Kind::bodyPeek, {Section::Kind::header, {}, {}}},
                                         {FetchItem::Kind::bodyPeek, {Section::Kind::complete, {}, {}}}},
                                        std::nullopt});
    // One end event per message, so both messages were read through to their end.
    ASSERT_EQ(all<FetchEnd>(fetched).size(), 2u);
    auto structures = attributes<BodyStructureAttribute>(fetched);
    ASSERT_EQ(structures.size(), 2u);
    EXPECT_TRUE(structures[0].isValid);
    EXPECT_EQ(describe(structures[0].structure), "mixed[text/plain, application/pdf attachment]");
    // The date given to APPEND comes back unchanged, including its zero offset.
    EXPECT_EQ(attributes<InternalDateAttribute>(fetched).at(0).date, (InternalDate{2025, 3, 6, 12, 7, 9, 0}));
    auto flags = attributes<FlagsAttribute>(fetched).at(0).flags;
    // Looked up rather than compared as a list, because the order of flags does not matter here.
    EXPECT_NE(std::find(flags.begin(), flags.end(), "$Work"), flags.end());
    Bytes body;
    // Joins the chunks of both sections and both messages, so the search below does not depend on
    // where the server's bytes were split.
    for (const auto& chunk : all<StreamingBytes>(fetched))
        body.insert(body.end(), chunk.bytes.begin(), chunk.bytes.end());
    EXPECT_NE(textOf(body).find("JVBERi0="), std::string::npos);

    imap.run("A13", UIDFetchCommand{
                        SequenceSet::all(), {{FetchItem::Kind::uid, {}}, {FetchItem::Kind::flags, {}}}, 0});
    // The flag changes and the move need write access, so INBOX is opened again with SELECT.
    imap.run("A14", SelectCommand{SelectCommand::Mode::select, bytesOf("INBOX"), false});
    // A new mailbox numbers its messages from 1, so UIDs 1 and 2 are the two appended above. This
    // is another reason INBOX must start empty.
    imap.run("A15",
             UIDStoreCommand{*SequenceSet::of({1, 2}), UIDStoreCommand::Change::add, true, {"\\Flagged"}});
    imap.run("A16",
             UIDStoreCommand{*SequenceSet::of({1}), UIDStoreCommand::Change::remove, true, {"\\Seen"}});
    // For a move the server reports COPYUID in an untagged OK, ahead of the tagged response, so
    // the untagged statuses are searched.
    auto moved = imap.run("A17", UIDMoveCommand{*SequenceSet::of({2}), bytesOf("Trash")});
    bool copyUID = false;
    for (const auto& untagged : all<UntaggedStatus>(moved))
        copyUID = copyUID || (untagged.text.code && std::holds_alternative<CopyUIDCode>(*untagged.text.code));
    EXPECT_TRUE(copyUID);

    // The tagged answer to IDLE comes only after DONE, and run() would wait for it in vain. The
    // command is therefore written directly and read up to the start of idling; the run() with
    // IdleDone then collects the answer to A18.
    imap.codec.write(TaggedCommand{"A18", IdleCommand{}});
    auto idling = imap.readUntil([](const Response& r) { return std::holds_alternative<IdleStarted>(r); });
    ASSERT_TRUE(!idling.empty() && std::holds_alternative<IdleStarted>(idling.back()));
    imap.run({IdleDone{}});

    auto loggedOut = imap.run("A19", LogoutCommand{});
    // The server says BYE untagged before it answers LOGOUT with a tagged OK, so BYE is the first
    // untagged status.
    EXPECT_EQ(all<UntaggedStatus>(loggedOut).at(0).status, Status::bye);
}

// A message of 250 attachments, 300 recipients and an 8-bit subject of 6 KB: its BODYSTRUCTURE and ENVELOPE
// are tens of kilobytes.
std::string largeMessage() {
    // Each recipient after the first is preceded by a comma, a line end and a space. The space
    // makes the next line a folded continuation of the same header, not a new one.
    std::string to = "To: ";
    for (int n = 0; n < 300; ++n)
        to += (n ? ",\r\n " : "") + std::string("Recipient number ") + std::to_string(n) + " <r" +
              std::to_string(n) + "@example.org>";
    std::string subject = "Subject: ";
    // Each round adds 8 bytes to the 9 of "Subject: ", so the loop stops after 749 rounds at 6001.
    // The word is split into two literals because the e would otherwise be read as another hex
    // digit of \x9f.
    while (subject.size() < 6000)
        subject += "Gr\xc3\xbc\xc3\x9f"
                   "e ";
    std::string text = lines({"From: Ann <ann@example.org>", to, subject, "MIME-Version: 1.0",
                              "Content-Type: multipart/mixed; boundary=b0", ""});
    // The parts differ only in their number, 0 to 249, and the closing boundary is added once
    // after the loop.
    for (int n = 0; n < 250; ++n)
        text += lines({"--b0", "Content-Type: application/pdf; name=\"scan-" + std::to_string(n) + ".pdf\"",
                       "Content-Disposition: attachment; filename=\"scan-" + std::to_string(n) + ".pdf\"",
                       "Content-Transfer-Encoding: base64", "", "JVBERi0="});
    return text + lines({"--b0--"});
}

// An opening bracket is legal in an IMAP keyword although it also begins a response code, so the
// parser must not mistake one for the other. The mailbox Projects must be empty at the start,
// because the test expects exactly two messages in it.
TEST(DovecotLive, readsKeywordsWithABracketAndTheStructuresOfLargeMessages) {
    int port = serverPort();
    ASSERT_NE(port, 0) << "the test server did not start";
    LiveConnection imap(port);
    ASSERT_TRUE(imap.connected());
    imap.readUntil([](const Response&) { return true; });
    imap.run("A1", LoginCommand{"tolmo", "test-password"});

    const std::string large = largeMessage();
    // The order matters: the small message becomes UID 1 and the large one UID 2, and the indices
    // 0 and 1 below rely on it.
    for (const std::string& text : {message, large})
        imap.run({AppendStart{"A2", bytesOf("Projects")},
                  AppendBeginMessage{{{"\\Seen", "foo[bar"}, std::nullopt, text.size(), false}},
                  AppendBytes{bytesOf(text)}, AppendEndMessage{}, AppendFinish{}});

    auto selected = imap.run("A3", SelectCommand{SelectCommand::Mode::select, bytesOf("Projects"), false});
    auto folderFlags = all<FlagsResponse>(selected).at(0).flags;
    EXPECT_NE(std::find(folderFlags.begin(), folderFlags.end(), "foo[bar"), folderFlags.end());
    // Only the first message gets this keyword, so the two flag lists below must differ by exactly
    // that entry.
    imap.run("A4", UIDStoreCommand{*SequenceSet::of({1}), UIDStoreCommand::Change::add, true, {"x[y"}});

    auto fetched = imap.run("A5", UIDFetchCommand{SequenceSet::all(),
                                                  {{FetchItem::Kind::uid, {}},
                                                   {FetchItem::Kind::flags, {}},
                                                   {FetchItem::Kind::internalDate, {}},
                                                   {FetchItem::Kind::rfc822Size, {}},
                                                   {FetchItem::Kind::envelope, {}},
                                                   {FetchItem::Kind::bodyStructure, {}}},
                                                  std::nullopt});
    ASSERT_EQ(all<FetchEnd>(fetched).size(), 2u);
    auto flags = attributes<FlagsAttribute>(fetched);
    ASSERT_EQ(flags.size(), 2u);
    // Compared in order, with the system flags ahead of the keywords. \Recent appears because this
    // session is the first to select the mailbox since the messages arrived.
    EXPECT_EQ(flags[0].flags, (std::vector<std::string>{"\\Seen", "\\Recent", "foo[bar", "x[y"}));
    EXPECT_EQ(flags[1].flags, (std::vector<std::string>{"\\Seen", "\\Recent", "foo[bar"}));
    auto structures = attributes<BodyStructureAttribute>(fetched);
    ASSERT_EQ(structures.size(), 2u);
    ASSERT_TRUE(structures[1].isValid);
    // All 250 attachments have to survive the parse, and the last one's file name shows that the
    // end of the long structure was read correctly too.
    EXPECT_EQ(structures[1].structure.parts.size(), 250u);
    EXPECT_EQ(structures[1].structure.parts.back().disposition->parameters.at(0).second, "scan-249.pdf");
    // The server's size equals the bytes sent, so the long header lines and the 8-bit subject were
    // stored without change.
    EXPECT_EQ(attributes<SizeAttribute>(fetched).at(1).size, large.size());
}

TEST(DovecotLive, signsInWithAuthenticateWithAndWithoutAnInitialResponse) {
    int port = serverPort();
    ASSERT_NE(port, 0) << "the test server did not start";
    // The explicit length is needed because the text begins with a NUL, at which a plain C string
    // would end. The 20 bytes are NUL, 5 for the user, NUL and 13 for the password; nothing stands
    // before the first NUL, so no separate authorisation identity is given.
    const Bytes plain = bytesOf(std::string("\0tolmo\0test-password", 20));
    {
        // Each variant gets its own connection, since a session that has signed in cannot
        // authenticate again.
        LiveConnection imap(port);
        ASSERT_TRUE(imap.connected());
        imap.readUntil([](const Response&) { return true; });
        imap.run("A1", AuthenticateCommand{"PLAIN", plain});
    }
    {
        LiveConnection imap(port);
        ASSERT_TRUE(imap.connected());
        imap.readUntil([](const Response&) { return true; });
        // Without an initial response the server first sends a challenge and gives no tagged
        // answer until it is met. So the command is written directly, and only the answer to the
        // challenge goes through run().
        imap.codec.write(TaggedCommand{"A1", AuthenticateCommand{"PLAIN", std::nullopt}});
        auto challenged = imap.readUntil(
            [](const Response& r) { return std::holds_alternative<AuthenticationChallenge>(r); });
        ASSERT_FALSE(challenged.empty());
        imap.run({ContinuationAnswer{plain}});
    }
}

// Dovecot announces LITERAL+, so the codec never waits with it; the encoder's synchronising form is sent
// here by hand, each piece after the server's go-ahead.
TEST(DovecotLive, takesSynchronisingLiteralsAfterItsGoAhead) {
    int port = serverPort();
    ASSERT_NE(port, 0) << "the test server did not start";
    Socket socket(port);
    ASSERT_TRUE(socket.connected());
    ResponseParser parser;
    // Returns the first non-empty batch of responses. A chunk may end inside a line and yield
    // nothing yet, so it keeps feeding the parser; an empty result means that the server closed or
    // stayed silent.
    auto next = [&] {
        std::vector<Response> responses;
        while (responses.empty()) {
            Bytes bytes = socket.read();
            if (bytes.empty())
                break;
            responses = parser.feed(bytes);
        }
        return responses;
    };
    // Sends the pieces one at a time and, after a piece that ends in a literal announcement,
    // requires exactly one continuation request before the next. A failed ASSERT leaves only this
    // lambda, not the test, so the checks on the tagged answers still run.
    auto send = [&](const ClientMessage& message) {
        for (const WirePiece& piece : CommandEncoder(LiteralMode::synchronising).encode(message)) {
            socket.write(piece.bytes);
            if (piece.awaitsContinuation) {
                auto goAhead = next();
                ASSERT_EQ(goAhead.size(), 1u);
                ASSERT_TRUE(std::holds_alternative<ContinuationRequest>(goAhead[0])) << describe(goAhead[0]);
            }
        }
    };
    // Skips untagged responses until a tagged one arrives and gives its description. "nothing"
    // stands for a connection that ended, and it fails the prefix checks below.
    auto tagged = [&] {
        for (;;) {
            auto responses = next();
            if (responses.empty())
                return std::string("nothing");
            for (const Response& response : responses) {
                EXPECT_FALSE(std::holds_alternative<ParseError>(response)) << describe(response);
                if (std::holds_alternative<TaggedResponse>(response))
                    return describe(response);
            }
        }
    };
    next(); // the greeting

    send(TaggedCommand{"A1", LoginCommand{"tolmo", "test-password"}});
    EXPECT_TRUE(tagged().starts_with("A1 OK"));
    // The name carries a line end followed by text that reads as a command. As a literal it is 20
    // counted bytes, so the server takes all of it as one mailbox name and answers NO because no
    // such mailbox exists.
    send(TaggedCommand{
        "A2", SelectCommand{SelectCommand::Mode::select, bytesOf("Entw\xc3\xbcrfe\r\nA3 LOGOUT"), false}});
    EXPECT_TRUE(tagged().starts_with("A2 NO"));
    // The parts are encoded separately, and the literal's bytes follow only after the go-ahead
    // that send() waits for.
    for (const ClientMessage& part :
         std::vector<ClientMessage>{AppendStart{"A4", bytesOf("INBOX")},
                                    AppendBeginMessage{{{}, std::nullopt, message.size(), false}},
                                    AppendBytes{bytesOf(message)}, AppendEndMessage{}, AppendFinish{}})
        send(part);
    EXPECT_TRUE(tagged().starts_with("A4 OK [APPENDUID"));
    // Had the line end split the name, the server would have run LOGOUT and closed the connection,
    // and this command would get no OK.
    send(TaggedCommand{"A5", NoopCommand{}});
    EXPECT_TRUE(tagged().starts_with("A5 OK")) << "the name with a line end did not become a command";
}

} // namespace
} // namespace tolmo::imap::test
