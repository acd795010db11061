#pragma once

// A small HTTP/1.1 server on 127.0.0.1 standing in for the public-address and
// speed-test services: keep-alive connections, bodies by Content-Length only.
// Each answer is decided by a callback and can be delayed, left unanswered,
// or streamed as zero bytes at a set pace (never held in memory). Request
// bodies are read and dropped, optionally at a set pace, with a small socket
// buffer so that the pace reaches the sender.
//
// Lives on the thread that made it; the code under test reaches it through
// Qt's network thread, so both may share the main thread.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <memory>

class LoopbackHttpServer {
 public:
  struct Request {
    QByteArray method;
    QByteArray path;
    QUrlQuery query;
    qint64 bodyBytes = 0;  // read and dropped
    QHash<QByteArray, QByteArray> headers;  // names in lower case

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
  };

  struct Answer {
    int status = 200;
    QByteArray body;                // sent as is, unless zeroBytes is set
    qint64 zeroBytes = 0;           // a body of this many zero bytes, streamed
    qint64 chunkBytes = 64 * 1024;  // streamed in pieces of this size...
    int chunkIntervalMs = 0;        // ...one every this many ms (0: as fast as it drains)
    int delayMs = 0;                // before the answer starts
    bool silent = false;            // never answer (the client's time-out ends it)
    QList<std::pair<QByteArray, QByteArray>> headers;  // sent after the standard ones
  };

  // A streamed body, with the clock (steady, ns) of its first and last write.
  struct Streamed {
    QByteArray path;
    qint64 bytes = 0;
    qint64 firstWriteNs = 0;
    qint64 lastWriteNs = 0;
  };

  std::function<Answer(const Request &)> answer = [](const Request &) { return Answer{}; };
  qint64 readChunkBytes = 0;  // request bodies: at most this much...
  int readIntervalMs = 0;     // ...every this many ms (0: unpaced)

  QList<Request> requests;  // every request read in full, in order
  QList<Streamed> streamed;

  static qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  LoopbackHttpServer() {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
      while (QTcpSocket *s = m_server.nextPendingConnection()) accept(s);
    });
  }

  bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
  quint16 port() const { return m_server.serverPort(); }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }

  // A loopback URL where nothing listens: connections are refused.
  static QUrl refusingUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
  }

 private:
  struct Connection {
    QPointer<QTcpSocket> socket;
    QByteArray head;
    bool inBody = false;
    bool answering = false;
    qint64 bodyLeft = 0;
    Request request;
    qint64 zeroLeft = 0;
    qint64 chunkBytes = 0;
    int chunkIntervalMs = 0;
    int streamIndex = -1;
  };

  void accept(QTcpSocket *socket) {
    auto c = std::make_shared<Connection>();
    c->socket = socket;
    if (readIntervalMs > 0) {
      socket->setReadBufferSize(readChunkBytes);
      socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 128 * 1024);
      auto *pace = new QTimer(socket);
      QObject::connect(pace, &QTimer::timeout, socket, [this, c] { pump(c, readChunkBytes); });
      pace->start(readIntervalMs);
    }
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, c] {
      // A paced body waits for its tick; heads are read at once.
      if (readIntervalMs > 0 && c->inBody) return;
      pump(c, readIntervalMs > 0 ? readChunkBytes : -1);
    });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, c] {
      if (c->zeroLeft > 0 && c->chunkIntervalMs == 0) streamMore(c);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }

  // Reads what the connection has (at most `limit` bytes of body when >= 0).
  void pump(const std::shared_ptr<Connection> &c, qint64 limit) {
    QTcpSocket *s = c->socket;
    if (!s || c->answering) return;
    if (!c->inBody) {
      c->head += s->read(64 * 1024);
      const qsizetype end = c->head.indexOf("\r\n\r\n");
      if (end < 0) return;
      const QByteArray rest = c->head.mid(end + 4);
      parseHead(c, c->head.left(end));
      c->head.clear();
      c->inBody = true;
      c->request.bodyBytes = qMin<qint64>(rest.size(), c->bodyLeft);
      c->bodyLeft -= c->request.bodyBytes;
    }
    if (c->bodyLeft > 0) {
      const qint64 want = limit >= 0 ? qMin(limit, c->bodyLeft) : c->bodyLeft;
      const qint64 got = s->read(want).size();
      c->request.bodyBytes += got;
      c->bodyLeft -= got;
    }
    if (c->bodyLeft > 0) return;
    c->inBody = false;
    c->answering = true;
    requests.append(c->request);
    const Answer a = answer(c->request);
    if (a.silent) return;
    QTimer::singleShot(a.delayMs, s, [this, c, a] { respond(c, a); });
  }

  void parseHead(const std::shared_ptr<Connection> &c, const QByteArray &head) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    c->request = Request{};
    c->request.method = first.value(0);
    const QUrl target(QString::fromLatin1(first.value(1)));
    c->request.path = target.path().toLatin1();
    c->request.query = QUrlQuery(target);
    c->bodyLeft = 0;
    for (const QByteArray &line : lines.mid(1)) {
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      const QByteArray name = line.left(colon).trimmed().toLower();
      c->request.headers.insert(name, line.mid(colon + 1).trimmed());
      if (name == "content-length") c->bodyLeft = line.mid(colon + 1).trimmed().toLongLong();
    }
  }

  void respond(const std::shared_ptr<Connection> &c, const Answer &a) {
    QTcpSocket *s = c->socket;
    if (!s) return;
    const qint64 length = a.zeroBytes > 0 ? a.zeroBytes : a.body.size();
    s->write("HTTP/1.1 " + QByteArray::number(a.status) +
             " X\r\nContent-Length: " + QByteArray::number(length) +
             "\r\nContent-Type: application/octet-stream\r\nConnection: keep-alive\r\n");
    for (const auto &[name, value] : a.headers) s->write(name + ": " + value + "\r\n");
    s->write("\r\n");
    if (a.zeroBytes <= 0) {
      s->write(a.body);
      finishAnswer(c);
      return;
    }
    c->zeroLeft = a.zeroBytes;
    c->chunkBytes = a.chunkBytes;
    streamed.append({c->request.path, a.zeroBytes, 0, 0});
    c->streamIndex = int(streamed.size() - 1);
    c->chunkIntervalMs = a.chunkIntervalMs;
    if (a.chunkIntervalMs > 0) {
      auto *tick = new QTimer(s);
      QObject::connect(tick, &QTimer::timeout, s, [this, c, tick] {
        writeChunk(c);
        if (c->zeroLeft <= 0) tick->deleteLater();
      });
      writeChunk(c);
      tick->start(a.chunkIntervalMs);
    } else {
      streamMore(c);
    }
  }

  // Unpaced streaming: keep about a megabyte queued in the socket.
  void streamMore(const std::shared_ptr<Connection> &c) {
    while (c->socket && c->zeroLeft > 0 && c->socket->bytesToWrite() < 1024 * 1024) writeChunk(c);
  }

  void writeChunk(const std::shared_ptr<Connection> &c) {
    if (!c->socket || c->zeroLeft <= 0) return;
    const qint64 n = qMin(c->chunkBytes, c->zeroLeft);
    if (m_zeros.size() < n) m_zeros = QByteArray(n, '\0');
    c->socket->write(m_zeros.constData(), n);
    c->zeroLeft -= n;
    Streamed &st = streamed[c->streamIndex];
    const qint64 now = nowNs();
    if (st.firstWriteNs == 0) st.firstWriteNs = now;
    st.lastWriteNs = now;
    if (c->zeroLeft <= 0) finishAnswer(c);
  }

  void finishAnswer(const std::shared_ptr<Connection> &c) {
    c->answering = false;
    // A pipelined next request may already be buffered.
    if (c->socket && c->socket->bytesAvailable() > 0)
      QTimer::singleShot(0, c->socket, [this, c] { pump(c, readIntervalMs > 0 ? readChunkBytes : -1); });
  }

  QTcpServer m_server;
  QByteArray m_zeros;
};
