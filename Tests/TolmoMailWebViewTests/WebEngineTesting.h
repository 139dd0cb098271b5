#pragma once

// What the web view's tests share: the engine set up, and a loopback HTTP server that answers 404 to
// everything and records each request's path.

#include "EngineSetUp.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace tolmo::testing {

// How long a test waits for the engine to do what it should: generous, as it is slow on a busy machine.
inline constexpr int engineWait = 30000; // milliseconds

class RequestRecorder {
public:
    RequestRecorder() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (auto* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                    const QByteArray line = socket->readLine();
                    const auto parts = line.split(' ');
                    if (parts.size() >= 2)
                        paths.insert(parts[1].toStdString());
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
        });
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }

    std::set<std::string> paths;

private:
    QTcpServer server_;
};

} // namespace tolmo::testing
