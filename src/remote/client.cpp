#include "client.h"

#include "core/paramstore.h"
#include "core/textitems.h"
#include "core/textutil.h"

#include <QDebug>
#include <QTcpSocket>

Client::Client(QObject *parent)
    : QObject(parent)
    , m_use(netCfg.switchOn(QStringLiteral("USE_TCP"), true))
    , m_socket(new QTcpSocket(this))
    , m_host(netCfg.value(QStringLiteral("TcpTarget_IP"), QStringLiteral("localhost")))
    , m_port(netCfg.wholeNumber(QStringLiteral("TcpTarget_PORT"), 6077, 1, 65535))
{
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(defaultConnectTimeout);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        dropQueue(QStringLiteral("no connection within %1 ms").arg(m_connectTimer.interval()));
        m_socket->abort();
    });
    connect(m_socket, &QTcpSocket::connected, this, &Client::connected);
    connect(m_socket, &QTcpSocket::disconnected, this, &Client::disconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &Client::failed);
    connect(m_socket, &QTcpSocket::readyRead, this, &Client::readData);
}

Client::~Client()
{
    // The socket goes with the client; nothing of it may call back meanwhile.
    m_socket->disconnect(this);
}

qsizetype Client::heldBytes() const
{
    return m_queuedBytes + m_socket->bytesToWrite();
}

void Client::send(const QByteArray &data)
{
    if (!m_use)
        return;
    if (heldBytes() + data.size() > maxHeldBytes) {
        qDebug() << "TCP data client: dropped a block of" << data.size() << "bytes for" << lineHead(m_host) << m_port
                 << ": too much is waiting for the target";
        return;
    }
    switch (m_socket->state()) {
    case QAbstractSocket::ConnectedState:
        m_socket->write(data);
        return;
    case QAbstractSocket::UnconnectedState:
        m_socket->connectToHost(m_host, quint16(m_port));
        m_connectTimer.start();
        break;
    default: // looking the host up, connecting, or closing
        break;
    }
    m_queue.append(data);
    m_queuedBytes += data.size();
}

void Client::connected()
{
    m_connectTimer.stop();
    for (const QByteArray &block : std::as_const(m_queue))
        m_socket->write(block);
    m_queue.clear();
    m_queuedBytes = 0;
}

void Client::disconnected()
{
    m_connectTimer.stop();
    m_socket->close();
    // Blocks that came while the old connection was closing take a new one.
    if (!m_queue.isEmpty()) {
        m_socket->connectToHost(m_host, quint16(m_port));
        m_connectTimer.start();
    }
}

void Client::failed()
{
    // An error while connecting ends the attempt; once connected, the
    // disconnection follows and the next block connects again.
    if (!m_queue.isEmpty()) {
        m_connectTimer.stop();
        dropQueue(m_socket->errorString());
    }
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        m_socket->abort();
}

void Client::dropQueue(const QString &why)
{
    if (m_queue.isEmpty())
        return;
    qDebug() << "TCP data client: dropped" << m_queue.size() << "block(s) for" << lineHead(m_host) << m_port << ":" << why;
    m_queue.clear();
    m_queuedBytes = 0;
}

void Client::readData()
{
    // The target has nothing to say to us; what it sends is not kept.
    m_socket->readAll();
}
