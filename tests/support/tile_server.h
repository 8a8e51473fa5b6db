#pragma once
// A tile server of the test's own on 127.0.0.1: any path ending in .png gets a plain tile of
// one colour (with the cache headers the test sets, and 304 for a request that names the tile's
// ETag); anything else is answered with "ok". It counts what it was asked.

#include <QColor>
#include <QTcpServer>
#include <QTcpSocket>
#include <vector>

#include "tests/support/tiles.h"

namespace tavrilo::test {

class TileServer {
  public:
    explicit TileServer(QColor colour = QColor(0xe8, 0xe4, 0xd8)) {
        SetColour(colour);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                sockets_.push_back(s);
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { Answer(s); });
            }
        });
    }
    ~TileServer() { Close(); }
    bool Listen(quint16 port = 0) { return server_.listen(QHostAddress::LocalHost, port); }
    void Close() {
        server_.close();
        for (QTcpSocket* s : sockets_) {
            s->abort();
            s->deleteLater();
        }
        sockets_.clear();
    }
    quint16 port() const { return server_.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    QString tiles() const { return base() + QStringLiteral("/{z}/{x}/{y}.png"); }

    void SetColour(QColor colour) { png_ = PlainTilePng(colour); }

    int tiles_asked = 0;      // tile requests
    int revalidations = 0;    // of them, with If-None-Match
    QByteArray cacheHeaders;  // lines added to a tile's answer, each ending in \r\n
    QByteArray etag;          // sent with tiles when set; a request naming it gets 304
    int status = 200;         // of tile answers (other than 304)
    QByteArray lastUserAgent;

  private:
    void Answer(QTcpSocket* s) {
        const QByteArray request = s->readAll();
        const QByteArray path = request.split(' ').value(1);
        const bool tile = path.endsWith(".png");
        QByteArray ifNoneMatch;
        for (const QByteArray& line : request.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("if-none-match:")) {
                ifNoneMatch = l.mid(14).trimmed();
            } else if (l.toLower().startsWith("user-agent:")) {
                lastUserAgent = l.mid(11).trimmed();
            }
        }
        if (!tile) {
            Send(s, "200 OK", "text/plain", "", "ok");
            return;
        }
        ++tiles_asked;
        revalidations += ifNoneMatch.isEmpty() ? 0 : 1;
        const QByteArray tagLine = etag.isEmpty() ? QByteArray() : "ETag: " + etag + "\r\n";
        if (!etag.isEmpty() && ifNoneMatch == etag) {
            Send(s, "304 Not Modified", "image/png", cacheHeaders + tagLine, "");
        } else if (status != 200) {
            Send(s, QByteArray::number(status) + " Failed", "text/plain", "", "failed");
        } else {
            Send(s, "200 OK", "image/png", cacheHeaders + tagLine, png_);
        }
    }
    static void Send(QTcpSocket* s, const QByteArray& status, const QByteArray& type,
                     const QByteArray& headers, const QByteArray& body) {
        s->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                 "\r\nAccess-Control-Allow-Origin: *\r\n" + headers +
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    QTcpServer server_;
    QByteArray png_;
    std::vector<QTcpSocket*> sockets_;
};

}  // namespace tavrilo::test
