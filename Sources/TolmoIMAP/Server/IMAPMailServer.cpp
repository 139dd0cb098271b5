/*
 * Joins the connector, the pool and the IMAP objects built on a connection. Sessions and writers
 * borrow from the pool and are valid only while their body runs. An IDLE channel opens its own
 * connection, so a long watch takes neither of the two slots, but closing the server does not
 * reach it: whoever asked for the channel closes it.
 */
#include "TolmoIMAP/Server/IMAPMailServer.h"

#include "TolmoIMAP/Answers/ExamineAnswer.h"
#include "TolmoIMAP/Connection/IMAPSession.h"
#include "TolmoIMAP/Server/HeldIMAPConnection.h"
#include "TolmoIMAP/Server/IMAPIdleChannel.h"
#include "TolmoIMAP/Server/IMAPWriter.h"

namespace tolmo::imap {

namespace asio = boost::asio;

IMAPMailServer::IMAPMailServer(IMAPConnector connector, std::shared_ptr<Clock> clock)
    : connector_(std::make_shared<const IMAPConnector>(std::move(connector))),
      pool_(
          [connector = connector_]() -> asio::awaitable<std::shared_ptr<PooledConnection>> {
              auto opened = co_await connector->open();
              co_return std::make_shared<HeldIMAPConnection>(std::move(opened));
          },
          std::move(clock)) {}

asio::awaitable<void> IMAPMailServer::withSession(SessionBody body) {
    co_await pool_.lease([&body](std::shared_ptr<PooledConnection> connection) -> asio::awaitable<void> {
        // The cast holds because the pool's opener makes no other kind of connection.
        IMAPSession session(static_cast<HeldIMAPConnection&>(*connection));
        co_await body(session);
    });
}

asio::awaitable<void> IMAPMailServer::withWriter(std::string path, WriterBody body) {
    co_await pool_.lease([&](std::shared_ptr<PooledConnection> connection) -> asio::awaitable<void> {
        auto& held = static_cast<HeldIMAPConnection&>(*connection);
        ExamineAnswer answer;
        // The connection may come back to the pool after a failed SELECT, and must not then claim
        // the folder of an earlier lease.
        held.setSelected(std::nullopt);
        Command select = SelectCommand{SelectCommand::Mode::select, bytesOf(path), false};
        co_await IMAPSession::run(held.connection(), std::move(select),
                                  [&answer](const Response& response) { answer.read(response); });
        std::optional<FolderStatus> answered;
        // Without a UIDVALIDITY the folder is still recorded as selected, but with no status.
        if (answer.uidValidity)
            answered = FolderStatus{*answer.uidValidity, answer.messageCount,  std::nullopt,
                                    answer.uidNext,      answer.highestModSeq, answer.mailboxID};
        held.setSelected(path, answered);
        IMAPWriter writer(held.connection(), path, answer.uidValidity);
        co_await body(writer);
    });
}

asio::awaitable<std::unique_ptr<IdleChannel>> IMAPMailServer::openIdleChannel() {
    auto opened = co_await connector_->open();
    auto held = std::make_shared<HeldIMAPConnection>(std::move(opened));
    if (!held->offers("IDLE")) {
        // Closed before the throw, as no channel exists yet that could do it later.
        co_await held->close(ConnectionCloseReason::goodbye);
        throw IMAPSessionError::idleUnavailable();
    }
    co_return std::make_unique<IMAPIdleChannel>(std::move(held));
}

asio::awaitable<void> IMAPMailServer::close() {
    co_await pool_.close();
}

} // namespace tolmo::imap
