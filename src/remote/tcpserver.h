#pragma once

#include "remote/linebuffer.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// One connected client of a TcpServer.
struct TcpSocket
{
    explicit TcpSocket(QTcpSocket *socket, qsizetype maxLineLength)
        : sc(socket)
        , lines(maxLineLength)
    {
    }

    QTcpSocket *sc;       // the accepted connection; its parent is the listening socket
    QString name;         // as the peer gave it; empty until then
    LineBuffer lines;     // what the peer sent that is no whole line yet
    bool closing = false; // refused: what it sends is no longer read
};

// A line server: accepts any number of clients, keeps one record per client,
// hands each client's data to an overridable reader and sends text to all.
//
// Its settings come from the network settings when it is made: "USE_SERVER"
// (on when it reads as the integer 1, the default), "TcpServer_PORT" (default
// 6078; 0 takes a free port) and "TcpServer_IP", the address it listens on.
// Without that key it listens on the loopback address only, so that only
// programs on this computer can reach it; "any" listens on every address.
class TcpServer : public QObject
{
    Q_OBJECT

public:
    explicit TcpServer(QObject *parent = nullptr);
    ~TcpServer() override;

    // Listens as the settings say; with the switch off, or with a port or
    // address that cannot be used, it writes a debug line and stays closed.
    virtual void start();

    bool useServer() const { return m_useServer; }
    int port() const { return m_port; }
    // The address listened on; null when the setting names no address.
    const QHostAddress &listenAddress() const { return m_address; }
    bool isListening() const { return m_server.isListening(); }
    // The port actually listened on (the free one taken for port 0).
    quint16 serverPort() const { return m_server.serverPort(); }

    const QList<TcpSocket *> &sockets() const { return m_sockets; }
    // Position of the record that holds the connection; -1 when none does.
    int indexOf(QTcpSocket *sc) const;

    // Lines longer than this close their connection.
    static constexpr qsizetype maxLineLength = 64 * 1024;

public slots:
    // Writes the message, encoded as Latin-1, to every connected client.
    virtual void sendAll(const QString &msg);
    virtual void readyRead0();
    // Writes every whole line the client has sent to the debug stream.
    virtual void readyRead(TcpSocket *qs);

signals:
    void connectedASocket(QTcpSocket *sc);
    void disconnectedASocket(QTcpSocket *sc);

protected:
    // Reads what the client has sent and returns its whole lines, without
    // their "\n". A line longer than maxLineLength ends the client's
    // connection, with a debug line; what it sent after that is not read.
    QList<QByteArray> takeLines(TcpSocket *qs);

private slots:
    void newConnection();
    void disconnected();

private:
    bool m_useServer = true;
    int m_port = 0;
    QHostAddress m_address;
    QTcpServer m_server;
    QList<TcpSocket *> m_sockets;
};
