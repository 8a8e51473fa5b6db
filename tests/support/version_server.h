#pragma once
// An update server of the test's own on 127.0.0.1: fixed bodies by path; a path it does not know
// gets 404, a "hang" path no answer ever. It counts the requests.

#include <gtest/gtest.h>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <string>

namespace tavrilo::test {

class VersionServer {
  public:
    explicit VersionServer(std::map<QString, QByteArray> bodies) : bodies_(std::move(bodies)) {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { Answer(s); });
            }
        });
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
    int requests = 0;

  private:
    void Answer(QTcpSocket* s) {
        const QByteArray request = s->readAll();
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        ++requests;
        const auto found = bodies_.find(path);
        if (found != bodies_.end() && found->second == "hang") {
            return;
        }
        if (found == bodies_.end()) {
            s->write("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        } else {
            s->write("HTTP/1.0 200 OK\r\nContent-Length: " +
                     QByteArray::number(found->second.size()) + "\r\n\r\n" + found->second);
        }
        s->disconnectFromHost();
    }
    std::map<QString, QByteArray> bodies_;
    QTcpServer server_;
};

}  // namespace tavrilo::test
