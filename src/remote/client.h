#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// STAND-IN for the TCP data client until the remote links exist. It reads its
// switch and target from the network settings like the real client, but never
// connects: every block is dropped with a debug line. The real client replaces
// the bodies; tests keep a recording fake derived from it.
class Client : public QObject
{
    Q_OBJECT

public:
    explicit Client(QObject *parent = nullptr);

    // "USE_TCP" reads as the integer 1 (the default).
    bool isEnabled() const { return m_use; }
    const QString &host() const { return m_host; }
    int port() const { return m_port; }

public slots:
    // Sends one block to the target unchanged; nothing while disabled.
    virtual void send(const QByteArray &data);

private:
    bool m_use = true;
    QString m_host;
    int m_port = 0;
};
