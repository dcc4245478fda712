#include "tcpserver.h"

#include "core/paramstore.h"
#include "core/textitems.h"
#include "core/textutil.h"

#include <QDebug>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// What the system knows of a connection that its socket has not taken yet:
// whether the peer's input has ended (it shut its sending side, closed or
// reset the connection), whether it is gone (it reset the connection: it
// hears nothing more), and the bytes waiting to be read.
struct Unseen
{
    bool ended = false;
    bool gone = false;
    qint64 bytes = 0;
};

Unseen unseenOf(const TcpSocket &qs)
{
    Unseen u;
    const bool open = qs.sc->state() == QAbstractSocket::ConnectedState && qs.sc->socketDescriptor() >= 0;
    const int fd = open ? int(qs.sc->socketDescriptor()) : qs.keptFd;
    if (fd < 0) {
        u.ended = u.gone = true;
        return u;
    }
    u.ended = !open;
#if defined(Q_OS_UNIX)
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) == 0)
        u.bytes = waiting;
#if defined(POLLRDHUP)
    // Also when data came before the peer's end. A peer that only shut its
    // sending side gives POLLRDHUP alone; a reset closes both directions.
    pollfd p{fd, POLLRDHUP, 0};
    if (::poll(&p, 1, 0) > 0) {
        u.ended = u.ended || (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
        u.gone = (p.revents & (POLLHUP | POLLERR)) != 0;
    }
#else
    // Only when no data comes before it; a reset is seen when a write fails.
    char c;
    u.ended = u.ended || (u.bytes == 0 && ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0);
#endif
#endif
    return u;
}

int keepDescriptor(const QTcpSocket &sc)
{
#if defined(Q_OS_UNIX)
    if (sc.socketDescriptor() >= 0)
        return ::fcntl(int(sc.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
#else
    Q_UNUSED(sc);
#endif
    return -1;
}

// Writes all of bytes at once, or nothing more: a peer whose connection
// cannot take a few reply lines has gone or does not read them.
bool writeAllNow(int fd, const QByteArray &bytes)
{
#if defined(Q_OS_UNIX)
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
#else
    Q_UNUSED(fd);
    Q_UNUSED(bytes);
    return false;
#endif
}

QHostAddress listenAddressOf(const QString &setting)
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return QHostAddress(QHostAddress::LocalHost);
    if (text.compare(QLatin1String("any"), Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::Any);
    if (text.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::LocalHost);
    return QHostAddress(text);
}

} // namespace

TcpServer::TcpServer(QObject *parent)
    : QObject(parent)
    , m_useServer(netCfg.switchOn(QStringLiteral("USE_SERVER"), true))
    // 0: any free port the system gives.
    , m_port(netCfg.wholeNumber(QStringLiteral("TcpServer_PORT"), 6078, 0, 65535))
    , m_address(listenAddressOf(netCfg.value(QStringLiteral("TcpServer_IP"), QString())))
    , m_clock(&BurstLines::steadyNow)
    , m_refusedLines([this] { return now(); },
                     [this](qint64 count) {
                         qDebug() << "TcpServer :" << m_sockets.size() << "peers are connected; closed" << count
                                  << "more new" << (count == 1 ? "connection" : "connections")
                                  << "in the last second, the last from port" << m_lastRefusedPort;
                     })
    , m_endedLines([this] { return now(); },
                   [this](qint64 count) {
                       QDebug line = qDebug();
                       line << "tcpServer : disconnecting" << count << "more"
                            << (count == 1 ? "connection" : "connections") << "of the last second, the last"
                            << m_lastEnded;
                       if (m_endedUnread > 0)
                           line << ";" << m_endedUnread
                                << "let go with input unread, as new connections took their places";
                       if (m_endedRefused > 0)
                           line << ";" << m_endedRefused << (m_endedRefused == 1 ? "line" : "lines")
                                << "of theirs refused";
                       m_endedUnread = m_endedRefused = 0;
                   })
    , m_gaveLines([this] { return now(); },
                  [this](qint64 count) {
                      qDebug() << "TcpServer :" << count << "more"
                               << (count == 1 ? "connection that asked" : "connections that asked")
                               << "for nothing gave their places to new ones in the last second, the last"
                               << m_lastGave;
                  })
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpServer::newConnection);
    // Past its turn's connections, the listening socket stops accepting once
    // this many wait for it; the rest wait in the system's queue.
    m_server.setMaxPendingConnections(maxPeers);
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &TcpServer::nextTurn);
    m_report.setInterval(1000);
    // Never early: the reports of one client stay a second apart.
    m_report.setTimerType(Qt::PreciseTimer);
    connect(&m_report, &QTimer::timeout, this, &TcpServer::reportRefused);
}

TcpSocket::~TcpSocket()
{
#if defined(Q_OS_UNIX)
    if (keptFd >= 0)
        ::close(keptFd);
#endif
}

TcpServer::~TcpServer()
{
    // The connections are children of the listening socket and go with it;
    // their last signals must not reach a server that is half gone.
    for (TcpSocket *s : std::as_const(m_sockets))
        s->sc->disconnect(this);
    qDeleteAll(m_sockets);
}

void TcpServer::start()
{
    if (!m_useServer) {
        qDebug() << "TcpServer : switched off (USE_SERVER)";
        return;
    }
    if (m_address.isNull()) {
        qDebug() << "TcpServer : no address to listen on (TcpServer_IP)";
        return;
    }
    if (!m_server.listen(m_address, quint16(m_port)))
        qDebug() << "TcpServer : cannot listen on" << m_address.toString() << m_port << m_server.errorString();
}

int TcpServer::indexOf(QTcpSocket *sc) const
{
    for (int i = 0; i < m_sockets.size(); ++i) {
        if (m_sockets[i]->sc == sc)
            return i;
    }
    return -1;
}

TcpSocket *TcpServer::recordOf(quint64 serial) const
{
    for (TcpSocket *s : m_sockets) {
        if (s->serial == serial)
            return s;
    }
    return nullptr;
}

bool TcpServer::freePlaceFor(const QTcpSocket &sc)
{
    // A connection that has ended holds no place, whether or not its
    // disconnect has been handled yet. One with nothing left to read only
    // waits for that; one whose peer sent more before it went gives its place
    // only when no other frees one, and what it sent then goes unread: nobody
    // waits for its answers, and a new peer may not wait for them either.
    bool freed = false;
    TcpSocket *withInput = nullptr;
    qint64 unreadOfIt = 0;
    const QList<TcpSocket *> all = m_sockets; // letGo() takes records out
    for (TcpSocket *s : all) {
        const Unseen unseen = unseenOf(*s);
        const bool gone = s->closing || s->gone || unseen.gone;
        if (!gone && !s->left && !s->ended && !unseen.ended)
            continue;
        const bool input = !s->closing && !s->lines.overlong()
                           && (s->held || s->sc->bytesAvailable() > 0 || unseen.bytes > 0
                               || m_waiting.contains(s->serial) || (!s->ended && s->lines.unfinished() > 0));
        // A peer that has only ended its input still hears: what it sent is
        // read and answered, and it keeps its place as a peer that waits for
        // its replies does.
        if (!gone && (input || awaitsReplies(*s)))
            continue;
        if (!input) {
            letGo(s);
            freed = true;
        } else if (!withInput) {
            withInput = s;
            unreadOfIt = s->sc->bytesAvailable() + unseen.bytes + s->lines.unfinished();
        }
    }
    if (freed)
        return true;
    if (withInput) {
        letGo(withInput, unreadOfIt);
        return true;
    }

    // One that has sent nothing at all asks for nothing, and the new one may:
    // else connections opened and left silent would take every place as soon
    // as it is freed. The records are in the order of their connects.
    for (TcpSocket *s : std::as_const(m_sockets)) {
        if (hasSentNothing(*s)) {
            giveItsPlace(s, sc, true);
            return true;
        }
    }

    const qint64 t = now();
    TcpSocket *quiet = nullptr;
    for (TcpSocket *s : std::as_const(m_sockets)) {
        // One that left, or has lines still to be read, is not quiet.
        if (s->left || s->held || m_waiting.contains(s->serial) || awaitsReplies(*s) || t - s->quietSince < idleLimit)
            continue;
        if (!quiet || s->quietSince < quiet->quietSince)
            quiet = s;
    }
    if (!quiet)
        return false;
    giveItsPlace(quiet, sc, false);
    return true;
}

bool TcpServer::hasSentNothing(const TcpSocket &qs) const
{
    // Bytes of a line not yet ended count: the rest may be on its way.
    return !qs.heard && !qs.held && !qs.left && !qs.ended && !qs.closing && qs.sc->bytesAvailable() == 0
        && qs.lines.unfinished() == 0 && !m_waiting.contains(qs.serial) && !awaitsReplies(qs)
        && unseenOf(qs).bytes == 0;
}

void TcpServer::giveItsPlace(TcpSocket *qs, const QTcpSocket &sc, bool silent)
{
    const qint64 seconds = (now() - qs->quietSince) / 1000;
    const QString who = qs->name.isEmpty() ? QStringLiteral("port %1").arg(qs->sc->peerPort()) : lineHead(qs->name);
    // Connections that say nothing can be opened as fast as they are let go.
    if (m_gaveLines.take()) {
        if (silent)
            qDebug() << "TcpServer : the connection from" << who << "has sent nothing for" << seconds
                     << "s; its place goes to a new connection from port" << sc.peerPort();
        else
            qDebug() << "TcpServer :" << who << "asked for nothing for" << seconds
                     << "s; its place goes to a new connection from port" << sc.peerPort();
    } else {
        m_lastGave = who;
    }
    letGo(qs);
}

void TcpServer::letGo(TcpSocket *qs, qint64 unread)
{
    // Its last signals must find no record: it is gone at once.
    qs->sc->disconnect(this);
    qs->sc->abort();
    removeRecord(qs, unread);
}

void TcpServer::newConnection()
{
    while (m_acceptedThisTurn < acceptsPerTurn) {
        QTcpSocket *sc = m_server.nextPendingConnection();
        if (!sc)
            return;
        // The count starts afresh on the next turn, which also takes those
        // that wait by then.
        if (m_acceptedThisTurn++ == 0 && !m_turn.isActive())
            m_turn.start();
        if (m_sockets.size() >= maxPeers && !freePlaceFor(*sc)) {
            // Each would hold a file descriptor the program needs for its files.
            if (m_refusedLines.take())
                qDebug() << "TcpServer :" << m_sockets.size()
                         << "peers are connected; closing a new connection from port" << sc->peerPort();
            else
                m_lastRefusedPort = sc->peerPort();
            sc->abort();
            sc->deleteLater();
            continue;
        }
        // Input not read yet stays in the network beyond this, so a peer that
        // sends faster than it is read is held back by TCP, not stored here.
        sc->setReadBufferSize(maxUnreadInput);
        auto *record = new TcpSocket(sc, ++m_lastSerial, maxLineLength);
        record->keptFd = keepDescriptor(*sc);
        record->quietSince = now();
        connect(sc, &QTcpSocket::readyRead, this, &TcpServer::readyRead0);
        connect(sc, &QTcpSocket::disconnected, this, &TcpServer::disconnected);
        emit connectedASocket(sc);
        m_sockets.append(record);
    }
}

void TcpServer::readyRead0()
{
    const int i = indexOf(qobject_cast<QTcpSocket *>(sender()));
    if (i >= 0)
        serve(m_sockets[i]);
}

void TcpServer::serve(TcpSocket *qs)
{
    const quint64 serial = qs->serial;
    readyRead(qs);
    qs = recordOf(serial);
    if (!qs || qs->ended || qs->closing || qs->held)
        return;
    if (qs->lines.overlong() || (qs->left && !m_waiting.contains(serial) && qs->sc->bytesAvailable() == 0))
        endInput(qs);
}

void TcpServer::endInput(TcpSocket *qs)
{
    const quint64 serial = qs->serial;
    if (!qs->ended) {
        qs->ended = true;
        const QByteArray unended = qs->lines.overlong() ? qs->lines.overlongHead() : qs->lines.takeRest();
        inputEnded(qs, unended);
        qs = recordOf(serial);
        if (!qs)
            return;
    }
    if (qs->closing || qs->gone || !awaitsReplies(*qs))
        finish(qs);
}

void TcpServer::finish(TcpSocket *qs)
{
    if (qs->left || qs->closing) {
        // Its socket has closed: the record holds the connection's last descriptor.
        removeRecord(qs);
        return;
    }
    // Its line was too long. Nothing more is read or sent. The replies
    // written go first, then the end of the server's side: closed at once
    // while the peer still sends, the connection would be reset, and the
    // peer could lose the replies on their way. It closes when the peer
    // closes its side, or when a new connection needs its place.
    qs->closing = true;
    qs->sc->flush();
#if defined(Q_OS_UNIX)
    if (qs->sc->bytesToWrite() == 0 && ::shutdown(int(qs->sc->socketDescriptor()), SHUT_WR) == 0)
        return;
#endif
    // On the next turn of the event loop, as the record must outlive the
    // caller that is using it now.
    QTimer::singleShot(0, qs->sc, [sc = qs->sc] { sc->disconnectFromHost(); });
}

void TcpServer::releaseAnswered()
{
    m_releaseDue = true;
    if (!m_turn.isActive())
        m_turn.start();
}

QList<QByteArray> TcpServer::takeLines(TcpSocket *qs)
{
    QList<QByteArray> lines;
    takeLines(qs, [&lines](const QByteArray &line) {
        lines.append(line);
        return true;
    });
    return lines;
}

void TcpServer::takeLines(TcpSocket *qs, const std::function<bool(const QByteArray &)> &take)
{
    if (qs->closing || qs->ended || qs->lines.overlong()) {
        // Nothing of it is wanted, nor read: skipped, the socket would read
        // on as long as the peer sends. Left in the read buffer, it fills it
        // (maxUnreadInput), and TCP holds the peer back beyond that.
        return;
    }
    // What it sends meanwhile stays in the socket's buffer and the network.
    if (qs->held)
        return;
    if (qs->sc->bytesAvailable() > 0)
        qs->heard = true;
    const LineBuffer::Batch batch = qs->lines.takeLines(*qs->sc, turnBudget, take);
    if (qs->lines.overlong()) {
        qDebug() << "TcpServer : line longer than" << maxLineLength << "bytes; no more is read of"
                 << lineHead(qs->name) << "and its connection closes once it has had its replies";
    } else if (batch == LineBuffer::Batch::Held) {
        holdInput(qs);
    } else if (batch == LineBuffer::Batch::More) {
        waitForTurn(qs);
    }
}

void TcpServer::resumeInput(TcpSocket *qs)
{
    if (!qs->held)
        return;
    qs->held = false;
    waitForTurn(qs);
}

void TcpServer::waitForTurn(TcpSocket *qs)
{
    if (!m_waiting.contains(qs->serial))
        m_waiting.append(qs->serial);
    if (!m_turn.isActive())
        m_turn.start();
}

void TcpServer::nextTurn()
{
    m_acceptedThisTurn = 0;
    for (const quint64 serial : std::exchange(m_disconnectsDue, {})) {
        if (TcpSocket *qs = recordOf(serial))
            peerDisconnected(qs);
    }
    newConnection();
    // One batch for every client with input left, in turn; those with still
    // more queue up again behind the others, a turn of the loop later.
    const QList<quint64> due = std::exchange(m_waiting, {});
    for (const quint64 serial : due) {
        if (TcpSocket *qs = recordOf(serial))
            serve(qs);
    }
    if (std::exchange(m_releaseDue, false)) {
        const QList<TcpSocket *> all = m_sockets; // finish() takes records out
        for (TcpSocket *qs : all) {
            if (!qs->ended || qs->closing)
                continue;
            // A peer that closed its connection rather than only its sending
            // side resets it when it is written to.
            if (!qs->gone && unseenOf(*qs).gone)
                qs->gone = true;
            if (qs->gone || !awaitsReplies(*qs))
                finish(qs);
        }
    }
}

void TcpServer::readyRead(TcpSocket *qs)
{
    for (const QByteArray &line : takeLines(qs))
        qDebug() << "TcpServer ::" << lineHead(QString::fromUtf8(line));
}

void TcpServer::noteRefused(TcpSocket *qs, const QString &what)
{
    ++qs->refused;
    // Its start says enough; a line may be as long as any line.
    qs->lastRefused = lineHead(what);
    if (!m_report.isActive())
        m_report.start();
}

void TcpServer::tookRequest(TcpSocket *qs)
{
    qs->quietSince = now();
}

bool TcpServer::peerHasGone(const TcpSocket &qs) const
{
    return qs.closing || qs.gone || unseenOf(qs).gone;
}

void TcpServer::reportRefused()
{
    bool any = false;
    for (TcpSocket *s : std::as_const(m_sockets)) {
        if (s->refused > 0) {
            writeRefused(s);
            any = true;
        }
    }
    if (!any)
        m_report.stop();
}

void TcpServer::writeRefused(TcpSocket *qs)
{
    qDebug() << "TcpServer : refused" << qs->refused << (qs->refused == 1 ? "line" : "lines") << "of"
             << lineHead(qs->name) << "; the last:" << qs->lastRefused;
    qs->refused = 0;
    qs->lastRefused.clear();
}

void TcpServer::sendAll(const QString &msg)
{
    const QByteArray bytes = msg.toLatin1();
    for (TcpSocket *s : std::as_const(m_sockets))
        writeTo(s, bytes);
}

bool TcpServer::writeTo(TcpSocket *qs, const QByteArray &bytes)
{
    if (qs->closing || qs->gone)
        return false;
    if (qs->sc->state() == QAbstractSocket::ConnectedState) {
        qs->sc->write(bytes);
        // Out at once: the socket drops what it holds when it closes at the
        // end of the peer's input, and the peer may be waiting for it.
        m_writing = true;
        qs->sc->flush();
        m_writing = false;
        if (qs->sc->bytesToWrite() > maxUnreadReplies) {
            cutOff(qs, qs->sc->bytesToWrite());
            return false;
        }
        return true;
    }
    const bool written = qs->left && qs->keptFd >= 0 && writeAllNow(qs->keptFd, bytes);
    if (!written)
        qs->gone = true;
    // Let go once its input is read, or when what was written shows that it
    // has gone; not now, as a caller may be going through the records.
    if (qs->ended)
        releaseAnswered();
    return written;
}

void TcpServer::cutOff(TcpSocket *qs, qint64 unread)
{
    qDebug() << "TcpServer :" << lineHead(qs->name) << "does not read its replies (" << unread
             << "bytes wait); closing its connection";
    qs->closing = true;
    // Aborted, as a close would wait for the replies to leave; on the next
    // turn, as the record must outlive the sender that is using it now.
    QTimer::singleShot(0, qs->sc, [sc = qs->sc] { sc->abort(); });
}

void TcpServer::disconnected()
{
    auto *sc = qobject_cast<QTcpSocket *>(sender());
    const int i = indexOf(sc);
    if (i < 0)
        return;
    if (m_writing) {
        // A write found the connection reset. The writer still uses the
        // record: it is handled on the next turn of the event loop.
        m_disconnectsDue.append(m_sockets[i]->serial);
        if (!m_turn.isActive())
            m_turn.start();
        return;
    }
    peerDisconnected(m_sockets[i]);
}

void TcpServer::peerDisconnected(TcpSocket *record)
{
    QTcpSocket *sc = record->sc;
    record->left = true;
    if (record->closing) {
        removeRecord(record);
        return;
    }
    if (unseenOf(*record).gone)
        record->gone = true;
    if (record->ended) {
        // After a line too long: it may still wait for its replies.
        endInput(record);
        return;
    }
    // What the peer sent before its input ended is read, in turns, and
    // answered before it goes. Its reader looks again at lines it held: it
    // may take them now that the peer has gone.
    if (record->held) {
        resumeInput(record);
        return;
    }
    if (sc->bytesAvailable() > 0 || m_waiting.contains(record->serial)) {
        waitForTurn(record);
        return;
    }
    endInput(record);
}

void TcpServer::removeRecord(TcpSocket *qs, qint64 unread)
{
    m_sockets.removeOne(qs);
    m_waiting.removeOne(qs->serial);
    // Peers open and close connections as often as they like.
    if (m_endedLines.take()) {
        if (qs->refused > 0)
            writeRefused(qs);
        if (unread > 0)
            qDebug() << "TcpServer :" << lineHead(qs->name) << "has gone;" << unread
                     << "bytes it sent are not read, as a new connection takes its place";
        qDebug() << "tcpServer : disconnecting" << lineHead(qs->name);
    } else {
        m_lastEnded = lineHead(qs->name);
        m_endedRefused += qs->refused;
        m_endedUnread += unread > 0 ? 1 : 0;
    }
    peerGone(*qs);
    emit disconnectedASocket(qs->sc);
    qs->sc->deleteLater();
    delete qs;
}
