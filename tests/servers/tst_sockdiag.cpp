/*
 * Builds raw netlink datagrams by hand and checks how SockDiag::readReply turns them into listener
 * records and a reply verdict. The helpers build on each other: message wraps any payload in a
 * padded header, and listener, error and done fill in the sock_diag, error and end-of-dump
 * payloads. Each data row joins such messages into one datagram. readsReplies copies it into an
 * aligned buffer and parses it with sequence number 1. It then compares the listeners found,
 * formatted as "address port inode", and the returned Reply.
 */
#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QTest>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "servers/SockDiag.h"

namespace {

// One netlink message, padded to the netlink alignment.
QByteArray message(quint16 type, const QByteArray &payload, quint32 seq = 1, quint32 length = 0) {
  nlmsghdr header{};
  // A nonzero length overrides the computed one, so a header can claim more bytes than it carries.
  // Otherwise NLMSG_LENGTH adds the 16-byte header, so done's 4-byte payload gives 20.
  header.nlmsg_len = length ? length : quint32(NLMSG_LENGTH(payload.size()));
  header.nlmsg_type = type;
  header.nlmsg_flags = NLM_F_MULTI;
  header.nlmsg_seq = seq;
  QByteArray out(reinterpret_cast<const char *>(&header), sizeof header);
  out += payload;
  // Pads with zeros to the next multiple of 4, as netlink spaces consecutive messages; the
  // header's own length still excludes the padding.
  out.append(NLMSG_ALIGN(out.size()) - out.size(), '\0');
  return out;
}

QByteArray listener(int family, const char *address, quint16 port, quint32 inode, quint8 state = TCP_LISTEN,
                    quint32 seq = 1) {
  inet_diag_msg diag{};
  diag.idiag_family = quint8(family);
  diag.idiag_state = state;
  diag.id.idiag_sport = htons(port);
  // Only family, state, source address, source port and inode are filled; every other field stays
  // zero from the value-initialisation.
  inet_pton(family, address, diag.id.idiag_src);
  diag.idiag_inode = inode;
  return message(SOCK_DIAG_BY_FAMILY, QByteArray(reinterpret_cast<const char *>(&diag), sizeof diag), seq);
}

QByteArray error(int code) {
  nlmsgerr e{};
  e.error = code;
  return message(NLMSG_ERROR, QByteArray(reinterpret_cast<const char *>(&e), sizeof e));
}

QByteArray done() { return message(NLMSG_DONE, QByteArray(4, '\0')); }

}  // namespace

class TestSockDiag : public QObject {
  Q_OBJECT

 private slots:
  void readsReplies_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("reply");
    QTest::addColumn<QStringList>("found");  // "address port inode"

    using R = SockDiag::Reply;
    const QByteArray v4 = listener(AF_INET, "0.0.0.0", 5173, 81234);
    const QByteArray v6 = listener(AF_INET6, "::1", 3000, 90001);
    QTest::newRow("listeners, more to come")
        << v4 + listener(AF_INET, "127.0.0.1", 8000, 81240) << AF_INET << int(R::more)
        << QStringList{"* 5173 81234", "127.0.0.1 8000 81240"};
    QTest::newRow("end of the dump") << v6 + done() << AF_INET6 << int(R::done)
                                     << QStringList{"::1 3000 90001"};
    // Sequence 7 differs from the 1 passed to readReply, so this listener must be dropped while
    // the following done still ends the dump.
    QTest::newRow("late answer to an earlier request")
        << listener(AF_INET, "0.0.0.0", 22, 5, TCP_LISTEN, 7) + done() << AF_INET << int(R::done)
        << QStringList{};
    // An inode of 0 and a non-listening state are each expected to be skipped without failing the
    // reply.
    QTest::newRow("closed or not listening")
        << listener(AF_INET, "0.0.0.0", 80, 0) + listener(AF_INET, "0.0.0.0", 81, 6, TCP_ESTABLISHED)
        << AF_INET << int(R::more) << QStringList{};
    QTest::newRow("diag message too short") << message(SOCK_DIAG_BY_FAMILY, QByteArray(8, '\0')) << AF_INET
                                            << int(R::more) << QStringList{};
    // The verdict depends on family: ENOENT counts as unsupported for IPv6 but as failed for IPv4.
    QTest::newRow("no IPv6 handler") << error(-ENOENT) << AF_INET6 << int(R::unsupported) << QStringList{};
    QTest::newRow("IPv6 not supported") << error(-EAFNOSUPPORT) << AF_INET6 << int(R::unsupported)
                                        << QStringList{};
    QTest::newRow("no IPv4 handler") << error(-ENOENT) << AF_INET << int(R::failed) << QStringList{};
    QTest::newRow("other error") << error(-EPERM) << AF_INET6 << int(R::failed) << QStringList{};
    // INT_MIN is the one error value whose negation does not fit in an int; it must still come
    // back as failed.
    QTest::newRow("error of INT_MIN") << error(INT_MIN) << AF_INET6 << int(R::failed) << QStringList{};
    QTest::newRow("error message too short")
        << message(NLMSG_ERROR, QByteArray(4, '\0')) << AF_INET6 << int(R::failed) << QStringList{};
    // Three trailing bytes are too few for another header; the listener parsed before them is
    // still kept although the reply is failed.
    QTest::newRow("torn after a message")
        << v4 + QByteArray(3, '\0') << AF_INET << int(R::failed) << QStringList{"* 5173 81234"};
    QTest::newRow("length past the datagram")
        << message(SOCK_DIAG_BY_FAMILY, QByteArray(8, '\0'), 1, 4096) << AF_INET << int(R::failed)
        << QStringList{};
  }
  void readsReplies() {
    QFETCH(QByteArray, datagram);
    QFETCH(int, family);
    QFETCH(int, reply);
    QFETCH(QStringList, found);
    // Aligned and no larger than the datagram, as recv() leaves it.
    std::vector<nlmsghdr> buffer(size_t(datagram.size()) / sizeof(nlmsghdr) + 1);
    std::memcpy(buffer.data(), datagram.constData(), size_t(datagram.size()));

    std::vector<SockDiag::Listener> listeners;
    const SockDiag::Reply result = SockDiag::readReply(reinterpret_cast<const char *>(buffer.data()),
                                                       size_t(datagram.size()), family, 1, listeners);
    QStringList seen;
    for (const SockDiag::Listener &l : listeners)
      seen << QStringLiteral("%1 %2 %3").arg(l.address).arg(l.port).arg(l.inode);
    QCOMPARE(seen, found);
    QCOMPARE(int(result), reply);
  }
};

QTEST_GUILESS_MAIN(TestSockDiag)
#include "tst_sockdiag.moc"
