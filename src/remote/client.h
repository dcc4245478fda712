#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

// The TCP data client: pushes data blocks, as they are, to one receiving
// program at "TcpTarget_IP":"TcpTarget_PORT" (default localhost:6077), while
// "USE_TCP" is on (the default). It only sends; what the target sends back is
// read and thrown away.
//
// Nothing here waits: the first block starts the connection and waits in a
// bounded queue until it is made; once connected, blocks are handed to the
// socket at once. A block that cannot be delivered (no target within the
// connect timeout, a refused connection, a full queue) is dropped with a
// debug line. A connection, once made, serves every later block; when the
// target closes it, the next block connects again.
class Client : public QObject
{
    Q_OBJECT

public:
    explicit Client(QObject *parent = nullptr);
    ~Client() override;

    // "USE_TCP" reads as the integer 1 (the default).
    bool isEnabled() const { return m_use; }
    const QString &host() const { return m_host; }
    int port() const { return m_port; }

    void setConnectTimeout(int ms) { m_connectTimer.setInterval(ms); }
    int connectTimeout() const { return m_connectTimer.interval(); }
    // Blocks waiting for the connection.
    qsizetype queuedBlocks() const { return m_queue.size(); }

    // Bytes held for the target at most: queued blocks and what the socket
    // has not written yet.
    static constexpr qsizetype maxHeldBytes = 16 * 1024 * 1024;
    static constexpr int defaultConnectTimeout = 5000;

public slots:
    // Sends one block to the target unchanged; nothing while disabled.
    virtual void send(const QByteArray &data);

private slots:
    void connected();
    void disconnected();
    void failed();
    void readData();

private:
    void dropQueue(const QString &why);
    qsizetype heldBytes() const;

    bool m_use = true;
    QTcpSocket *m_socket;
    QString m_host;
    int m_port = 0;
    QList<QByteArray> m_queue;
    qsizetype m_queuedBytes = 0;
    QTimer m_connectTimer;
};
