/*
 * Test peers on the loopback address. LinePeer is a client that splits incoming bytes into lines.
 * LoopbackServer accepts connections and keeps each one's bytes apart. The free functions pick a
 * free port and reset the network settings.
 */
#include "netpeers.h"

#include "core/paramstore.h"

#include <QHostAddress>

LinePeer::LinePeer(QObject *parent)
    : QObject(parent)
{
    connect(&socket, &QTcpSocket::readyRead, this, [this] {
        m_pending += socket.readAll();
        qsizetype end;
        // A line still without its "\n" stays in m_pending for the next read: chunks "ab" then
        // "c\nd" give "abc" and leave "d".
        while ((end = m_pending.indexOf('\n')) >= 0) {
            received << QString::fromLatin1(m_pending.left(end));
            m_pending.remove(0, end + 1);
        }
    });
}

bool LinePeer::connectTo(quint16 port)
{
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return socket.waitForConnected(30000);
}

void LinePeer::send(const QByteArray &bytes)
{
    socket.write(bytes);
    // Returns once everything is written, or when a wait fails or runs past 30 s.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(30000)) {
    }
}

LoopbackServer::LoopbackServer(QObject *parent)
    : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *next = server.nextPendingConnection()) {
            // A new connection replaces the old one as client; index keeps each socket's bytes in
            // its own slot of received.
            client = next;
            const qsizetype index = received.size();
            received.append(QByteArray());
            connect(next, &QTcpSocket::readyRead, this, [this, next, index] { received[index] += next->readAll(); });
        }
    });
    server.listen(QHostAddress(QHostAddress::LocalHost), 0);
}

QStringList LoopbackServer::lines() const
{
    if (received.isEmpty())
        return {};
    // Only the last connection counts, and the piece after the final "\n" is dropped: "a\nb\nc"
    // gives "a" and "b".
    QStringList out = QString::fromLatin1(received.last()).split(u'\n');
    out.removeLast(); // what follows the last line end
    return out;
}

void LoopbackServer::send(const QByteArray &bytes)
{
    if (client)
        client->write(bytes);
}

void LoopbackServer::dropClient()
{
    if (client)
        client->disconnectFromHost();
}

void LoopbackServer::stopReading()
{
    if (!client)
        return;
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    // The socket itself takes no more from the system than this.
    client->setReadBufferSize(1);
}

quint16 unusedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void setNetSettings(const QStringList &keysAndValues)
{
    // A trailing key without a value is ignored.
    netCfg = Cfg();
    for (qsizetype i = 0; i + 1 < keysAndValues.size(); i += 2)
        netCfg.addParam(keysAndValues[i], keysAndValues[i + 1], keysAndValues[i + 1], QString());
}
