#include "tcpserver.h"

#include "core/paramstore.h"
#include "core/textutil.h"

#include <QDebug>
#include <QTcpSocket>
#include <QTimer>

namespace {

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
    , m_useServer(isIntegerOne(netCfg.value(QStringLiteral("USE_SERVER"), QStringLiteral("1"))))
    , m_port(netCfg.value(QStringLiteral("TcpServer_PORT"), QStringLiteral("6078")).toInt())
    , m_address(listenAddressOf(netCfg.value(QStringLiteral("TcpServer_IP"), QString())))
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpServer::newConnection);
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
    if (m_port < 0 || m_port > 65535) {
        qDebug() << "TcpServer : no port" << m_port << "(TcpServer_PORT)";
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

void TcpServer::newConnection()
{
    while (QTcpSocket *sc = m_server.nextPendingConnection()) {
        auto *record = new TcpSocket(sc, maxLineLength);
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
        readyRead(m_sockets[i]);
}

QList<QByteArray> TcpServer::takeLines(TcpSocket *qs)
{
    QList<QByteArray> lines;
    const QByteArray bytes = qs->sc->readAll();
    if (qs->closing)
        return lines;
    qs->lines.append(bytes);
    QByteArray line;
    while (qs->lines.takeLine(line))
        lines.append(line);
    if (qs->lines.overlong()) {
        qDebug() << "TcpServer : line longer than" << maxLineLength << "bytes; closing the connection of"
                 << qs->name;
        qs->closing = true;
        // On the next turn of the event loop, as the record must outlive the
        // reader that is using it now; what was sent to the peer goes first.
        QTimer::singleShot(0, qs->sc, [sc = qs->sc] { sc->disconnectFromHost(); });
    }
    return lines;
}

void TcpServer::readyRead(TcpSocket *qs)
{
    for (const QByteArray &line : takeLines(qs))
        qDebug() << "TcpServer ::" << line;
}

void TcpServer::sendAll(const QString &msg)
{
    const QByteArray bytes = msg.toLatin1();
    for (TcpSocket *s : std::as_const(m_sockets)) {
        if (s->sc->state() == QAbstractSocket::ConnectedState && !s->closing)
            s->sc->write(bytes);
    }
}

void TcpServer::disconnected()
{
    auto *sc = qobject_cast<QTcpSocket *>(sender());
    const int i = indexOf(sc);
    if (i < 0)
        return;
    TcpSocket *record = m_sockets.takeAt(i);
    qDebug() << "tcpServer : disconnecting" << record->name;
    emit disconnectedASocket(sc);
    sc->deleteLater();
    delete record;
}
