#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// Peers of the program's network links, for tests: every one talks over the
// loopback address 127.0.0.1 on a port the system picks, so no test reaches
// beyond this computer or depends on a fixed port.

// A client of the line server: sends lines (in whatever pieces the test
// chooses) and keeps the lines it receives.
class LinePeer : public QObject
{
    Q_OBJECT

public:
    explicit LinePeer(QObject *parent = nullptr);

    // Connects to 127.0.0.1:port; false when no connection within 30 s.
    bool connectTo(quint16 port);
    // Writes the bytes and waits until they have left.
    void send(const QByteArray &bytes);
    bool isConnected() const { return socket.state() == QAbstractSocket::ConnectedState; }

    QTcpSocket socket;
    QStringList received; // whole lines, without "\n"

private:
    QByteArray m_pending;
};

// A server on the loopback address that accepts one connection at a time and
// keeps everything it receives; lines can be sent to the connected client.
class LoopbackServer : public QObject
{
    Q_OBJECT

public:
    explicit LoopbackServer(QObject *parent = nullptr);

    quint16 port() const { return server.serverPort(); }
    // The bytes of each connection, in the order connections were made.
    QList<QByteArray> received;
    // Whole lines received on the current connection, without "\n".
    QStringList lines() const;
    int connections() const { return int(received.size()); }
    bool isConnected() const { return client && client->state() == QAbstractSocket::ConnectedState; }
    // Writes to the connected client.
    void send(const QByteArray &bytes);
    // Ends the current connection from this side.
    void dropClient();
    // Reads nothing more of the current connection: what the client sends
    // then waits in the system's buffers, as for a server that stopped reading.
    void stopReading();

    QTcpServer server;
    QTcpSocket *client = nullptr;
};

// Empties the network settings and sets the given key and value pairs.
void setNetSettings(const QStringList &keysAndValues);

// A port on the loopback address that nobody listens on (a moment ago the
// system handed it out; it is closed again at once).
quint16 unusedLoopbackPort();
